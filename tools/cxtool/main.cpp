// cxtool: command-line tool of the calendar server engine.
#include <cstdio>
#include <cstring>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: cxtool <command> [args]\n"
               "commands:\n"
               "  version   print the engine version\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "version") == 0 || std::strcmp(argv[1], "serve") == 0) {
    std::printf("cxserver 569x5155\n");
    return 0;
  }
  return usage();
}
