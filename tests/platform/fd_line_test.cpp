// Tests of the real caller lines over socket pairs, pipes, loopback TCP and pseudo-terminals.
#include "platform/fd_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/descriptor_line.h"
#include "platform/signals.h"
#include "platform/test_descriptors.h"

namespace nelk {
namespace {

using namespace std::string_literals;
using fdtest::DescriptorPair;
using fdtest::OwnedFd;
using fdtest::ReadFor;
using fdtest::ReceiveFor;
using fdtest::SecondsSince;
using fdtest::StaysQuiet;
using fdtest::WriteAll;

constexpr double kTimeout = 5.0;

struct Transport {
  const char* name;
  DescriptorPair (*make)();
};
const Transport kTransports[] = {
    {"unix socket", fdtest::UnixSocketPair},
    {"pipe", fdtest::InputPipe},
    {"tcp", fdtest::TcpPair},
    {"pty", fdtest::PtyPair},
};

// A number that names no open descriptor.
int ClosedDescriptor() {
  int fds[2] = {-1, -1};
  if (pipe(fds) != 0) return -1;
  close(fds[0]);
  close(fds[1]);
  return fds[1];
}

TEST(OpenLine, PortsWithoutADescriptorGiveAMissingLine) {
  for (const int port : {-1, 255, 256, 100000, ClosedDescriptor()}) {
    const auto line = OpenLine(port);
    EXPECT_EQ(line->InitDriver(), 0) << port;
    EXPECT_FALSE(line->Carrier()) << port;
    EXPECT_EQ(line->Send("abc"), 0u) << port;
    EXPECT_FALSE(line->Flush()) << port;
    EXPECT_EQ(line->Receive(), -1) << port;
    EXPECT_EQ(line->PollFd(), -1) << port;
  }
}

TEST(OpenLine, AnOpenDescriptorIsAUsableLine) {
  for (const Transport& t : kTransports) {
    DescriptorPair pair = t.make();
    ASSERT_GE(pair.line.get(), 0) << t.name;
    const auto line = OpenLine(pair.line.get());
    EXPECT_EQ(line->InitDriver(), kDriverRevision) << t.name;
    EXPECT_TRUE(line->Carrier()) << t.name;
    EXPECT_EQ(line->PollFd(), pair.line.get()) << t.name;
  }
}

TEST(OpenLine, DescriptorIsLeftOpenWithItsFileStatusFlagsAsFound) {
  for (const Transport& t : kTransports) {
    DescriptorPair pair = t.make();
    const int fd = pair.line.get();
    const int flags = fcntl(fd, F_GETFL);
    {
      const auto line = OpenLine(fd);
      line->Send("x");
    }
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << t.name;
    EXPECT_EQ(fcntl(fd, F_GETFL), flags) << t.name;
  }
}

// -P0 in a child whose descriptors 0 and 1 the case sets up; the parent plays the caller.
TEST(OpenLine, PortZeroReadsStdinAndWritesWhereItCan) {
  struct Case {
    const char* name;
    bool stdinIsSocket;  // read-write: answers go back on 0; else a read-only pipe: on 1
  };
  for (const Case c : {Case{"read-only stdin pipe", false}, Case{"stdin socket", true}}) {
    DescriptorPair in = c.stdinIsSocket ? fdtest::UnixSocketPair() : fdtest::InputPipe();
    int out[2] = {-1, -1};
    ASSERT_EQ(pipe(out), 0);
    const OwnedFd outRead(out[0]);
    OwnedFd outWrite(out[1]);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);
      if (dup2(in.line.get(), 0) < 0 || dup2(outWrite.get(), 1) < 0) _exit(2);
      const auto line = OpenLine(0);
      if (line->InitDriver() != kDriverRevision) _exit(3);
      const std::string got = ReceiveFor(*line, 2, kTimeout);
      line->Send("got " + got);
      _exit(line->Flush() ? 0 : 4);
    }
    outWrite.Close();
    WriteAll(in.caller.get(), "ok");
    const int answerFd = c.stdinIsSocket ? in.caller.get() : outRead.get();
    EXPECT_EQ(ReadFor(answerFd, 6, kTimeout), "got ok") << c.name;
    int status = -1;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(10'000);
    if (!WIFEXITED(status)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " status " << status;
    // The child has gone: descriptor 1 ends without a byte when the answer went to 0.
    if (c.stdinIsSocket) {
      EXPECT_EQ(ReadFor(outRead.get(), 1, kTimeout), "") << c.name;
    }
  }
}

TEST(FdLine, TelnetCommandsAreTakenOutOfTcpInputOnly) {
  const std::string raw = "a\xff\xfb\x01" "b\xff\xff" "c\xff\xfa\x18\x00VT100\xff\xf0" "d"s;
  struct Case {
    const char* name;
    DescriptorPair (*make)();
    std::string received;
    std::string sentFor255;
  };
  const Case kCases[] = {
      {"tcp is telnet", fdtest::TcpPair, "ab\xff" "cd"s, "\xff\xff"s},
      {"unix socket is a plain stream", fdtest::UnixSocketPair, raw, "\xff"s},
  };
  for (const Case& c : kCases) {
    DescriptorPair pair = c.make();
    const auto line = OpenLine(pair.line.get());
    WriteAll(pair.caller.get(), raw);
    EXPECT_EQ(ReceiveFor(*line, c.received.size(), kTimeout), c.received) << c.name;
    EXPECT_FALSE(line->ByteWaiting()) << c.name;
    // Nothing is answered to the caller's negotiation; a data 255 goes out escaped.
    EXPECT_TRUE(line->Flush());
    EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.2)) << c.name;
    line->Send("\xff"s);
    EXPECT_TRUE(line->Flush());
    EXPECT_EQ(ReadFor(pair.caller.get(), c.sentFor255.size(), kTimeout), c.sentFor255) << c.name;
  }
}

