/*
 * Finds a resource file, has its text compiled into a word image and reads that image through a
 * stack of open resources. GetResource takes the recursive mutex and pushes a Context even when it
 * finds nothing, so each call needs a PopContext on the same thread, which drops the entry and
 * releases the mutex. Reads advance the top entry and give zero or empty text at its end. Resource
 * and OpenedResource pair the two calls through their destructors.
 */
#include "tools/resmgr.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/rescompile.h"
#include "tools/resload.h"

#ifndef CX_RESOURCE_DIR
#define CX_RESOURCE_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

// Read positions point here when nothing is open: zero words to read.
const uint16_t kZeros[8] = {};

std::string directoryOfProgram() {
  char buf[4096];
  // readlink does not terminate the buffer, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return fs::path(std::string(buf, static_cast<size_t>(n))).parent_path().string();
}

// Looks in the caller's path first (the directory itself, or the parent of anything else), then
// beside the program, then in CX_RESOURCE_DIR. The first regular file wins. The error_code
// overloads make an unreadable place a miss and not an exception.
std::string findResourceFile(const std::string& file, const char* path) {
  std::vector<fs::path> dirs;
  if (path && *path) {
    std::error_code ec;
    fs::path p(path);
    dirs.push_back(fs::is_directory(p, ec) ? p : p.parent_path());
  }
  std::string program = directoryOfProgram();
  if (!program.empty()) dirs.emplace_back(program);
  if (*CX_RESOURCE_DIR) dirs.emplace_back(CX_RESOURCE_DIR);
  for (const fs::path& d : dirs) {
    std::error_code ec;
    fs::path f = d / file;
    if (fs::is_regular_file(f, ec)) return f.string();
  }
  return {};
}

// Opens a resource for one read and closes it again, also on an exception.
class OpenedResource {
 public:
  OpenedResource(ResMgr& m, const ResId& id) : m_(m), found_(m.GetResource(id)) {}
  OpenedResource(const OpenedResource&) = delete;
  OpenedResource& operator=(const OpenedResource&) = delete;
  ~OpenedResource() { m_.PopContext(); }
  // The resource's single wide string when it has the given type.
  kbu::OUString text(RESOURCE_TYPE type) {
    return found_ && m_.GetCurrentType() == type ? m_.ReadWString() : kbu::OUString();
  }

 private:
  ResMgr& m_;
  bool found_;
};

// Takes the place of a missing manager, so that Resource can open and close without testing for
// null.
ResMgr& emptyManager() {
  static ResMgr* empty = ResMgr::CreateFromText("");  // never destroyed
  return *empty;
}

}  // namespace

// The result belongs to the caller. Null stands alike for a missing prefix, a file that is not
// found or not opened, and text that does not parse.
ResMgr* ResMgr::CreateResMgr(const char* prefix, uint16_t language, const void*, const char* path) {
  if (!prefix || !*prefix) return nullptr;
  std::string file = findResourceFile(std::string(prefix) + ".res", path);
  if (file.empty()) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return nullptr;
  std::ostringstream text;
  text << in.rdbuf();
  ResMgr* mgr = CreateFromText(text.str(), language);
  if (mgr) mgr->fileName_ = file;
  return mgr;
}

ResMgr* ResMgr::CreateFromText(std::string_view text, uint16_t language, std::string* error) {
  std::unique_ptr<ResMgr> mgr(new ResMgr());
  mgr->language_ = language;
  if (!ResCompiler::compile(text, *mgr, error)) return nullptr;
  return mgr.release();
}

ResMgr::~ResMgr() = default;

bool ResMgr::IsAvailable(const ResId& id) const { return index_.count(id.GetId()) != 0; }

