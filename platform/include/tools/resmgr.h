// Resources: numbered texts, tables and images of a module's resource file.
//
// A resource file ("<name>.res", the text format of docs/platform.md) is
// read once by ResMgr::CreateResMgr and compiled into an in-memory image of
// 16-bit words. Every resource in the image starts with a header of three
// words: its number, its type, and its length in bytes (header included);
// its content follows. Readers walk the content of the resource they opened
// with ReadShort (one word) and ReadWString (a word count, then that many
// UTF-16 units). A resource can embed resources, each with a header of its
// own: a reader takes the embedded header at GetClass(), reads its type with
// GetShort(p + RSHEADER_TYPE_OFFSET), opens it as a Resource of its own
// through ResId(p, manager), and then moves on past it with
// Increment(GetShort(p + RSHEADER_LENGTH_OFFSET)).
//
// Resource numbers are unique within a file; the type carried by a ResId
// does not take part in finding a resource. Nothing here ever fails loudly:
// a missing manager, resource or part reads as 0 and empty texts, and reads
// never leave the resource that was opened.
//
// Thread safety: a Resource reads through its manager from construction to
// FreeResource (or destruction); meanwhile the manager is locked for other
// threads (a recursive lock, so the same thread may open embedded or further
// resources). The Parts' callers also hold Application::GetVintuMutex().
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kbu/oustring.h"

using RESOURCE_TYPE = uint16_t;
constexpr RESOURCE_TYPE RSC_NOTYPE = 0;
constexpr RESOURCE_TYPE RSC_STRING = 256;  // a text: one wide string
constexpr RESOURCE_TYPE RSC_IMAGE = 257;   // an image: its name, one wide string

// Byte offsets of the header words, and the header's size.
constexpr uint32_t RSHEADER_TYPE_OFFSET = 2;
constexpr uint32_t RSHEADER_LENGTH_OFFSET = 4;
constexpr uint32_t RSHEADER_SIZE = 6;

// The system's default language; every language reads the same (English)
// file.
constexpr uint16_t LANGUAGE_SYSTEM = 1023;

class ResMgr;

class ResId {
 public:
  // Resource number `id` of `mgr` (none: reads as missing).
  explicit ResId(uint16_t id, ResMgr* mgr = nullptr) : id_(id), mgr_(mgr) {}
  // The embedded resource whose header is at `header` (ResMgr::GetClass()).
  ResId(const void* header, ResMgr* mgr) : embedded_(header), mgr_(mgr) {}

  ResId& SetRT(RESOURCE_TYPE type) {
    type_ = type;
    return *this;
  }
  ResId& SetResMgr(ResMgr* mgr) {
    mgr_ = mgr;
    return *this;
  }
  RESOURCE_TYPE GetRT() const { return type_; }
  uint16_t GetId() const { return id_; }
  ResMgr* GetResMgr() const { return mgr_; }
  const void* GetEmbedded() const { return embedded_; }

 private:
  uint16_t id_ = 0;
  const void* embedded_ = nullptr;
  RESOURCE_TYPE type_ = RSC_NOTYPE;
  ResMgr* mgr_;
};

class ResMgr {
 public:
  // Reads "<prefix>.res" from the first place that has it: the directory
  // `path` names (or the directory of the file it names), the directory of
  // the running program, the build tree's resource directory. Answers null
  // when no file is found or the file does not parse; callers go on without
  // resources. The caller owns the manager. `reserved` is not used.
  static ResMgr* CreateResMgr(const char* prefix, uint16_t language = LANGUAGE_SYSTEM,
                              const void* reserved = nullptr, const char* path = nullptr);
  // Builds a manager from resource text; null (with *error set when given)
  // when the text does not parse.
  static ResMgr* CreateFromText(std::string_view text, uint16_t language = LANGUAGE_SYSTEM,
                                std::string* error = nullptr);

  ResMgr(const ResMgr&) = delete;
  ResMgr& operator=(const ResMgr&) = delete;
  // REQUIRES: no Resource of this manager is open.
  ~ResMgr();

  // The file read, empty for a manager built from text.
  const std::string& GetFileName() const { return fileName_; }
  uint16_t GetLanguage() const { return language_; }
  // The two-character code of the language of the texts: "01" (English).
  static const char* GetLanguageCode() { return "01"; }

  // Whether resource number `id.GetId()` exists.
  bool IsAvailable(const ResId& id) const;

  // Reading the content of the resource opened last. Past its end ReadShort
  // answers 0 and ReadWString the empty string.
  uint16_t ReadShort();
  kbu::OUString ReadWString();
  // The current read position; at least RSHEADER_SIZE readable bytes follow
  // it. At the end of the resource it points at zero words.
  const void* GetClass();
  // Moves the read position on by `bytes` (an odd count is rounded up),
  // never past the end of the resource.
  void Increment(uint32_t bytes);
  // The 16-bit word at `p`.
  static uint16_t GetShort(const void* p);

  // Opening and closing, used by Resource: GetResource opens `id` (answers
  // false, and then reads give 0, when it is missing) and locks the manager
  // for other threads until the matching PopContext.
  bool GetResource(const ResId& id);
  void PopContext();
  // The type in the header of the resource opened last (RSC_NOTYPE when it
  // is missing).
  RESOURCE_TYPE GetCurrentType();

 private:
  struct Context {
    uint32_t pos;   // word offsets into image_
    uint32_t end;
    RESOURCE_TYPE type;
  };

  ResMgr() = default;

  std::string fileName_;
  uint16_t language_ = LANGUAGE_SYSTEM;
  std::vector<uint16_t> image_;  // followed by zero words of padding
  uint32_t imageEnd_ = 0;        // word offset where the padding begins
  std::unordered_map<uint16_t, uint32_t> index_;  // number -> header offset
  std::recursive_mutex mutex_;   // guards stack_ and the reads through it
  std::vector<Context> stack_;

  friend class ResCompiler;
};

// Base of the classes that read one resource. The constructor opens the
// resource (type `id.GetRT()` is informative only); the reader then reads
// through GetResManager() and calls FreeResource when done (the destructor
// does it otherwise). GetResManager() is never null: without a manager it is
// an empty one, where every resource is missing.
class Resource {
 public:
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  // Whether the resource was found.
  bool IsAvailable() const { return found_; }

 protected:
  explicit Resource(const ResId& id);
  ~Resource();

  ResMgr* GetResManager() const { return mgr_; }
  void FreeResource();

 private:
  ResMgr* mgr_;
  bool open_;
  bool found_;
};

// An image resource (type RSC_IMAGE), usually embedded in a table. The
// system never draws images: it keeps the image's name.
class Image {
 public:
  Image() = default;
  explicit Image(const ResId& id);

  const kbu::OUString& GetName() const { return name_; }
  bool IsEmpty() const { return name_.isEmpty(); }

 private:
  kbu::OUString name_;
};