TEST(FdLine, EnterArrivesAsOneCrAtOnceOverTelnet) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::vector<std::string> received;  // after each write
  };
  const Case kCases[] = {
      {"CR LF in one write", {"x\r\ny"}, {"x\ry"}},
      {"CR NUL in one write", {"x\r\0y"s}, {"x\ry"}},
      {"LF in a later write", {"x\r", "\ny"}, {"x\r", "y"}},
      {"NUL in a later write", {"x\r", "\0y"s}, {"x\r", "y"}},
      {"nothing after the CR", {"x\r"}, {"x\r"}},
      {"LF after another byte stays", {"x\r", "z\n"}, {"x\r", "z\n"}},
  };
  for (const Case& c : kCases) {
    DescriptorPair pair = fdtest::TcpPair();
    const auto line = OpenLine(pair.line.get());
    for (size_t i = 0; i < c.writes.size(); ++i) {
      WriteAll(pair.caller.get(), c.writes[i]);
      EXPECT_EQ(ReceiveFor(*line, c.received[i].size(), kTimeout), c.received[i])
          << c.name << ", write " << i;
    }
    EXPECT_FALSE(line->ByteWaiting()) << c.name;
  }
}

TEST(FdLine, TheLinesFormTurnsOutputAndInputForAUtf8Caller) {
  struct Case {
    const char* name;
    DescriptorPair (*make)();
    LineOutputForm form;
    std::string sent;      // for the door's "\f\xc9M\x84rchen"
    std::string received;  // for the caller's "m\xc3\xa4\xe2\x82\xac!"
  };
  const Case kCases[] = {
      {"cp437 as it was", fdtest::UnixSocketPair, {}, "\f\xc9M\x84rchen",
       "m\xc3\xa4\xe2\x82\xac!"},
      {"ansi clear", fdtest::UnixSocketPair, {LineCharset::kCp437, true},
       "\x1b[2J\x1b[H\xc9M\x84rchen", "m\xc3\xa4\xe2\x82\xac!"},
      {"utf-8 over telnet", fdtest::TcpPair, {LineCharset::kUtf8, true},
       "\x1b[2J\x1b[H\xe2\x95\x94M\xc3\xa4rchen", "m\x84!"},
      {"utf-8 in ascii mode", fdtest::PtyPair, {LineCharset::kUtf8, false},
       "\f\xe2\x95\x94M\xc3\xa4rchen", "m\x84!"},
  };
  for (const Case& c : kCases) {
    DescriptorPair pair = c.make();
    const auto line = OpenLine(pair.line.get());
    line->SetOutputForm(c.form);
    line->Send("\f\xc9M\x84rchen");
    EXPECT_TRUE(line->Flush());
    EXPECT_EQ(ReadFor(pair.caller.get(), c.sent.size(), kTimeout), c.sent) << c.name;
    // A character split over two writes is one byte all the same.
    WriteAll(pair.caller.get(), "m\xc3");
    WriteAll(pair.caller.get(), "\xa4\xe2\x82\xac!");
    EXPECT_EQ(ReceiveFor(*line, c.received.size(), kTimeout), c.received) << c.name;
    EXPECT_FALSE(line->ByteWaiting()) << c.name;
  }
}