uint16_t ResMgr::GetShort(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool ResMgr::GetResource(const ResId& id) {
  mutex_.lock();  // held until the matching PopContext
  // An empty range, kept when nothing is found, so later reads end at once.
  Context c{0, 0, RSC_NOTYPE};
  uint32_t header = UINT32_MAX;
  if (id.GetEmbedded()) {
    // An embedded header must lie word-aligned inside the resource open now.
    auto p = static_cast<const uint16_t*>(id.GetEmbedded());
    const uint16_t* base = image_.data();
    // The window starts at the read position, so parts already read cannot be opened again. With
    // nothing open it is the whole image without its padding.
    uint32_t lo = stack_.empty() ? 0 : stack_.back().pos;
    uint32_t hi = stack_.empty() ? imageEnd_ : stack_.back().end;
    if (p >= base && p < base + image_.size() && (reinterpret_cast<uintptr_t>(p) & 1) == 0) {
      auto off = static_cast<uint32_t>(p - base);
      if (off >= lo && off + 3 <= hi) header = off;
    }
    // The inner resource must also end inside the window: a header at 10 with length 12 ends at
    // 16.
    if (header != UINT32_MAX && header + (image_[header + 2] / 2u) > hi) header = UINT32_MAX;
  } else {
    auto it = index_.find(id.GetId());
    if (it != index_.end()) header = it->second;
  }
  // A length below the header size would put the end before the first body word. For a header at
  // 10 with length 12, reading runs from 13 up to 16.
  if (header != UINT32_MAX && image_[header + 2] >= RSHEADER_SIZE) {
    c = {header + 3, header + image_[header + 2] / 2u, image_[header + 1]};
  } else {
    header = UINT32_MAX;
  }
  stack_.push_back(c);
  return header != UINT32_MAX;
}

void ResMgr::PopContext() {
  {
    // This second, recursive lock guards the stack check and is gone before the final unlock. A
    // call with nothing open returns without unlocking.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (stack_.empty()) return;
    stack_.pop_back();
  }
  mutex_.unlock();  // the lock taken by GetResource
}

RESOURCE_TYPE ResMgr::GetCurrentType() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return stack_.empty() ? RSC_NOTYPE : stack_.back().type;
}

uint16_t ResMgr::ReadShort() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stack_.empty() || stack_.back().pos >= stack_.back().end) return 0;
  return image_[stack_.back().pos++];
}

kbu::OUString ResMgr::ReadWString() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stack_.empty()) return kbu::OUString();
  Context& c = stack_.back();
  uint32_t n = ReadShort();
  // The stored count is cut to what is left, so the text cannot run into the next resource.
  n = std::min(n, c.end - c.pos);
  kbu::OUString s(reinterpret_cast<const char16_t*>(image_.data() + c.pos), static_cast<int32_t>(n));
  c.pos += n;
  return s;
}

// Does not advance: the caller can open the embedded resource through this pointer and then skip
// it with Increment. The pointer goes into image_ and holds until the image is rebuilt.
const void* ResMgr::GetClass() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stack_.empty() || stack_.back().pos >= stack_.back().end) return kZeros;
  return image_.data() + stack_.back().pos;  // the padding covers a header's worth
}

void ResMgr::Increment(uint32_t bytes) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (stack_.empty()) return;
  Context& c = stack_.back();
  // Bytes are rounded up to whole words, so 5 bytes skip 3. The sum is made in 64 bits and cannot
  // wrap before it is cut to the end.
  c.pos = std::min<uint64_t>(c.pos + (static_cast<uint64_t>(bytes) + 1) / 2, c.end);
}

Resource::Resource(const ResId& id) : mgr_(id.GetResMgr() ? id.GetResMgr() : &emptyManager()), open_(true) {
  found_ = mgr_->GetResource(id);
}

Resource::~Resource() { FreeResource(); }

void Resource::FreeResource() {
  // The flag lets the destructor follow an explicit call without popping somebody else's entry.
  if (!open_) return;
  open_ = false;
  mgr_->PopContext();
}

Image::Image(const ResId& id) {
  if (id.GetResMgr()) name_ = OpenedResource(*id.GetResMgr(), id).text(RSC_IMAGE);
}

kbu::OUString cxres::loadText(const ResId& id) {
  return id.GetResMgr() ? OpenedResource(*id.GetResMgr(), id).text(RSC_STRING) : kbu::OUString();
}
