// cxtool: command-line tool of the calendar server engine.
//
// Exit status: 0 on success, 1 when a command fails (its reason on standard
// error), 2 for a usage error.
#include <cstdio>
#include <cstring>

#include "tzconvert.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: cxtool <command> [args]\n"
               "commands:\n"
               "  version              print the engine version\n"
               "  tzconvert FILE...    convert time-zone database source files into\n"
               "                       time-zone record text on standard output\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "version") == 0 || std::strcmp(argv[1], "serve") == 0) {
    std::printf("cxserver 569x5155\n");
    return 0;
  }
  if (std::strcmp(argv[1], "tzconvert") == 0) {
    if (argc < 3) return usage();
    return cxtool::TzConvert(argc - 2, argv + 2, stdout, stderr);
  }
  return usage();
}
