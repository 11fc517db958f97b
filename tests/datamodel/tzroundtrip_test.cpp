// The whole road of the time-zone definitions: the public time-zone database
// sources are converted into record text, the text is imported as at first
// start into "TimeZones" records, and each record's conversions are checked
// against the system's compiled zone files (glibc localtime_r with TZ set)
// at instants around every transition of 2000 to 2037 while the zone's
// current rules are in force.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/dirimport.h"
#include "datamodel/timezone.h"
#include "datamodel/tzimport.h"
#include "tools/memstream.h"

namespace {

// Zones whose rules in force the record format cannot express, with the
// reason; they are converted but not compared.
const std::map<std::string, const char*> kInexpressible = {
    {"Africa/Casablanca", "Morocco's daylight saving follows Ramadan: a rule per year, none up to max"},
    {"Africa/El_Aaiun", "Morocco's daylight saving follows Ramadan: a rule per year, none up to max"},
    {"Asia/Gaza", "Palestine's rules change every year until 2086 (Ramadan); its max rules start in 2059"},
    {"Asia/Hebron", "Palestine's rules change every year until 2086 (Ramadan); its max rules start in 2059"},
};

const char* const kSources[] = {"africa", "antarctica", "asia", "australasia", "europe",
                                "northamerica", "southamerica", "etcetera", "backward"};

constexpr int kFirstYear = 2000;
constexpr int kEndYear = 2038;  // exclusive

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Utf8(const kbu::OUString& s) { return s.toUtf8(); }

// The first year from which a zone's converted form holds: its last zone
// line has begun, every "max" rule of its RULES name is in force and every
// other rule of that name has ended.
std::map<std::string, int> FirstComparableYears(const std::string& source) {
  std::map<std::string, int> ruleFrom;     // RULES name -> first year of its max rules alone
  std::map<std::string, std::string> rules;  // zone -> RULES of its last line
  std::map<std::string, int> lineFrom;     // zone -> first year of its last line
  CxTZImport tokens(nullptr);
  std::istringstream lines(source);
  std::string zone;
  bool continuation = false;
  int lastUntil = 0;
  for (std::string line; std::getline(lines, line);) {
    tokens.FeedLine(String(std::string_view(line)));
    const uint16_t n = tokens.GetTokenCount();
    if (n == 0) continue;
    const std::string first(tokens.GetToken(0).GetView());
    auto token = [&](uint16_t i) { return std::string(tokens.GetToken(i).GetView()); };
    if (first == "Rule" && n == 10) {
      // A max rule holds from its FROM year, and only once every rule of
      // the name that ends has ended.
      const std::string to = token(3);
      const int year = to.find("max") != std::string::npos ? std::atoi(token(2).c_str())
                       : to == "only"                      ? std::atoi(token(2).c_str()) + 1
                                                           : std::atoi(to.c_str()) + 1;
      int& from = ruleFrom[token(1)];
      from = std::max(from, year);
      continue;
    }
    uint16_t p;
    if (first == "Zone") {
      zone = token(1);
      lastUntil = 0;
      p = 2;
    } else if (continuation) {
      p = 0;
    } else {
      continue;
    }
    continuation = n > p + 3;
    if (continuation) {
      // A last line that begins during a year holds from the next one on.
      lastUntil = std::atoi(token(p + 3).c_str()) + (n > p + 4 ? 1 : 0);
    } else {
      rules[zone] = token(p + 1);
      lineFrom[zone] = lastUntil;
    }
  }
  std::map<std::string, int> years;
  for (const auto& [name, r] : rules) {
    const auto f = ruleFrom.find(r);
    years[name] = std::max({kFirstYear, lineFrom[name], f == ruleFrom.end() ? 0 : f->second});
  }
  return years;
}

// Receives the import's change entries as the data view would store them.
class ZoneStore final : public ICxContainerUpdater {
 public:
  void updateContainer(const kbu::OUString& path, const kbu::OUString& owner,
                       const CxMappedPropertyList<CxPropertySetUpdate>& updates) override {
    EXPECT_EQ(Utf8(path), "Client.Rights.TimeZones");
    EXPECT_TRUE(owner.isEmpty());
    for (unsigned short i = 0; i < updates.Count(); ++i) {
      const CxPropertySetUpdate& u = *updates.GetObject(i);
      EXPECT_EQ(u.nType, 2);
      CxPropertyValueList values = u.aValues;
      values.ClearPositions();
      CxTimeZone::StaticGetClass().TranslatePropertyValues(values);
      auto zone = std::make_unique<CxTimeZone>();
      zone->SetPropertyValues(values);
      zones.push_back(std::move(zone));
    }
  }
  std::vector<std::unique_ptr<CxTimeZone>> zones;
};

// The system's zone, through localtime_r.
class SystemZone {
 public:
  explicit SystemZone(const std::string& name) {
    setenv("TZ", (":" + name).c_str(), 1);
    tzset();
  }
  ~SystemZone() {
    unsetenv("TZ");
    tzset();
  }
  static long Offset(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
  }
};

struct Transition {
  time_t at;
  long before;
  long after;
};

std::vector<Transition> Transitions(time_t from, time_t to) {
  std::vector<Transition> found;
  long previous = SystemZone::Offset(from);
  for (time_t t = from; t < to; t += 86400) {
    const long next = SystemZone::Offset(t + 86400);
    if (next == previous) continue;
    time_t lo = t, hi = t + 86400;  // offset(lo) == previous, offset(hi) != previous
    while (hi - lo > 1) {
      const time_t mid = lo + (hi - lo) / 2;
      (SystemZone::Offset(mid) == previous ? lo : hi) = mid;
    }
    found.push_back({hi, previous, SystemZone::Offset(hi)});
    previous = next;
  }
  return found;
}

time_t YearStart(int year) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mday = 1;
  return timegm(&tm);
}

