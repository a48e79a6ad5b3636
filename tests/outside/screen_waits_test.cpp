// A script's waits and captures against a menu board's bytes, sent by the test over a loopback
// socket: texts match as the screen shows them (colour codes inside a word, cursor moves along
// a row, CR CR LF line ends), bytes still match where a script asks for them, and a capture
// keeps the text a person saw.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "pelko_fixture.h"
#include "platform/terminal/clock.h"
#include "script/waits.h"
#include "transport/tcp_stream.h"

namespace {
// A call whose board is the test: what it sends goes to the call, what the call answers is
// read back with answers().
struct ScriptedBoard {
  Call call;
  int peer = -1;
  ScriptedBoard() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::string why;
    EXPECT_TRUE(tcpConnect(call.link.stream, "127.0.0.1", ntohs(address.sin_port), monotonicMilliseconds() + 5000, 5, why));
    peer = accept(listener, nullptr, nullptr);
    close(listener);
    call.listLimit = 1 << 20;
  }
  ~ScriptedBoard() {
    linkClose(call.link);
    close(peer);
  }
  void sends(const std::string& bytes) const { ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }
  std::string answers() const {
    char bytes[4096];
    const ssize_t got = recv(peer, bytes, sizeof bytes, MSG_DONTWAIT);
    return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : "";
  }
  int waits(const std::string& text, Matching matching = Matching::shown, int seconds = 1) {
    size_t which = 0;
    return waitFor(call, {text}, matching, nullptr, seconds, which);
  }
};

const std::string clear = "\x1b[2J\x1b[H";

TEST(ScreenWaits, TextsMatchAsTheScreenShowsThem) {
  const struct {
    const char* what;
    std::string sent, awaited;
    Matching matching;
    bool matches;
  } cases[] = {
      {"colour codes between a hot letter and its word", clear + "\x1b[1;33mF\x1b[0miles \x1b[1;33mC\x1b[0mommand: ",
       "Files Command: ", Matching::shown, true},
      {"a prompt drawn by cursor moves along its row", "\x1b[5;7HCommand: \x1b[5;1HFiles ", "Files Command: ",
       Matching::shown, true},
      {"a gap drawn by a cursor move", "File\x1b[Cname(s): ", "File name(s): ", Matching::shown, true},
      {"CR CR LF is one line end, whichever the script writes", "End of list.\r\r\nNext", "End of list.\r\nNext",
       Matching::shown, true},
      {"a bare LF as well", "End of list.\nNext", "End of list.\r\nNext", Matching::shown, true},
      {"an erased prompt is gone", "--More--\r\x1b[KOK\r\n", "\nOK\r\n", Matching::shown, false},
      {"and what is written over it reads alone", "--More--\r\x1b[KOK\r\n", "OK\r\n", Matching::shown, true},
      {"a row overwritten reads as it stands last", "Wait 10%\rDone 100%", "Done 100%", Matching::shown, true},
      {"OSC and other ESC forms are not text", "\x1b]0;title\x07" "Lo\x1b(Bgin: ", "Login: ", Matching::shown, true},
      {"a text with an escape in it still matches the bytes", "\x1b[1;33mC\x1b[0mommand: ", "\x1b[0mommand: ",
       Matching::shown, true},
      {"wait raw matches the bytes alone", "\x1b[1;33mC\x1b[0mommand: ", "Command: ", Matching::raw, false},
      {"wait raw still matches bytes that came as they are", "Login: ", "Login: ", Matching::raw, true},
  };
  for (const auto& c : cases) {
    ScriptedBoard board;
    board.sends(c.sent);
    testing::internal::CaptureStdout();
    const int result = board.waits(c.awaited, c.matching);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result == 0, c.matches) << c.what;
  }
}

TEST(ScreenWaits, AMatchedPromptIsTakenAndWhatFollowsIsLeft) {
  ScriptedBoard board;
  board.sends("\x1b[1;33mC\x1b[0mommand: **\x18" "B00rest");
  ASSERT_EQ(board.waits("Command: "), 0);
  EXPECT_EQ(board.call.pending.substr(0, 5), "**\x18" "B0");  // ZMODEM's start is there for the relay, as it came
  // The same prompt drawn again is a new one; the one matched is not matched twice.
  board.call.pending.clear();
  board.call.fed = 0;
  testing::internal::CaptureStdout();
  EXPECT_NE(board.waits("Command: "), 0);
  testing::internal::GetCapturedStdout();
  board.sends("\r\nCommand: ");
  EXPECT_EQ(board.waits("Command: "), 0);
}