TEST(FdLine, ACursorReportIsTakenOutOfTheInputAndTypedKeysStay) {
  for (const Transport& t : {kTransports[0], kTransports[2], kTransports[3]}) {
    DescriptorPair pair = t.make();
    const auto line = OpenLine(pair.line.get());
    WriteAll(pair.caller.get(), "ab\x1b[5;2Rc");
    const std::vector<CursorPosition> reports = line->AwaitCursorReports(1, kTimeout);
    ASSERT_EQ(reports.size(), 1U) << t.name;
    EXPECT_EQ(reports.front().column, 2) << t.name;
    EXPECT_EQ(ReceiveFor(*line, 3, kTimeout), "abc") << t.name;
    // No answer: the wait ends after its time; what came is input.
    WriteAll(pair.caller.get(), "x\x1b[");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(line->AwaitCursorReports(1, 0.3).empty()) << t.name;
    EXPECT_GE(SecondsSince(start), 0.25) << t.name;
    EXPECT_EQ(ReceiveFor(*line, 3, kTimeout), "x\x1b[") << t.name;
  }
}

TEST(FdLine, SeveralCursorReportsAreAwaitedTogetherAndGivenInOrder) {
  DescriptorPair pair = fdtest::PtyPair();
  const auto line = OpenLine(pair.line.get());
  WriteAll(pair.caller.get(), "a\x1b[5;2Rb\x1b[40;100R");
  EXPECT_EQ(line->AwaitCursorReports(2, kTimeout),
            (std::vector<CursorPosition>{{5, 2}, {40, 100}}));
  EXPECT_EQ(ReceiveFor(*line, 2, kTimeout), "ab");
  // One answer of two: the wait lasts its time and gives the one.
  WriteAll(pair.caller.get(), "\x1b[7;3R");
  EXPECT_EQ(line->AwaitCursorReports(2, 0.3), (std::vector<CursorPosition>{{7, 3}}));
}

TEST(FdLine, TheTelnetSessionIsOpenedOnASocketOnlyAndItsRepliesAreConsumed) {
  const std::string opening =
      "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x1f"s;
  {
    DescriptorPair pair = fdtest::TcpPair();
    const auto line = OpenLine(pair.line.get());
    // The client agrees to four options, refuses one, reports its window
    // size (100 by 40), and types a key.
    WriteAll(pair.caller.get(), "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfc\x00\xff\xfb\x00"
                                "\xff\xfb\x1f\xff\xfa\x1f\x00\x64\x00\x28\xff\xf0x"s);
    const auto start = std::chrono::steady_clock::now();
    line->OpenTelnetSession(kTimeout);
    EXPECT_LT(SecondsSince(start), kTimeout / 2);  // the replies end the wait
    EXPECT_EQ(ReadFor(pair.caller.get(), opening.size(), kTimeout), opening);
    EXPECT_EQ(ReceiveFor(*line, 1, kTimeout), "x");
    EXPECT_EQ(line->ReportedWindowSize(), (WindowSize{100, 40}));
    // A resized window reports again.
    WriteAll(pair.caller.get(), "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0y"s);
    EXPECT_EQ(ReceiveFor(*line, 1, kTimeout), "y");
    EXPECT_EQ(line->ReportedWindowSize(), (WindowSize{80, 24}));
    EXPECT_FALSE(line->ByteWaiting());
    // Nothing more goes out: the door never answers the client's replies.
    EXPECT_TRUE(line->Flush());
    EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.2));
  }
  {
    DescriptorPair pair = fdtest::UnixSocketPair();
    const auto line = OpenLine(pair.line.get());
    line->OpenTelnetSession(kTimeout);
    EXPECT_TRUE(line->Flush());
    EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.2));  // no telnet here
  }
}

