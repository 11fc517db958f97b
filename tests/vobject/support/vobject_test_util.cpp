/*
 * Turns vObject trees into strings that tests can compare, and wraps the C parser, writer and
 * error handler for C++ callers. Printing goes through an in-memory stream, while the tree form
 * walks the nodes itself and shows value types and raw bytes. Parser messages reach a single
 * shared list that exists only while an ErrorLog does.
 */
#include "vobject_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vot {
namespace {

std::string Capture(void (*print)(FILE*, VObject*), VObject* node) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* fp = open_memstream(&buf, &size);
  print(fp, node);
  // Closing the stream brings buf and size up to date, so it must come before they are read. The
  // buffer then belongs to the caller and is freed here.
  fclose(fp);
  std::string out(buf, size);
  free(buf);
  return out;
}

void PrintList(FILE* fp, VObject* list) {
  for (; list; list = nextVObjectInList(list)) printVObject(fp, list);
}

// Recurses once per level, so a very deep tree uses matching stack depth.
void TreeOf(VObject* node, int depth, std::string* out) {
  out->append(static_cast<size_t>(depth) * 2, ' ');
  out->append(vObjectName(node) ? vObjectName(node) : "<null>");
  out->append(" #" + std::to_string(vObjectValueType(node)));
  switch (vObjectValueType(node)) {
    case VCVT_STRINGZ:
    case VCVT_USTRINGZ: out->append(" \"" + Text(node) + "\""); break;
    case VCVT_UINT: out->append(" " + std::to_string(vObjectIntegerValue(node))); break;
    case VCVT_ULONG: out->append(" " + std::to_string(vObjectLongValue(node))); break;
    case VCVT_RAW: {
      // The byte count of a raw value is kept in a child node; without that child no bytes are
      // read.
      VObject* size = Child(node, VCDataSizeProp);
      unsigned long n = size ? vObjectLongValue(size) : 0;
      auto* bytes = static_cast<const unsigned char*>(vObjectAnyValue(node));
      char hex[4];
      out->append(" ");
      for (unsigned long i = 0; i < n; ++i) {
        snprintf(hex, sizeof hex, "%02x", bytes[i]);
        out->append(hex);
      }
      break;
    }
    default: break;
  }
  out->append("\n");
  VObjectIterator it;
  initPropIterator(&it, node);
  while (moreIteration(&it)) TreeOf(nextVObject(&it), depth + 1, out);
}

std::mutex log_mutex;
std::vector<std::string>* log_messages = nullptr;

void LogMessage(const char* message) {
  std::lock_guard<std::mutex> lock(log_mutex);
  // Messages that arrive while no ErrorLog exists are dropped.
  if (log_messages) log_messages->push_back(message);
}

}  // namespace

std::string Dump(VObject* node) { return Capture(printVObject, node); }
std::string DumpList(VObject* list) { return Capture(PrintList, list); }

std::string Tree(VObject* list) {
  std::string out;
  for (; list; list = nextVObjectInList(list)) TreeOf(list, 0, &out);
  return out;
}

List Parse(const std::string& text) { return List(Parse_MIME(text.data(), text.size())); }

std::string Write(VObject* list) {
  unsigned long len = 0;
  char* text = writeMemVObjects(nullptr, &len, list);
  if (!text) return "<failed>";
  // Uses the reported length rather than a terminator, so zero bytes in the output are kept.
  std::string out(text, len);
  free(text);
  return out;
}

std::string Text(VObject* node) {
  if (vObjectValueType(node) == VCVT_STRINGZ) return vObjectStringZValue(node);
  if (vObjectValueType(node) != VCVT_USTRINGZ) return "";
  char* s = fakeCString(vObjectUStringZValue(node));
  std::string out(s);
  deleteStr(s);
  return out;
}

VObject* Child(VObject* node, const char* name) { return isAPropertyOf(node, name); }

ErrorLog::ErrorLog() {
  std::lock_guard<std::mutex> lock(log_mutex);
  log_messages = new std::vector<std::string>;
  registerMimeErrorHandler(LogMessage);
}

ErrorLog::~ErrorLog() {
  // The handler is unregistered before the list goes away. LogMessage takes the same mutex and
  // tests the pointer, so a late call finds null instead of a deleted list.
  registerMimeErrorHandler(nullptr);
  std::lock_guard<std::mutex> lock(log_mutex);
  delete log_messages;
  log_messages = nullptr;
}

// The reference is valid only while this ErrorLog lives.
const std::vector<std::string>& ErrorLog::messages() const { return *log_messages; }

}  // namespace vot