TEST(ScreenWaits, ACaptureKeepsWhatAPersonSaw) {
  ScriptedBoard board;
  board.call.triggers.push_back({"--More--", " ", Failure::none});
  board.sends("\x1b[2J\x1b[1;37m--- New files ---\x1b[0m\r\r\n"
              "\x1b[1;32mZIPTOOL.ZIP\x1b[0;33m   12345  A zip tool \x82\xc4\r\r\n"
              "--More--");
  std::string list;
  size_t which = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(waitFor(board.call, {"--- New files ---\r\n"}, Matching::shown, nullptr, 2, which), 0);
  std::thread rest([&board] {
    for (int i = 0; i < 100 && board.answers() != " "; ++i) usleep(20000);  // the More prompt answered
    board.sends("\r\x1b[K\x1b[1;32mTIDES27.TXT\x1b[0;33m    2345  Tide tables\r\r\n"
                "Counting 10%\rCounting 100%\r\r\n"
                "\r\r\n"
                "End of list.\r\r\n\x1b[1;33m[Hit a key]");
  });
  const int captured = waitFor(board.call, {"End of list.\r\n"}, Matching::shown, &list, 3, which);
  rest.join();
  const std::string said = testing::internal::GetCapturedStdout();
  ASSERT_EQ(captured, 0) << said;
  EXPECT_EQ(list, "ZIPTOOL.ZIP   12345  A zip tool \x82\xc4\r\nTIDES27.TXT    2345  Tide tables\r\nCounting 100%\r\n\r\n");
  EXPECT_NE(said.find("on \"--More--\": sent \" \""), std::string::npos);
}

TEST(ScreenWaits, ACaptureRawKeepsTheBytes) {
  ScriptedBoard board;
  const std::string bytes = "\x1b[1;32mZIPTOOL.ZIP\x1b[0m\r\r\n";
  board.sends("BEGIN\r\n" + bytes + "END");
  std::string list;
  size_t which = 0;
  ASSERT_EQ(waitFor(board.call, {"BEGIN\r\n"}, Matching::raw, nullptr, 2, which), 0);
  ASSERT_EQ(waitFor(board.call, {"END"}, Matching::raw, &list, 2, which), 0);
  EXPECT_EQ(list, bytes);
}

TEST(ScreenWaits, AUtf8BoardIsReadAsCp437) {
  ScriptedBoard board;
  board.call.screen.utf8 = true;
  board.sends("Caf\xc3\xa9 \xe2\x94\x80\xf0\x9f\x98\x80 \xff!\r\nEnd");
  std::string list;
  size_t which = 0;
  ASSERT_EQ(waitFor(board.call, {"Caf\xc3\xa9 "}, Matching::shown, nullptr, 2, which), 0);  // the script's text in UTF-8 too
  ASSERT_EQ(waitFor(board.call, {"End"}, Matching::shown, &list, 2, which), 0);
  EXPECT_EQ(list, "\xc4? ?!\r\n");  // a box line, then no CP437 for the emoji nor for a broken byte
}

TEST(ScreenWaits, ATimeoutShowsTheScreenBeforeTheAnswerThatMovedTheBoardOn) {
  ScriptedBoard board;
  board.call.triggers.push_back({"[Hit a key]", "\r", Failure::none});
  board.sends(clear + "Your files:\r\r\nZIPTOOL.ZIP\r\r\nEnd of the list\r\r\n[Hit a key]");
  std::thread menu([&board] {
    for (int i = 0; i < 100 && board.answers().empty(); ++i) usleep(20000);
    board.sends(clear + "Main Menu\r\r\nCommand: ");
  });
  testing::internal::CaptureStdout();
  EXPECT_EQ(board.waits("End of list.", Matching::shown, 1), 7);
  menu.join();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("Timed out after 1 seconds waiting for \"End of list.\"."), std::string::npos) << said;
  EXPECT_NE(said.find("The screen read, before the answer to \"[Hit a key]\" moved the board on:\n"
                      "  | Your files:\n  | ZIPTOOL.ZIP\n  | End of the list\n  | [Hit a key]\n"),
            std::string::npos)
      << said;
}
}  // namespace