TEST(FdLine, HangUpIsALostCarrierAndTheDescriptorIsNoLongerOffered) {
  for (const Transport& t : kTransports) {
    DescriptorPair pair = t.make();
    const auto line = OpenLine(pair.line.get());
    ASSERT_TRUE(line->Carrier()) << t.name;
    pair.caller.Close();
    // Only Carrier is asked: the hang-up is noticed without the door reading.
    EXPECT_TRUE(fdtest::CarrierDrops(*line, kTimeout)) << t.name;
    EXPECT_EQ(line->PollFd(), -1) << t.name;  // a hung-up descriptor polls readable for ever
    EXPECT_EQ(line->Send("x"), 0u) << t.name;
    EXPECT_FALSE(line->Flush()) << t.name;
  }
}

TEST(FdLine, AFailedWriteStopsSendWithoutSigpipe) {
  // SIGPIPE at its default would end the test program if a write raised it.
  const auto previous = signal(SIGPIPE, SIG_DFL);
  DescriptorPair pair = fdtest::UnixSocketPair();
  ASSERT_EQ(shutdown(pair.caller.get(), SHUT_RD), 0);
  const auto line = OpenLine(pair.line.get());
  EXPECT_EQ(line->Send("hello"), 5u);
  EXPECT_FALSE(line->Flush());
  EXPECT_EQ(line->Send("more"), 0u);
  EXPECT_FALSE(line->Carrier());
  EXPECT_EQ(line->PollFd(), -1);
  signal(SIGPIPE, previous);
}

TEST(FdLine, BreakKeysRaiseTheFlagOnceAndStayInTheInput) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  const auto line = OpenLine(pair.line.get());
  EXPECT_FALSE(line->TakeBreak());
  WriteAll(pair.caller.get(), "a\x03" "b");
  EXPECT_TRUE(line->TakeBreak());
  EXPECT_FALSE(line->TakeBreak());
  EXPECT_EQ(ReceiveFor(*line, 3, kTimeout), "a\x03" "b");
  WriteAll(pair.caller.get(), "\x0b");
  EXPECT_TRUE(line->TakeBreak());
}

TEST(FdLine, PurgeInputDropsUnreadBytesAndThePendingBreak) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  const auto line = OpenLine(pair.line.get());
  WriteAll(pair.caller.get(), "xy\x03");
  line->PurgeInput();
  EXPECT_FALSE(line->ByteWaiting());
  EXPECT_FALSE(line->TakeBreak());
  WriteAll(pair.caller.get(), "z");
  EXPECT_EQ(ReceiveFor(*line, 1, kTimeout), "z");
}

// A flood of bytes that never reach the input queue: the telnet filter's
// NOPs, bytes no UTF-8 character has, flow-control keys.
struct SwallowedFlood {
  const char* name;
  DescriptorPair (*make)();
  std::string pattern;
  LineOutputForm form;
  bool flowControl;
};
const SwallowedFlood kSwallowedFloods[] = {
    {"telnet NOP", fdtest::TcpPair, "\xff\xf1", {}, false},
    {"0x80 to a UTF-8 line", fdtest::InputPipe, "\x80", {LineCharset::kUtf8, false}, false},
    {"XON with flow control", fdtest::InputPipe, "\x11", {}, true},
};
// More than one look may take, small enough for a loopback socket to hold.
constexpr size_t kFloodBytes = kPumpReadLimit + 16 * 1024;

// The bytes that wait in the descriptor unread.
size_t Unread(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? static_cast<size_t>(count) : 0;
}

// The line on the pair, flooded: every byte of the flood waits in its
// descriptor when this returns (false when they did not all arrive).
bool Flood(const SwallowedFlood& flood, DescriptorPair& pair, Line& line, size_t bytes) {
  line.SetOutputForm(flood.form);
  line.SetFlowControl(flood.flowControl);
  fcntl(pair.caller.get(), F_SETPIPE_SZ, 1 << 20);  // a pipe's room; no-op on a socket
  std::string chunk;
  while (chunk.size() < bytes) chunk += flood.pattern;
  WriteAll(pair.caller.get(), chunk.substr(0, bytes));
  const auto start = std::chrono::steady_clock::now();
  while (Unread(pair.line.get()) < bytes && SecondsSince(start) < kTimeout) usleep(1000);
  return Unread(pair.line.get()) == bytes;
}

