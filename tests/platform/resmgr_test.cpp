/*
 * Checks the resource manager against the module's resource file and against small texts parsed in
 * memory. The reader types open a resource, read flags and then the announced parts in a fixed
 * order, and free it. Tables nested in a resource are opened by address through readEmbedded, and
 * the outer reader then skips them by their stored length. Other tests cover missing files, reads
 * past the end, parse errors and ids that point to the wrong place.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/resmgr.h"
#include "tools/string.h"
#include "tools/wldcrd.h"

namespace {

kbu::OUString ascii(const char* s) { return kbu::OUString::createFromAscii(s); }

// Readers in the shape the module's table classes use: flags, then the
// parts the flags announce; embedded resources read through their own
// reader, then skipped by the length in their header.
template <typename Reader>
std::vector<Reader> readEmbedded(ResMgr* m, RESOURCE_TYPE fallback) {
  std::vector<Reader> out;
  uint16_t count = m->ReadShort();
  for (uint16_t i = 0; i < count; ++i) {
    // The outer position stands on the header of the embedded resource. The inner reader keeps a
    // position of its own, so the outer one is still here afterwards and moves on by the whole
    // length.
    const void* p = m->GetClass();
    auto header = static_cast<const char*>(p);
    RESOURCE_TYPE type = ResMgr::GetShort(header + RSHEADER_TYPE_OFFSET);
    // A type of 0 in the header means that the caller's fallback type applies.
    out.emplace_back(ResId(p, m).SetRT(type ? type : fallback));
    m->Increment(ResMgr::GetShort(header + RSHEADER_LENGTH_OFFSET));
  }
  return out;
}

struct ImageReader {
  explicit ImageReader(const ResId& id) : image(id) {}
  Image image;
};

struct ChoiceTable : Resource {
  explicit ChoiceTable(const ResId& id) : Resource(id) {
    ResMgr* m = GetResManager();
    // Each flag announces one part, and the parts follow in the order of these checks. Since each
    // read advances the position, reordering them would misread all that follows.
    uint16_t flags = m->ReadShort();
    if (flags & 1) pattern = m->ReadWString();
    if (flags & 2) types = m->ReadWString();
    if (flags & 4)
      for (uint16_t n = m->ReadShort(); n; --n) texts.push_back(m->ReadWString());
    if (flags & 8)
      for (uint16_t n = m->ReadShort(); n; --n) values.push_back(m->ReadShort());
    if (flags & 16)
      for (auto& r : readEmbedded<ImageReader>(m, RSC_IMAGE)) images.push_back(r.image);
    FreeResource();
  }
  // Needed because a vector moves its elements as it grows. The base starts from ResId(0), so the
  // new object opens no resource; the data was already read and the old one freed.
  ChoiceTable(ChoiceTable&& o) noexcept
      : Resource(ResId(0)), pattern(o.pattern), types(o.types), texts(o.texts), values(o.values), images(o.images) {}
  kbu::OUString pattern, types;
  std::vector<kbu::OUString> texts;
  std::vector<uint16_t> values;
  std::vector<Image> images;
};

struct ChoiceSet : Resource {
  explicit ChoiceSet(const ResId& id) : Resource(id) {
    ResMgr* m = GetResManager();
    if (m->ReadShort() & 1)
      for (auto& t : readEmbedded<ChoiceTable>(m, 501)) tables.push_back(std::move(t));
    FreeResource();
  }
  // Display text of (item type, property, value), as the set's lookup finds it.
  kbu::OUString text(const char* itemType, const char* property, uint16_t value) const {
    for (int pass = 0; pass < 2; ++pass)
      for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        bool typed = pass == 0 && *itemType && t->types.indexOf(ascii(itemType)) >= 0;
        bool untyped = pass == 1 && t->types.isEmpty();
        if ((typed || untyped) && WildCard(OUStringToString(t->pattern, 9)).Matches(String(property))) {
          // Counts down from the last index without wrapping below zero, so the later of two equal
          // values wins.
          for (size_t i = t->values.size(); i-- > 0;)
            if (t->values[i] == value && i < t->texts.size()) return t->texts[i];
          // The first fitting table decides. If it lacks the value, no other table is tried,
          // whereas an unknown property ends in an empty string below.
          return ascii("Not found");
        }
      }
    return kbu::OUString();
  }
  std::vector<ChoiceTable> tables;
};

struct Member : Resource {
  explicit Member(const ResId& id) : Resource(id) {
    ResMgr* m = GetResManager();
    uint16_t flags = m->ReadShort();
    if (flags & 1) display = m->ReadWString();
    if (flags & 2) member = m->ReadWString();
    FreeResource();
  }
  Member(Member&& o) noexcept : Resource(ResId(0)), display(o.display), member(o.member) {}
  kbu::OUString display, member;
};

// Holds the members of one table; entries without a type of their own are read as type 508.
struct Translator : Resource {
  explicit Translator(const ResId& id) : Resource(id) {
    ResMgr* m = GetResManager();
    if (m->ReadShort() & 1)
      for (auto& e : readEmbedded<Member>(m, 508)) members.push_back(std::move(e));
    FreeResource();
  }
  std::vector<Member> members;
};

std::unique_ptr<ResMgr> moduleResources() {
  return std::unique_ptr<ResMgr>(ResMgr::CreateResMgr("cx569", 1023));
}

}  // namespace

TEST(ResMgr, ModuleFileHasEveryText) {
  auto mgr = moduleResources();
  ASSERT_TRUE(mgr) << "cx569.res not found or not parsed";
  EXPECT_NE(mgr->GetFileName().find("cx569.res"), std::string::npos);
  for (uint16_t id : {1200, 1202, 1203, 1204, 1205}) {
    EXPECT_TRUE(mgr->IsAvailable(ResId(id))) << id;
    EXPECT_GT(String(ResId(id, mgr.get()).SetRT(RSC_STRING)).Len(), 0) << id;
  }
  EXPECT_EQ(String(ResId(1203, mgr.get())), String("Reminder"));
  EXPECT_EQ(UniString(ResId(1200, mgr.get())), UniString(u"Calendar update"));
  // A table is no text.
  EXPECT_TRUE(String(ResId(300, mgr.get()).SetRT(RSC_STRING)).IsEmpty());
  EXPECT_STREQ(ResMgr::GetLanguageCode(), "01");
}

TEST(ResMgr, ModuleChoiceTablesInTheReadersShape) {
  auto mgr = moduleResources();
  ASSERT_TRUE(mgr);
  ChoiceSet set(ResId(300, mgr.get()).SetRT(502));
  ASSERT_TRUE(set.IsAvailable());
  ASSERT_GE(set.tables.size(), 10u);
  for (const auto& t : set.tables) {
    EXPECT_FALSE(t.pattern.isEmpty());
    // Texts and values are paired by index, so their numbers must agree.
    EXPECT_EQ(t.texts.size(), t.values.size()) << t.pattern.toUtf8();
  }
  struct Case {
    const char* itemType;
    const char* property;
    uint16_t value;
    const char* text;
  } cases[] = {
      {"", "BusyType", 3, "Busy"},          {"Events", "Priority", 1, "Highest"},
      {"", "ParticipantState", 2, "Accepted"}, {"Tasks", "TaskState", 3, "Completed"},
      {"", "ViewPrivate", 2, "Busy time only"}, {"", "WeekDays", 7, "Sunday"},
      {"Participant", "State", 4, "Tentative"}, {"Reminder", "Type", 4, "E-mail"},
      {"Recurrence", "Type", 21, "Yearly, on a weekday on or after a day"},
      {"", "AccessLevel", 9, "Not found"},  {"", "NoSuchProperty", 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(set.text(c.itemType, c.property, c.value), ascii(c.text)) << c.itemType << " " << c.property;
}

TEST(ResMgr, ModuleMemberTables) {
  auto mgr = moduleResources();
  ASSERT_TRUE(mgr);
  struct Case {
    uint16_t id;
    const char* member;
    const char* display;
  } cases[] = {
      {318, "TaskState", "Status"},     {318, "DueDate", "Due date"},    {319, "BusyType", "Show time as"},
      {319, "StartDate", "Start"},      {731, "Address", "E-mail address"}, {732, "Summary", "Subject"},
  };
  for (const auto& c : cases) {
    Translator t(ResId(c.id, mgr.get()).SetRT(509));
    ASSERT_TRUE(t.IsAvailable()) << c.id;
    bool found = false;
    for (const auto& m : t.members)
      if (m.member == ascii(c.member)) found = m.display == ascii(c.display);
    EXPECT_TRUE(found) << c.id << " " << c.member;
  }
  // Display names are unique within a translator, so they map back.
  for (uint16_t id : {318, 319, 731, 732}) {
    Translator t(ResId(id, mgr.get()));
    // Compares each pair once by starting j after i.
    for (size_t i = 0; i < t.members.size(); ++i)
      for (size_t j = i + 1; j < t.members.size(); ++j)
        EXPECT_NE(t.members[i].display, t.members[j].display) << id;
  }
}

TEST(ResMgr, MissingFileAndManagerAreTolerated) {
  EXPECT_EQ(ResMgr::CreateResMgr("no-such-module", 1023), nullptr);
  EXPECT_EQ(ResMgr::CreateResMgr(nullptr), nullptr);
  // Ids made before a manager existed read as missing.
  EXPECT_TRUE(String(ResId(1203)).IsEmpty());
  EXPECT_TRUE(UniString(ResId(1203)).IsEmpty());
  EXPECT_TRUE(Image(ResId(1)).IsEmpty());
  ChoiceSet set{ResId(300)};
  EXPECT_FALSE(set.IsAvailable());
  EXPECT_TRUE(set.tables.empty());
  // A missing number of an existing manager, and reads past the end.
  auto mgr = moduleResources();
  ASSERT_TRUE(mgr);
  EXPECT_TRUE(String(ResId(4711, mgr.get())).IsEmpty());
  {
    // Reads a text resource through the raw calls. After its one string the data is used up, and
    // further reads must give 0 or an empty string; even after skipping 1000 on, the position can
    // still be read as 0.
    struct Probe : Resource {
      explicit Probe(ResMgr* m) : Resource(ResId(1203, m)) {
        ResMgr* r = GetResManager();
        EXPECT_EQ(r->ReadWString(), ascii("Reminder"));
        EXPECT_EQ(r->ReadShort(), 0);  // past the end
        EXPECT_TRUE(r->ReadWString().isEmpty());
        r->Increment(1000);
        EXPECT_EQ(ResMgr::GetShort(r->GetClass()), 0);
      }
    } probe(mgr.get());
  }
}

TEST(ResMgr, FindsTheFileByPath) {
  // The process id keeps parallel test runs out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("cxres-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. The doubled backslash leaves an escape in the file for the parser to resolve.
  std::ofstream(dir / "mine.res") << "text 7 \"from \\u00E9 path\"\n";
  // The path may name the directory itself or a file within it; program is never created, so only
  // its directory matters.
  for (auto path : {dir.string(), (dir / "program").string()}) {
    std::unique_ptr<ResMgr> m(ResMgr::CreateResMgr("mine", 1023, nullptr, path.c_str()));
    ASSERT_TRUE(m) << path;
    EXPECT_EQ(UniString(ResId(7, m.get())), UniString(u"from \xE9 path"));
  }
  std::filesystem::remove_all(dir);
}

TEST(ResMgr, TextFormatErrorsRefuseTheFile) {
  // A failed parse gives no manager and a message with the line of the error. For a missing end,
  // that is the last line of the text, here 3.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"text 1 \"a\"\ntext 1 \"b\"\n", "line 2: resource 1 defined twice"},
      {"text 70000 \"a\"", "line 1: number out of range"},
      {"text x \"a\"", "line 1: expected a number"},
      {"text 1 \"open", "line 1: unterminated text"},
      {"text 1 \"bad \\q\"", "line 1: unknown escape \\q"},
      {"choices 2\n table\n  choice 1 \"a\"\n", "line 3: missing \"end\""},
      {"members 3\n member \"only one\"\nend", "line 2: expected 3 items on the line"},
      {"bogus 1", "line 1: unknown keyword \"bogus\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(ResMgr::CreateFromText(c.text, 1023, &error), nullptr) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  // A file without any resource is still valid.
  std::unique_ptr<ResMgr> ok(ResMgr::CreateFromText("# comment only\n\n", 1023, &error));
  EXPECT_TRUE(ok);
}

TEST(ResMgr, EmbeddedImagesAndHostileIds) {
  std::unique_ptr<ResMgr> m(ResMgr::CreateFromText(
      "choices 10\n table\n  pattern \"P\"\n  choice 1 \"one\"\n  image \"one.png\"\n end\nend\n"
      "image 11 \"alone.png\"\n"));
  ASSERT_TRUE(m);
  ChoiceSet set(ResId(10, m.get()));
  ASSERT_EQ(set.tables.size(), 1u);
  ASSERT_EQ(set.tables[0].images.size(), 1u);
  EXPECT_EQ(set.tables[0].images[0].GetName(), ascii("one.png"));
  EXPECT_EQ(Image(ResId(11, m.get())).GetName(), ascii("alone.png"));
  // An embedded id must point into the resource open now.
  uint16_t outside[4] = {0, RSC_STRING, 8, 0};
  EXPECT_TRUE(String(ResId(outside, m.get())).IsEmpty());
  struct Probe : Resource {
    Probe(ResMgr* m, uint16_t offset) : Resource(ResId(10, m)) {
      // Nothing has been read yet, so this is the start of the data of resource 10.
      const char* inside = static_cast<const char*>(GetResManager()->GetClass());
      Image misaligned(ResId(inside + offset, GetResManager()));
      EXPECT_TRUE(misaligned.IsEmpty());
    }
  };
  // Offset 1 falls between two 16-bit units, and 60000 lies far beyond this small resource; both
  // must give an empty image.
  Probe odd(m.get(), 1), farAway(m.get(), 60000);
}
