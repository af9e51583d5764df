// Callers on UTF-8 terminals: the charset switch, the terminal asked, screens cleared the ANSI way.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/door_log.h"
#include "harness/door_process.h"
#include "harness/printable_bytes.h"
#include "harness/test_board.h"
#include "support/scratch_dir.h"

namespace nelk {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 15s;
const std::string kQuestion = "\r\xe2\x94\x80\x1b[6n";

// True when every byte above 127 is part of a well-formed UTF-8 sequence of
// two or three bytes (all CP437 characters need no more).
bool IsUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) continue;
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length - 1;
  }
  return true;
}

// The board with a menu of CP437 box drawing, called with -CAUTO.
class CharsetQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBoard(dir_, NumberedItems(2));
    dir_.WriteFile("MENU_A.ANS", CrLfLines({"KLORGHAFS", "\xc9\xcd\xbb Menu", "Choice?"}));
  }
  ScratchDir dir_;
};

// The terminal's answer decides: column 2 (one glyph for the three bytes) is
// UTF-8; column 4 (a CP437 terminal shows three) or no answer is CP437. The
// answer never reaches a prompt, and the choice is logged.
TEST_F(CharsetQuestionTest, TheTerminalsAnswerChoosesTheCharset) {
  struct Case {
    const char* name;
    std::string answer;  // sent after the question, before the logo's answer
    bool utf8;
  };
  const Case kCases[] = {
      {"column 2", "\x1b[5;2R", true},
      {"column 4", "\x1b[5;4R", false},
      {"no answer", "", false},
  };
  for (const LineKind line : {LineKind::kStdioPty, LineKind::kTelnetSocket}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(line == LineKind::kStdioPty ? "pty, " : "telnet, ") + c.name);
      std::filesystem::remove(dir_.PathOf("NELK.LOG"));
      DoorProcess door(
          BoardDoor(dir_, line, {line == LineKind::kStdioPty ? "-P0" : "-P3", "-CAUTO"}));
      ASSERT_TRUE(door.ReadUntil(Side::kCaller, kQuestion, kBound));
      if (!c.answer.empty()) {
        ASSERT_TRUE(door.Send(c.answer));
      }
      ASSERT_TRUE(Converse(door, Side::kCaller,
                           {{"Set? ", "1\r"}, {"Choice? ", "G\r"}, {"Log off? ", "Y\r"}}));
      EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
      const std::string& got = door.CallerBytes();
      const std::string box =
          c.utf8 ? "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 Menu" : "\xc9\xcd\xbb Menu";
      EXPECT_NE(got.find("\x1b[2J\x1b[H" + box), std::string::npos) << Printable(got);
      // The answer was no key: the logo's reply came as typed.
      EXPECT_NE(got.find("Set? 1"), std::string::npos) << Printable(got);
      EXPECT_EQ(got.find("5;"), std::string::npos) << Printable(got);
      const std::vector<std::string> log = DoorLogTexts(dir_.path());
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.front(), c.utf8 ? "Charset: UTF-8" : "Charset: CP437");
    }
  }
}

// A caller at a UTF-8 terminal on the sample setup: boxes and umlauts arrive
// as UTF-8, and the fairy tale is found by its keyword typed in UTF-8.
TEST(Utf8Caller, ReadsTheSampleAndFindsAWordTypedWithAnUmlaut) {
  const ScratchDir dir;
  std::filesystem::copy(std::string(NELK_SOURCE_DIR) + "/examples", dir.path(),
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir.PathOf("NELK.LOG"));
  DoorOptions options;
  options.line = LineKind::kTelnetSocketNoTerminal;
  options.args = {"-P3", "-NANNA", "-ANSI", "-CUTF8"};
  options.workDir = dir.path();
  options.env = {{"NELK_DRIVE_N", dir.path()}};
  DoorProcess door(options);
  const std::pair<const char*, std::string> kSteps[] = {
      {"Sprache", "2\r"},
      {"Ihre Wahl:", "S\r"},
      {"Stichw\xc3\xb6rter f\xc3\xbcr die Suche:", "m\xc3\xa4rchen\r"},
      {" 1 Texte gefunden", "\r"},
      {"Das M\xc3\xa4rchen vom Modem", ""},
  };
  for (const auto& [prompt, keys] : kSteps) {
    ASSERT_TRUE(door.ReadUntil(Side::kCaller, prompt, kBound)) << "before " << Printable(keys);
    door.Drain(100ms);
    if (!keys.empty()) {
      ASSERT_TRUE(door.Send(keys));
    }
  }
  door.HangUp();
  EXPECT_EQ(door.WaitExit(kBound), Exited(0)) << door.Describe();
  EXPECT_TRUE(IsUtf8(door.CallerBytes())) << Printable(door.CallerBytes());
  EXPECT_EQ(door.CallerBytes().find('\f'), std::string::npos);
}

}  // namespace
}  // namespace nelk
