// Runs the cxtool program itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each test writes input files to a fresh temporary directory, runs the built program through the
// shell, and compares exit status, standard output and standard error. The output streams are
// redirected to files in the same directory and read back into one result. Removing the directory
// after the test clears everything.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class CxTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/cxtool_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // `args` are passed through the shell; the tests use plain paths only.
  Result Run(const std::string& args) {
    const std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
    const std::string cmd = std::string(CX_BINARY_DIR) + "/tools/cxtool " + args + " >" + out + " 2>" + err;
    Result r;
    const int raw = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code. If the shell did not exit normally the
    // result is -1, which matches no expected status.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }

  std::string dir_;
};

TEST_F(CxTool, TzConvertReadsTheFilesAsOneInput) {
  // The first file lacks its last line break; its rule serves the zone of
  // the second file.
  const std::string rules = Write("rules", "Rule EU 1981 max - Mar lastSun 1:00u 1:00 S");
  const std::string zones = Write("zones", "Zone X 1:00 EU CE%sT\n");
  const Result r = Run("tzconvert " + rules + " " + zones);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The offset is the zone's 1:00 plus the rule's 1:00, 7200 seconds. The rule's 1:00u is UTC,
  // which is 03:00 at that offset.
  EXPECT_EQ(r.out,
            "Begin:TimeZones\nUid:CET(X)\nDescription:X (CET)\nDescription[01]:X (CET)\n"
            "Begin:TimeZoneInfos\nOffset:+7200\nStartDate:00010101T030000\n"
            "Begin:StartRecurrences\nFrequency:1\nType:4\nByWeekDay:true\nMonth:3\nWeekNumber:5\nWeekDay:7\n"
            "End:StartRecurrences\nEnd:TimeZoneInfos\nEnd:TimeZones\n");
}

TEST_F(CxTool, TzConvertFailures) {
  const std::string good = Write("good", "Zone X 1:00 - CET\n");
  struct Case {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"tzconvert " + good + " " + dir_ + "/missing", 1, dir_ + "/missing: no such file"},
      {"tzconvert " + dir_, 1, dir_ + ": not a regular file"},
      {"tzconvert", 2, "usage: cxtool"},
      {"nonsense", 2, "usage: cxtool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(CxTool, TzConvertUnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string path = Write("secret", "Zone X 1:00 - CET\n");
  // Mode 0 does not hinder cleanup, since deleting a file needs write permission on its directory.
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const Result r = Run("tzconvert " + path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(path + ": permission denied"), std::string::npos) << r.err;
}

}  // namespace