DateTime FromUnix(int64_t seconds) { return DateTime::MakeDateTimeFromSec(Date(1, 1, 1970), seconds); }

// Whether the local time `local` (seconds) names one instant only.
bool Unambiguous(int64_t local, const std::vector<Transition>& transitions) {
  for (const Transition& t : transitions) {
    const int64_t a = t.at + std::min(t.before, t.after), b = t.at + std::max(t.before, t.after);
    if (local >= a && local < b) return false;
  }
  return true;
}

class TzRoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = std::string(CX_TESTDATA_DIR) + "/tz/";
    for (const char* name : kSources) {
      const std::string text = ReadFile(dir + name);
      if (text.empty()) {
        missing = dir + name;
        return;
      }
      source += text;
    }
    KtMemoryStream in(source.data(), source.size(), ktstream::kRead);
    KtMemoryStream out(1 << 20, 1 << 20);
    ConvertTimeZones(in, out);
    converted.assign(static_cast<const char*>(out.GetData()), out.GetSize());

    store = new ZoneStore;
    KtMemoryStream text(converted.data(), converted.size(), ktstream::kRead);
    result = CxDirImport::ImportStream(text, *store, CxDirImportScope::kTimeZonesOnly);
  }
  static void TearDownTestSuite() {
    delete store;
    store = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(missing.empty()) << "missing test input " << missing; }

  static std::string missing;
  static std::string source;
  static std::string converted;
  static ZoneStore* store;
  static CxDirImportResult result;
};

std::string TzRoundTrip::missing;
std::string TzRoundTrip::source;
std::string TzRoundTrip::converted;
ZoneStore* TzRoundTrip::store = nullptr;
CxDirImportResult TzRoundTrip::result;

TEST_F(TzRoundTrip, EveryZoneImports) {
  EXPECT_EQ(result.nSkipped, 0u);
  EXPECT_EQ(result.nImported, store->zones.size());
  const auto years = FirstComparableYears(source);
  EXPECT_EQ(store->zones.size(), years.size());
  for (const auto& [name, reason] : kInexpressible) EXPECT_EQ(years.count(name), 1u) << name << ": " << reason;
  // A record as the first start stores it.
  const CxTimeZone* berlin = nullptr;
  for (const auto& z : store->zones) {
    if (Utf8(z->aDescription) == "Europe/Berlin (CET)") berlin = z.get();
  }
  ASSERT_NE(berlin, nullptr);
  EXPECT_EQ(Utf8(berlin->aUid), "CET(Europe/Berlin)");
  ASSERT_EQ(berlin->aTimeZoneInfos.Count(), 2);
  EXPECT_EQ(berlin->aTimeZoneInfos.GetObject(1)->aOffset.GetSeconds(), 7200);
  EXPECT_EQ(berlin->aTimeZoneInfos.GetObject(1)->aStartDate, DateTime(Date(1, 1, 1), Time(3, 0)));
  EXPECT_EQ(berlin->aTimeZoneInfos.GetObject(1)->aStartRecurrences.Count(), 1);
}

TEST_F(TzRoundTrip, ConversionsMatchTheSystemZones) {
  const auto years = FirstComparableYears(source);
  const time_t end = YearStart(kEndYear);
  size_t compared = 0, instants = 0;
  for (const auto& zone : store->zones) {
    const std::string description = Utf8(zone->aDescription);
    const std::string name = description.substr(0, description.find(" ("));
    if (kInexpressible.count(name)) continue;
    const auto y = years.find(name);
    ASSERT_NE(y, years.end()) << name;
    if (y->second >= kEndYear) continue;
    const time_t from = YearStart(y->second);

    SystemZone system(name);
    const auto transitions = Transitions(from, end);
    std::vector<time_t> points = {from, from + 180 * 86400};
    for (const Transition& t : transitions) {
      for (time_t d : {-3600, -1, 0, 1, 3600}) {
        if (t.at + d >= from && t.at + d < end) points.push_back(t.at + d);
      }
    }
    int failures = 0;
    for (time_t u : points) {
      const long offset = SystemZone::Offset(u);
      DateTime t = FromUnix(u);
      zone->ConvertFromUTC(t);
      const DateTime local = FromUnix(u + offset);
      if (t != local && ++failures <= 3) {
        ADD_FAILURE() << name << ": UTC " << u << " gives " << t.GetDate() << "T" << t.GetTime() << ", the system "
                      << local.GetDate() << "T" << local.GetTime();
      }
      if (Unambiguous(u + offset, transitions)) {
        DateTime back = local;
        zone->ConvertToUTC(back);
        if (back != FromUnix(u) && ++failures <= 3) {
          ADD_FAILURE() << name << ": local " << local.GetDate() << "T" << local.GetTime() << " gives UTC "
                        << back.GetDate() << "T" << back.GetTime() << ", the system " << u;
        }
      }
      ++instants;
    }
    ++compared;
  }
  EXPECT_GT(compared, 300u);
  EXPECT_GT(instants, 10000u);
}

}  // namespace
