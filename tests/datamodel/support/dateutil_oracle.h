// Runs tests/datamodel/dateutil_oracle.py (python3 with python-dateutil) over
// rules and queries written in its line format, for the differential test and
// the benchmark. Header-only so that the benchmark can include it too.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datamodel/recurrencerule.h"
#include "tools/datetime.h"

namespace cxtest {

// YYYYMMDDHHMMSSCC
inline std::string DateTimeText(const DateTime& dt) {
  char b[32];
  std::snprintf(b, sizeof b, "%08u%08d", dt.GetDate(), dt.GetTime());
  return b;
}

inline DateTime ParseDateTimeText(const std::string& s) {
  const uint64_t v = std::stoull(s);
  return DateTime(Date(static_cast<uint32_t>(v / 100000000)), Time(static_cast<int32_t>(v % 100000000)));
}

// "R id type freq onlyweekdays weekdays byweekday enddate exceptions
//  dayofmonth month weekday weeknumber start"
inline std::string RuleLine(int id, const CxRecurrenceRule& r, const DateTime& start) {
  std::ostringstream o;
  auto list = [&](const auto& v, auto get) {
    if (v.empty()) return std::string("-");
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : ",") + std::to_string(get(e));
    return s;
  };
  o << "R " << id << ' ' << r.nType << ' ' << r.nFrequency << ' ' << (r.bOnlyWeekDays ? 1 : 0) << ' '
    << list(r.aWeekDays, [](uint16_t w) { return w; }) << ' ' << (r.bByWeekDay ? 1 : 0) << ' '
    << (r.aEndDate ? std::to_string(r.aEndDate->GetDate()) : "-") << ' '
    << list(r.aExceptions, [](const Date& d) { return d.GetDate(); }) << ' ' << r.nDayOfMonth << ' '
    << r.nMonth << ' ' << r.nWeekDay << ' ' << r.nWeekNumber << ' ' << DateTimeText(start) << '\n';
  return o.str();
}

// Runs the script in `mode` ("expand" or "bench") over `input`; on success
// `output` holds its answer. On failure `output` holds what went wrong.
inline bool RunDateutil(const std::string& mode, const std::string& input, std::string& output) {
  namespace fs = std::filesystem;
  const std::string script = std::string(CX_SOURCE_DIR) + "/tests/datamodel/dateutil_oracle.py";
  const fs::path dir = fs::temp_directory_path() / ("cx_dateutil_" + std::to_string(getpid()));
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string in = (dir / (mode + ".in")).string(), out = (dir / (mode + ".out")).string();
  std::ofstream(in) << input;
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("python3", "python3", script.c_str(), mode.c_str(), in.c_str(), out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  const bool ran = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ostringstream text;
  text << std::ifstream(out).rdbuf();
  output = ran ? text.str() : "python3 " + script + " failed (is python3-dateutil installed?)";
  fs::remove_all(dir, ec);
  return ran;
}

}  // namespace cxtest