TEST(FdLine, EveryLookAtTheInputReadsAtMostItsLimitOfAFloodThatFillsNothing) {
  const std::pair<const char*, std::function<void(Line&)>> kLooks[] = {
      {"ByteWaiting", [](Line& line) { line.ByteWaiting(); }},
      {"Receive", [](Line& line) { line.Receive(); }},
      {"Carrier", [](Line& line) { line.Carrier(); }},
      {"TakeBreak", [](Line& line) { line.TakeBreak(); }},
      {"PurgeInput", [](Line& line) { line.PurgeInput(); }},
      {"AwaitCursorReports", [](Line& line) { line.AwaitCursorReports(1, 0); }},
  };
  for (const SwallowedFlood& flood : kSwallowedFloods) {
    for (const auto& [name, look] : kLooks) {
      SCOPED_TRACE(std::string(flood.name) + ", " + name);
      DescriptorPair pair = flood.make();
      const auto line = OpenLine(pair.line.get());
      ASSERT_TRUE(Flood(flood, pair, *line, kFloodBytes));
      look(*line);
      EXPECT_EQ(Unread(pair.line.get()), kFloodBytes - kPumpReadLimit);
      EXPECT_TRUE(line->Carrier());
    }
  }
}

TEST(FdLine, AKeyBehindAFloodThatFillsNothingComesWithTheLookThatReachesIt) {
  for (const SwallowedFlood& flood : kSwallowedFloods) {
    SCOPED_TRACE(flood.name);
    DescriptorPair pair = flood.make();
    const auto line = OpenLine(pair.line.get());
    ASSERT_TRUE(Flood(flood, pair, *line, kFloodBytes));
    WriteAll(pair.caller.get(), "K");
    int looks = 1;
    while (!line->ByteWaiting() && looks < 100) ++looks;
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(line->Receive(), 'K');
    EXPECT_EQ(line->Receive(), -1);
    EXPECT_TRUE(line->Carrier());
  }
}

TEST(FdLine, AfterAFlushTheNextLookSeesAByteThatCameAfterAnEmptyLook) {
  // The door flushes before every wait for a key; the key that ends the wait
  // must then be read at once, not after the look interval.
  for (const Transport& t : kTransports) {
    DescriptorPair pair = t.make();
    const auto line = OpenLine(pair.line.get());
    EXPECT_EQ(line->Receive(), -1) << t.name;
    WriteAll(pair.caller.get(), "k");
    pollfd ready{pair.line.get(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1) << t.name;
    EXPECT_TRUE(line->Flush()) << t.name;
    EXPECT_EQ(line->Receive(), 'k') << t.name;
  }
}

TEST(FdLine, OutputWaitsForFlushAndPurgeOutputDropsIt) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  const auto line = OpenLine(pair.line.get());
  EXPECT_EQ(line->Send("abc"), 3u);
  EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.1));  // queued, not written
  line->PurgeOutput();
  EXPECT_TRUE(line->Flush());
  EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.1));
  line->Send("z");
  EXPECT_TRUE(line->Flush());
  EXPECT_EQ(ReadFor(pair.caller.get(), 1, kTimeout), "z");
}

TEST(FdLine, SendWritesTheQueueOutOnceItHoldsMoreThanTheLinesThreshold) {
  struct Case {
    const char* name;
    DescriptorPair (*make)();
    size_t threshold;
  };
  const Case kCases[] = {
      {"unix socket", fdtest::UnixSocketPair, kSendFlushThreshold},
      {"tcp", fdtest::TcpPair, kSendFlushThreshold},
  };
  for (const Case& c : kCases) {
    DescriptorPair pair = c.make();
    const auto line = OpenLine(pair.line.get());
    const std::string full(c.threshold, 'q');
    EXPECT_EQ(line->Send(full), full.size()) << c.name;
    EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.1)) << c.name;
    std::string got;
    std::thread reader([&] { got = ReadFor(pair.caller.get(), full.size() + 1, kTimeout); });
    EXPECT_EQ(line->Send("r"), 1u) << c.name;
    reader.join();
    EXPECT_TRUE(got == full + "r") << c.name << ": " << got.size() << " bytes";
  }
}

