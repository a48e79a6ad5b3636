// What Pelko's telnet answers to what a board sends, byte for byte, from the state a call
// starts in (BINARY both ways and SUPPRESS-GO-AHEAD asked for): the options it takes, those it
// refuses, the answers it never repeats, and the data that comes through.
#include <gtest/gtest.h>

#include <string>

#include "transport/telnet.h"

namespace {
constexpr char IAC = '\xFF', DONT = '\xFE', DO = '\xFD', WONT = '\xFC', WILL = '\xFB', SB = '\xFA', SE = '\xF0', NOP = '\xF1';
constexpr char BINARY = 0, ECHO = 1, SGA = 3, STATUS = 5, TTYPE = 24, NAWS = 31, NEW_ENVIRON = 39;

std::string bytes(std::initializer_list<char> list) { return std::string(list); }

// A link as telnetConnect leaves it: our asks out, no answer yet.
Telnet asked() {
  Telnet link;
  link.localAsked[BINARY] = link.remoteAsked[BINARY] = link.remoteAsked[SGA] = true;
  return link;
}

TEST(TelnetNegotiation, TheAnswersToWhatABoardSends) {
  const struct {
    const char* what;
    std::string received, replies, data;
  } cases[] = {
      {"our asks answered: nothing more said", bytes({IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA}), "", ""},
      {"ECHO offered: taken", bytes({IAC, WILL, ECHO}), bytes({IAC, DO, ECHO}), ""},
      {"ECHO offered twice: taken once", bytes({IAC, WILL, ECHO, IAC, WILL, ECHO}), bytes({IAC, DO, ECHO}), ""},
      {"TERMINAL-TYPE asked for", bytes({IAC, DO, TTYPE}), bytes({IAC, WILL, TTYPE}), ""},
      {"TERMINAL-TYPE's name asked for", bytes({IAC, DO, TTYPE, IAC, SB, TTYPE, 1, IAC, SE}),
       bytes({IAC, WILL, TTYPE, IAC, SB, TTYPE, 0}) + "ANSI" + bytes({IAC, SE}), ""},
      {"NAWS asked for: the size with it", bytes({IAC, DO, NAWS}), bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}), ""},
      {"an option we will not do", bytes({IAC, DO, NEW_ENVIRON}), bytes({IAC, WONT, NEW_ENVIRON}), ""},
      {"an option we do not want of the board", bytes({IAC, WILL, STATUS}), bytes({IAC, DONT, STATUS}), ""},
      {"BINARY taken back after it was agreed", bytes({IAC, DO, BINARY, IAC, DONT, BINARY}), bytes({IAC, WONT, BINARY}), ""},
      {"the board stops BINARY of its side", bytes({IAC, WILL, BINARY, IAC, WONT, BINARY}), bytes({IAC, DONT, BINARY}), ""},
      {"an option refused that was never on: no answer", bytes({IAC, WONT, ECHO, IAC, DONT, NAWS}), "", ""},
      {"IAC IAC is a data byte 0xFF", bytes({'a', IAC, IAC, 'b'}), "", bytes({'a', IAC, 'b'})},
      {"commands without data carry nothing", bytes({'a', IAC, NOP, 'b', IAC, '\xF9', 'c'}), "", "abc"},
      {"CR NUL on an NVT line is a CR", bytes({'a', '\r', '\0', 'b', '\r', '\n'}), "", "a\rb\r\n"},
      {"CR NUL on a BINARY line is two bytes", bytes({IAC, WILL, BINARY, 'a', '\r', '\0', 'b'}), "", bytes({'a', '\r', '\0', 'b'})},
      {"a subnegotiation of another option is passed over", bytes({IAC, SB, STATUS, 1, 2, IAC, IAC, 3, IAC, SE, 'x'}), "", "x"},
  };
  for (const auto& c : cases) {
    for (const size_t step : {1u, 2u, 100u}) {  // whole, and split anywhere between reads
      Telnet link = asked();
      std::string data, replies;
      for (size_t at = 0; at < c.received.size(); at += step) telnetDecode(link, std::string_view(c.received).substr(at, step), data, replies);
      EXPECT_EQ(replies, c.replies) << c.what << " in pieces of " << step;
      EXPECT_EQ(data, c.data) << c.what << " in pieces of " << step;
    }
  }
}

TEST(TelnetNegotiation, WhatPelkoSendsOnAnNvtAndABinaryLine) {
  Telnet nvt = asked();
  EXPECT_EQ(telnetEncode(nvt, bytes({'a', '\r', '\n', 'b', '\r', IAC}), LineText::lines), bytes({'a', '\r', '\n', 'b', '\r', 0, IAC, IAC}));
  EXPECT_EQ(telnetEncode(nvt, bytes({'\r', '\n'}), LineText::bytes), bytes({'\r', 0, '\n'}));  // a file's every CR
  Telnet binary = asked();
  std::string data, replies;
  telnetDecode(binary, bytes({IAC, DO, BINARY}), data, replies);
  EXPECT_EQ(telnetEncode(binary, bytes({'\r', '\n', '\r', IAC}), LineText::bytes), bytes({'\r', '\n', '\r', IAC, IAC}));
}

TEST(TelnetNegotiation, ABoardThatNeverAnswersForBinaryIsEightBitsCleanOnceATransferStarts) {
  const std::string crNul = bytes({'a', '\r', '\0', 'b'});
  Telnet silent = asked();
  telnetTransferStarts(silent);
  std::string data, replies;
  telnetDecode(silent, crNul, data, replies);
  EXPECT_EQ(data, crNul);
  Telnet refusing = asked();  // one that said WONT keeps NVT's rule
  telnetDecode(refusing, bytes({IAC, WONT, BINARY}), data, replies);
  telnetTransferStarts(refusing);
  data.clear();
  telnetDecode(refusing, crNul, data, replies);
  EXPECT_EQ(data, "a\rb");
}
}  // namespace
