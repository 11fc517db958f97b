// Compiles resource text into a ResMgr (tools/resmgr.h).
#pragma once

#include <string>
#include <string_view>

class ResMgr;

class ResCompiler {
 public:
  // Replaces the manager's resources with those of `text`; false (and
  // *error set when given, with the line number) when the text does not
  // parse, leaving the manager unchanged.
  static bool compile(std::string_view text, ResMgr& mgr, std::string* error);
};
