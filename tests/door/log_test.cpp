// NELK.LOG: the line format, appending, and a log that cannot be written.
#include "door/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "fakes/fake_call.h"

namespace nelk {
namespace {

using testing::FakeCall;

TEST(FormatLogLine, DateSlashTimeBlankTextCrLf) {
  std::tm when{};
  when.tm_year = 91;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  struct Case {
    const char* name;
    std::string text;
    std::string tag;
    std::string line;
  };
  const Case kCases[] = {
      {"a text", "Online: JOHN", "", "03-05-1991 / 14:07:09 Online: JOHN\r\n"},
      // A name from outside cannot add a line of its own to the log.
      {"line ends", "Online: A\nfake line\r\xa0", "",
       "03-05-1991 / 14:07:09 Online: A?fake line?\xa0\r\n"},
      // Nor send a terminal that shows the log an escape sequence or a DEL.
      {"escapes", "Online: \x1b[2J\x1b]0;X\a\x7f", "",
       "03-05-1991 / 14:07:09 Online: ?[2J?]0;X??\r\n"},
      // Nor one that reads the 8-bit controls (155 is ESC [, 157 a title's
      // start); the bytes from 160 stay.
      {"8-bit controls", "Online: \x9b" "2J\x9d" "0;X\x80\x9f\xa0\xff", "",
       "03-05-1991 / 14:07:09 Online: ?2J?0;X??\xa0\xff\r\n"},
      // The tag comes after the date and time, before the text.
      {"node 3", "Online: ANNA", LogTag(3, 4711), "03-05-1991 / 14:07:09 Node 3: Online: ANNA\r\n"},
      {"node 0", "* OFFLINE *", LogTag(0, 4711), "03-05-1991 / 14:07:09 Node 0: * OFFLINE *\r\n"},
      {"node 32767, escapes", "Online: \x1b[2J", LogTag(32767, 4711),
       "03-05-1991 / 14:07:09 Node 32767: Online: ?[2J\r\n"},
      {"no node", "Online: ANNA", LogTag(std::nullopt, 4711),
       "03-05-1991 / 14:07:09 Pid 4711: Online: ANNA\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.line, FormatLogLine(when, c.tag, c.text));
  }
}

// Calls without a node share the log told apart by their process ids.
TEST(WriteLog, ALineWithoutANodeNamesTheDoorsProcess) {
  FakeCall fake;
  fake.Connect(kLocalPort);
  WriteLog(fake.call, "one");
  fake.call.state.node = 7;
  WriteLog(fake.call, "two");
  const std::string log = fake.dir.Read("NELK.LOG");
  const std::string pid = "Pid " + std::to_string(getpid()) + ": one\r\n";
  ASSERT_GE(log.size(), 22 + pid.size()) << log;
  EXPECT_EQ(log.substr(22, pid.size()), pid) << log;
  EXPECT_TRUE(log.ends_with(" Node 7: two\r\n")) << log;
}

TEST(WriteLog, AppendsLineAfterLineAndAfterARestart) {
  {
    FakeCall first;
    first.Connect(kLocalPort);
    WriteLog(first.call, "one");
    first.dir.Write("keep", "");
    // A second call in the same directory appends after the first one's lines.
    FakeCall second;
    second.Connect(kLocalPort);
    second.dir.Write("NELK.LOG", first.dir.Read("NELK.LOG"));
    WriteLog(second.call, "two");
    WriteLog(second.call, "three");
    const std::vector<std::string> expected = {"one", "two", "three"};
    EXPECT_EQ(expected, second.LogTexts());
  }
}

TEST(WriteLog, UnwritableLogWarnsTheSysopOnceAndTheCallGoesOn) {
  FakeCall fake;
  fake.Connect(kLocalPort);
  // A directory in the log's place cannot be appended to, also as root.
  ASSERT_EQ(0, mkdir((fake.dir.path() + "/NELK.LOG").c_str(), 0755));
  WriteLog(fake.call, "one");
  WriteLog(fake.call, "two");
  const std::string& screen = fake.console->screen();
  EXPECT_EQ(0u, screen.find("Cannot write NELK.LOG"));
  EXPECT_EQ(screen.find("Cannot write"), screen.rfind("Cannot write"));
}

}  // namespace
}  // namespace nelk