// A terminal's kernel buffer is small: its reader gets a long output while
// more is formed, without a wait for room and long before the threshold; the
// last text (a prompt) goes out only in the wait, after the input is cleared.
TEST(FdLine, OnATerminalSendWritesTheTextsBeforeItEveryFewKib) {
  DescriptorPair pair = fdtest::PtyPair();
  const auto line = OpenLine(pair.line.get());
  const std::string half(kTerminalWriteEvery / 2, 's');
  const std::string rest(kTerminalWriteEvery / 2 - 1, 't');
  // Output queued before a wait counts for nothing after it.
  EXPECT_EQ(line->Send(half), half.size());
  EXPECT_TRUE(line->Flush());
  EXPECT_EQ(ReadFor(pair.caller.get(), half.size(), kTimeout), half);
  EXPECT_EQ(line->Send(half), half.size());
  EXPECT_EQ(line->Send(rest), rest.size());
  EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.1));  // queued, not written yet
  EXPECT_EQ(line->Send("Prompt? "), 8u);
  EXPECT_EQ(ReadFor(pair.caller.get(), half.size() + rest.size(), kTimeout), half + rest);
  EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.1));  // the prompt waits for the wait
  EXPECT_TRUE(line->Flush());
  EXPECT_EQ(ReadFor(pair.caller.get(), 8, kTimeout), "Prompt? ");
}

// Over a pseudo-terminal the writes are partial: the queue goes out in pieces.
TEST(FdLine, ManySmallSendsArriveCompleteAndInOrder) {
  std::vector<std::string> pieces;
  std::string expected;
  for (int i = 0; i < 30000; ++i) {
    pieces.push_back("line " + std::to_string(i) + "\r\n");
    expected += pieces.back();
  }
  for (const Transport& t : kTransports) {
    if (t.make == fdtest::InputPipe) continue;  // the line cannot write to a read end
    DescriptorPair pair = t.make();
    std::string got;
    std::thread reader([&] { got = ReadFor(pair.caller.get(), expected.size(), kTimeout * 2); });
    {
      const auto line = OpenLine(pair.line.get());
      size_t taken = 0;
      for (const std::string& piece : pieces) taken += line->Send(piece);
      EXPECT_EQ(taken, expected.size()) << t.name;
      EXPECT_TRUE(line->Flush()) << t.name;
    }
    reader.join();
    EXPECT_EQ(got.size(), expected.size()) << t.name;
    EXPECT_TRUE(got == expected) << t.name;
  }
}

TEST(FdLine, XoffHoldsOutputUntilXonWhenFlowControlIsOn) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  const auto line = OpenLine(pair.line.get());
  line->SetFlowControl(true);
  WriteAll(pair.caller.get(), "\x13");
  EXPECT_EQ(line->Send("held"), 4u);
  EXPECT_TRUE(line->Flush());  // the door keeps running while output is held
  EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.2));
  EXPECT_FALSE(line->ByteWaiting());  // ^S is taken by the line
  WriteAll(pair.caller.get(), "q\x11");
  EXPECT_TRUE(line->Flush());
  EXPECT_EQ(ReadFor(pair.caller.get(), 4, kTimeout), "held");
  EXPECT_EQ(ReceiveFor(*line, 2, 0.2), "q");
}

TEST(FdLine, WithoutFlowControlXoffIsAnOrdinaryByte) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  const auto line = OpenLine(pair.line.get());
  WriteAll(pair.caller.get(), "\x13");
  line->Send("out");
  EXPECT_TRUE(line->Flush());
  EXPECT_EQ(ReadFor(pair.caller.get(), 3, kTimeout), "out");
  EXPECT_EQ(line->Receive(), 0x13);
}

TEST(FdLine, HeldOutputBeyondItsLimitWaitsForXon) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  const auto line = OpenLine(pair.line.get());
  line->SetFlowControl(true);
  WriteAll(pair.caller.get(), "\x13");
  line->Carrier();
  const std::string chunk(64 * 1024, 'x');
  const size_t chunks = kHeldOutputLimit / chunk.size() + 2;
  std::string got;
  std::thread caller([&] {
    usleep(200'000);
    WriteAll(pair.caller.get(), "\x11");
    got = ReadFor(pair.caller.get(), chunks * chunk.size(), kTimeout * 2);
  });
  size_t taken = 0;
  for (size_t i = 0; i < chunks; ++i) taken += line->Send(chunk);
  EXPECT_TRUE(line->Flush());
  caller.join();
  EXPECT_EQ(taken, chunks * chunk.size());
  EXPECT_EQ(got.size(), chunks * chunk.size());
}

