// Helpers for the vObject tests: owning handles, text in and out, and
// printable forms of trees.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vobject/parser.h"
#include "vobject/vobject.h"
#include "vobject/writer.h"

namespace vot {

struct ListDeleter {
  void operator()(VObject* list) const { cleanVObjects(list); }
};
struct NodeDeleter {
  void operator()(VObject* node) const { cleanVObject(node); }
};
// Owns a whole next-chain of objects.
using List = std::unique_ptr<VObject, ListDeleter>;
// Owns one node and its tree.
using Node = std::unique_ptr<VObject, NodeDeleter>;

// printVObject of one node, or of every object of a list.
std::string Dump(VObject* node);
std::string DumpList(VObject* list);

// Like DumpList, with raw values shown as hex bytes: equal strings mean
// equal trees.
std::string Tree(VObject* list);

List Parse(const std::string& text);
// writeMemVObjects into a growing buffer; "<failed>" when the writer failed.
std::string Write(VObject* list);

// The text of a node's 8-bit or 16-bit value ("" for none).
std::string Text(VObject* node);
// The child named `name` (case-insensitively), or null.
VObject* Child(VObject* node, const char* name);

// Collects the error handler's messages while it lives; one at a time.
class ErrorLog {
 public:
  ErrorLog();
  ~ErrorLog();
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;
  const std::vector<std::string>& messages() const;
};

}  // namespace vot