TEST(FdLine, TerminalIsRawWhileTheLineLivesAndRestoredAfter) {
  DescriptorPair pair = fdtest::PtyPair();
  const int slave = pair.line.get();
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  {
    const auto line = OpenLine(slave);
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
    // Bytes pass unchanged both ways, apart from the Enter filter.
    WriteAll(pair.caller.get(), "x\r\n");
    EXPECT_EQ(ReceiveFor(*line, 2, kTimeout), "x\r");
    line->Send("a\nb");
    EXPECT_TRUE(line->Flush());
    EXPECT_EQ(ReadFor(pair.caller.get(), 3, kTimeout), "a\nb");
    // Flow control on a terminal is the terminal driver's.
    line->SetFlowControl(true);
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_NE(during.c_iflag & IXON, 0u);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
}

TEST(FdLine, DeinitDriverFlushesThenStopsUsingTheLine) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  const auto line = OpenLine(pair.line.get());
  line->Send("bye");
  line->DeinitDriver();
  EXPECT_EQ(ReadFor(pair.caller.get(), 3, kTimeout), "bye");
  EXPECT_EQ(line->Send("x"), 0u);
  EXPECT_EQ(line->PollFd(), -1);
}

// The stall limits are shortened here; the real ones are a minute and a few seconds.
constexpr LineTimeouts kShortTimeouts{0.3, 0.3};

// Fills the descriptor's send buffer so that nothing more can be written.
void FillSendBuffer(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::string chunk(4096, 'f');
  while (write(fd, chunk.data(), chunk.size()) > 0) {
  }
  fcntl(fd, F_SETFL, flags);
}

TEST(DescriptorLine, ACallerWhoStopsReadingIsLostAfterTheStallLimit) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  FillSendBuffer(pair.line.get());
  DescriptorLine line(pair.line.get(), pair.line.get(), kShortTimeouts);
  EXPECT_EQ(line.Send(std::string(kSendFlushThreshold + 1, 'x')), 0u);
  EXPECT_FALSE(line.Carrier());
  EXPECT_EQ(line.PollFd(), -1);
}

TEST(DescriptorLine, HeldOutputBeyondItsLimitGivesUpAfterTheStallLimit) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  DescriptorLine line(pair.line.get(), pair.line.get(), kShortTimeouts);
  line.SetFlowControl(true);
  WriteAll(pair.caller.get(), "\x13");
  line.Carrier();
  const std::string chunk(64 * 1024, 'x');
  size_t sends = 0;
  while (sends < 100 && line.Send(chunk) == chunk.size()) ++sends;
  EXPECT_EQ(sends, kHeldOutputLimit / chunk.size());
  EXPECT_FALSE(line.Carrier());
  EXPECT_TRUE(StaysQuiet(pair.caller.get(), 0.0));
}

TEST(DescriptorLine, DestructionDoesNotHangOnAStalledCaller) {
  DescriptorPair pair = fdtest::UnixSocketPair();
  FillSendBuffer(pair.line.get());
  // A stall limit that would outlast the test's own timeout: only the close bound may apply.
  auto line = std::make_unique<DescriptorLine>(pair.line.get(), pair.line.get(),
                                               LineTimeouts{600.0, 0.3});
  EXPECT_EQ(line->Send("tail"), 4u);
  line.reset();
  EXPECT_NE(fcntl(pair.line.get(), F_GETFD), -1);
}

// A drain of each kind over a stalled caller, and a signal that ends the call.
struct SignalledDrain {
  const char* name;
  bool takenFirst;  // the door's own step took the signal before the drain
  std::function<void(std::unique_ptr<DescriptorLine>&)> drain;
};

TEST(DescriptorLine, ASignalEndsEveryDrainOfAStalledCallerAndDropsTheQueue) {
  InstallSignalHandlers();
  // Limits beyond the test's bound: only the signal may end a drain in time.
  constexpr LineTimeouts kLong{20.0, 20.0};
  constexpr double kBound = 3.0;
  const auto send = [](std::unique_ptr<DescriptorLine>& line) {
    EXPECT_EQ(line->Send(std::string(kSendFlushThreshold + 1, 'x')), 0u);
  };
  const auto flush = [](std::unique_ptr<DescriptorLine>& line) { EXPECT_FALSE(line->Flush()); };
  const auto deinit = [](std::unique_ptr<DescriptorLine>& line) { line->DeinitDriver(); };
  const auto destroy = [](std::unique_ptr<DescriptorLine>& line) { line.reset(); };
  const SignalledDrain kDrains[] = {
      {"Send", false, send},
      {"Flush", false, flush},
      {"DeinitDriver", false, deinit},
      {"destructor", false, destroy},
      {"Flush after the door took the signal", true, flush},
      {"DeinitDriver after the door took the signal", true, deinit},
      {"destructor after the door took the signal", true, destroy},
  };
  for (const SignalledDrain& d : kDrains) {
    DescriptorPair pair = fdtest::UnixSocketPair();
    FillSendBuffer(pair.line.get());
    auto line = std::make_unique<DescriptorLine>(pair.line.get(), pair.line.get(), kLong);
    EXPECT_EQ(line->Send("queued"), 6u) << d.name;
    std::thread signaller;
    if (d.takenFirst) {
      std::raise(SIGTERM);
      EXPECT_EQ(TakeSignal(), SIGTERM) << d.name;
    } else {
      // On another thread: the drain's wait must be woken, not merely interrupted.
      signaller = std::thread([] {
        usleep(200'000);
        std::raise(SIGTERM);
      });
    }
    const auto start = std::chrono::steady_clock::now();
    d.drain(line);
    const double took = SecondsSince(start);
    if (signaller.joinable()) signaller.join();
    EXPECT_LT(took, kBound) << d.name;
    // The signal is left for the door's own step to act on.
    if (!d.takenFirst) {
      EXPECT_EQ(TakeSignal(), SIGTERM) << d.name;
    }
    // Nothing queued goes out afterwards, not even at the line's end.
    if (line) {
      EXPECT_EQ(line->Send("more"), 0u) << d.name;
    }
    line.reset();
    const std::string got = ReadFor(pair.caller.get(), 16u << 20, 0.3);
    EXPECT_EQ(got.find_first_not_of('f'), std::string::npos) << d.name;
  }
}

TEST(DescriptorLine, ADrainGivesUpOnACallerWhoTakesTooLittleForTooLong) {
  struct Case {
    const char* name;
    int pauseMs;  // between two pieces taken by the caller
    bool lost;
  };
  // A piece every tenth of a second always passes the stall limit; it is far
  // below the floor rate, which a caller who reads at once is above.
  const Case kCases[] = {{"reads at once", 0, false}, {"trickles", 100, true}};
  const LineTimeouts kTimeouts{1.0, 0.3, 128.0 * 1024};
  const std::string text(256 * 1024, 't');
  for (const Case& c : kCases) {
    // Output to a pipe of its own, as a stdio door's read-only standard input
    // sends it to descriptor 1.
    DescriptorPair in = fdtest::InputPipe();
    int out[2] = {-1, -1};
    ASSERT_EQ(pipe(out), 0);
    OwnedFd outRead(out[0]);
    OwnedFd outWrite(out[1]);
    std::atomic<bool> lineGone{false};
    size_t taken = 0;
    // Takes everything to the end of the pipe, at once when the line is gone.
    std::thread caller([&] {
      char piece[4096];
      ssize_t n = 0;
      do {
        if (!lineGone) usleep(static_cast<useconds_t>(c.pauseMs) * 1000);
        n = read(outRead.get(), piece, sizeof piece);
        taken += n > 0 ? static_cast<size_t>(n) : 0;
      } while (n > 0);
    });
    {
      DescriptorLine line(in.line.get(), outWrite.get(), kTimeouts);
      EXPECT_EQ(line.Send(text), c.lost ? 0u : text.size()) << c.name;
      EXPECT_EQ(line.Carrier(), !c.lost) << c.name;
    }
    lineGone = true;
    outWrite.Close();
    caller.join();
    EXPECT_EQ(taken == text.size(), !c.lost) << c.name << ": " << taken << " bytes taken";
  }
}

}  // namespace
}  // namespace nelk
