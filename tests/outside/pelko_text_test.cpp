// What Pelko reads from files other editors wrote (PELKO.CFG, scripts, the password file) and
// what it writes to the terminal: every fault named with what really is wrong, and nothing
// but printable text shown.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "transport/link.h"
#include "pelko_fixture.h"
#include "script/script.h"
#include "files/secrets.h"
#include "settings.h"
#include "files/text_file.h"
#include "files/transcript.h"
#include "zmodem/transfer_progress.h"

namespace {
const std::string board = "[1-503-555-0199]\r\nADDRESS=127.0.0.1:23\r\nUSER=GUEST\r\nSCRIPT=C:\\B.SCR\r\nLIST=B.TXT\r\n";

// The error list is new for each call, but the settings are the caller's, so a second call parses
// over what the first one left.
std::vector<std::string> settingsErrors(const std::string& text, Settings& settings) {
  std::vector<std::string> errors;
  parseSettings(text, settings, errors);
  return errors;
}
}  // namespace

TEST(PelkoText, LinesEndAtCrLfOrCrAndSkipAByteOrderMark) {
  const std::vector<std::string> expected{"one", "", "two", "three"};
  // Two of the texts finish with a line end and two do not. All must give the same four lines, so
  // a final line end adds no empty fifth one. The last text mixes all three line ends.
  for (const std::string& text : {std::string("one\n\ntwo\nthree"), std::string("one\r\n\r\ntwo\r\nthree\r\n"),
                                  std::string("one\r\rtwo\rthree\r"), std::string("\xEF\xBB\xBFone\n\r\ntwo\rthree")}) {
    EXPECT_EQ(textLines(text), expected) << text;
  }
}

TEST(PelkoText, SettingsFromOtherEditorsReadAsFromOurs) {
  Settings settings;
  EXPECT_EQ(settingsErrors("\xEF\xBB\xBFLISTS=C:\\L\\\rDOWNLOADS=C:\\D\\\r" + board, settings), std::vector<std::string>{});
  EXPECT_EQ(settings.lists, "C:\\L\\");
  ASSERT_EQ(settings.phoneBook.size(), 1u);
  EXPECT_EQ(settings.phoneBook[0].list, "B.TXT");
  EXPECT_EQ(settings.phoneBook[0].line, 3);
  // Each board has its own keys: two boards with the same settings are no setting given twice.
  std::string second = board;
  second.replace(1, 14, "1-206-555-0187");
  Settings two;
  EXPECT_EQ(settingsErrors("LISTS=C:\\L\\\r" + board + second, two), std::vector<std::string>{});
  ASSERT_EQ(two.phoneBook.size(), 2u);
  EXPECT_EQ(two.phoneBook[1].number, "1-206-555-0187");
}

TEST(PelkoText, SettingsFaultsAreNamedAndQuotedShort) {
  const std::string longKey(1 << 20, 'K');
  const struct {
    std::string text, fault;
  } cases[] = {
      {board + "USER=OTHER\r\n", "PELKO.CFG:6: USER is set twice for the board 1-503-555-0199"},
      {"LISTS=C:\\A\\\r\nLISTS=C:\\B\\\r\n", "PELKO.CFG:2: LISTS is set twice"},
      {std::string("[1-503-555-0199]\r\nADDRESS=127.0.0.1\0:99\r\n", 38), "PELKO.CFG:2: ADDRESS holds a NUL byte"},
      {longKey + "=1\r\n", "PELKO.CFG:1: unknown setting " + std::string(40, 'K') + "... (LISTS, DOWNLOADS, BOARDS, "
                                                                                     "PASSWORDS, HOSTKEYS, LISTLIMIT, TRANSFERIDLE, CALLLIMIT, CONNECTTIME, PROXY come before the boards)"},
      {"LISTLIMIT=0\r\n", "PELKO.CFG:1: LISTLIMIT=0 is not 1 to 1048576 (kilobytes)"},
      {"LISTLIMIT=1048577\r\n", "PELKO.CFG:1: LISTLIMIT=1048577 is not 1 to 1048576 (kilobytes)"},
      {"TRANSFERIDLE=4\r\n", "PELKO.CFG:1: TRANSFERIDLE=4 is not 5 to 3600 (seconds)"},
      {"TRANSFERIDLE=3601\r\n", "PELKO.CFG:1: TRANSFERIDLE=3601 is not 5 to 3600 (seconds)"},
      {"CALLLIMIT=86401\r\n", "PELKO.CFG:1: CALLLIMIT=86401 is not 0 (no limit) to 86400 (seconds)"},
  };
  for (const auto& c : cases) {
    Settings settings;
    EXPECT_EQ(settingsErrors(c.text, settings), std::vector<std::string>{c.fault}) << c.text.substr(0, 60);
  }
}

TEST(PelkoText, SettingsLimitsTakeTheirBoundsAndDefaults) {
  Settings settings;
  EXPECT_EQ(settings.listLimit, 16u * 1024 * 1024);
  EXPECT_EQ(settings.transferIdleSeconds, 60);
  EXPECT_EQ(settingsErrors("LISTLIMIT=1\r\nTRANSFERIDLE=5\r\n", settings), std::vector<std::string>{});
  EXPECT_EQ(settings.listLimit, 1024u);
  EXPECT_EQ(settings.transferIdleSeconds, 5);
  EXPECT_EQ(settingsErrors("LISTLIMIT=1048576\r\nTRANSFERIDLE=3600\r\n", settings), std::vector<std::string>{});
  EXPECT_EQ(settings.listLimit, 1024u * 1024 * 1024);
  EXPECT_EQ(settings.callLimitSeconds, 0);  // none unless set
  EXPECT_EQ(settingsErrors("CALLLIMIT=600\r\n", settings), std::vector<std::string>{});
  EXPECT_EQ(settings.callLimitSeconds, 600);
}

TEST_F(PelkoTest, SettingsThatAreADirectoryOrAFifoAreNamedSo) {
  ASSERT_EQ(mkdir("PELKO.CFG", 0755), 0);
  Settings settings;
  std::vector<std::string> errors;
  EXPECT_FALSE(loadSettings(settings, errors));
  EXPECT_EQ(errors, std::vector<std::string>{"PELKO.CFG is a directory"});
  // The name must be free again, since mkfifo fails on one that exists.
  rmdir("PELKO.CFG");
  ASSERT_EQ(mkfifo("PELKO.CFG", 0600), 0);
  errors.clear();
  EXPECT_FALSE(loadSettings(settings, errors));  // and does not wait for a writer
  EXPECT_EQ(errors, std::vector<std::string>{"PELKO.CFG is not a regular file"});
}

TEST_F(PelkoTest, BoardEntriesAreCheckedForTheirTransport) {
  writeFile("B.SCR", "[list]\ncapture \"A\" \"B\"\n");
  writeFile("MINE.KEY", "key");
  const struct {
    const char *address, *key, *fault;
  } cases[] = {
      {"ssh://bbs.example.org", "", nullptr},
      {"ssh://[::1]:2222", "C:\\MINE.KEY", nullptr},
      {"ssh://", "", "PELKO.CFG:3: [1-503] ADDRESS=ssh:// is not host[:port], telnet://host[:port], ssh://host[:port], rlogin://host[:port], raw://host:port, telnets://host[:port], ws://host[:port] nor wss://host[:port]"},
      {"ssh://host:0", "", "PELKO.CFG:3: [1-503] ADDRESS=ssh://host:0 is not host[:port], telnet://host[:port], ssh://host[:port], rlogin://host[:port], raw://host:port, telnets://host[:port], ws://host[:port] nor wss://host[:port]"},
      {"ssh://host/path", "", "PELKO.CFG:3: [1-503] ADDRESS=ssh://host/path is not host[:port], telnet://host[:port], ssh://host[:port], rlogin://host[:port], raw://host:port, telnets://host[:port], ws://host[:port] nor wss://host[:port]"},
      {"::1:31040", "", "PELKO.CFG:3: [1-503] ADDRESS=::1:31040 is not host[:port], telnet://host[:port], ssh://host[:port], rlogin://host[:port], raw://host:port, telnets://host[:port], ws://host[:port] nor wss://host[:port] (an IPv6 address goes in brackets: [::1]:2323)"},
      {"bbs.example.org", "C:\\MINE.KEY", "PELKO.CFG:3: [1-503] KEY= is for SSH boards (ADDRESS=ssh://...)"},
      {"ssh://bbs.example.org", "C:\\GONE.KEY", "PELKO.CFG:3: [1-503] KEY=C:\\GONE.KEY was not found"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    Script script;
    PhoneBookEntry entry{"1-503", c.address, "jane", "C:\\B.SCR", "B.TXT", c.key, "", "", "", 3, {}};
    parseBoardAddress(entry.address, entry.location);
    checkEntry(entry, script, errors);
    EXPECT_EQ(errors, c.fault == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.fault}) << c.address;
  }
  // Values of any length are quoted in a bounded part.
  const std::string longValue(3000, 'V');
  std::vector<std::string> errors;
  Script script;
  PhoneBookEntry entry{"1-503", "ssh://bbs.example.org", "jane", "C:\\B.SCR", longValue, "C:\\" + longValue, "", "", "", 3, {}};
  parseBoardAddress(entry.address, entry.location);
  checkEntry(entry, script, errors);
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& error : errors) EXPECT_LT(error.size(), 200u) << error.substr(0, 80);
  BoardAddress parsed;
  ASSERT_TRUE(parseBoardAddress("ssh://[::1]", parsed));
  EXPECT_EQ(parsed.transport->scheme, "ssh://");
  EXPECT_EQ(parsed.host, "::1");
  EXPECT_EQ(parsed.port, 22);
  ASSERT_TRUE(parseBoardAddress("bbs.example.org", parsed));
  EXPECT_EQ(parsed.transport->scheme, "");
  EXPECT_EQ(parsed.port, 23);
}

TEST(PelkoText, ScriptsFromOtherEditorsParse) {
  Script script;
  std::vector<std::string> errors;
  EXPECT_TRUE(parseScript("\xEF\xBB\xBFtimeout 5\r[login]\rwait \"Login: \"\r", script, errors));
  EXPECT_EQ(errors, std::vector<std::string>{});
  ASSERT_EQ(script.sections[loginSteps].size(), 1u);
  EXPECT_EQ(script.sections[loginSteps][0].line, 3);
  EXPECT_FALSE(parseScript(std::string(100000, 'w') + " \"x\"\n", script, errors));
  EXPECT_EQ(errors, std::vector<std::string>{"1: unknown step \"" + std::string(40, 'w') + "...\""});
}

TEST_F(PelkoTest, PasswordFileFaultsAreNamedForWhatTheyAre) {
  // The literal is split after \xBF because a hex escape takes every hex digit that follows, and
  // the 1 of the number would become part of it.
  writeFile("PELKO.PWD", "\xEF\xBB\xBF" "1-503=first\r2-503=second\r");
  std::string password, why;
  EXPECT_TRUE(readPassword("C:\\PELKO.PWD", "2-503", password, why)) << why;
  EXPECT_EQ(password, "second");
  EXPECT_FALSE(readPassword("C:\\PELKO.PWD", "1-50", password, why));  // a number is matched whole
  EXPECT_EQ(why, "The password file C:\\PELKO.PWD has no line 1-50=...");

  // The comment line alone fills the 1048576 bytes allowed, so the entry lies past the limit. The
  // file must be refused as too large, not reported as lacking the number.
  writeFile("BIG.PWD", std::string(1 << 20, '#') + "\n1-503=late\n");
  EXPECT_FALSE(readPassword("C:\\BIG.PWD", "1-503", password, why));
  EXPECT_EQ(why, "The password file " + directory + "/BIG.PWD is larger than 1048576 bytes; refusing to use it.");

  // The link leads to the file that was accepted above, so only the link itself can be the reason
  // for refusal.
  ASSERT_EQ(symlink("PELKO.PWD", "LINK.PWD"), 0);
  EXPECT_FALSE(readPassword("C:\\LINK.PWD", "1-503", password, why));
  EXPECT_EQ(why, "The password file " + directory + "/LINK.PWD is a symbolic link; refused (it must be a file of its own).");

  // Mode 0600 rules out a complaint about permissions. A plain blocking open for reading would
  // hang here, as nothing ever writes to the FIFO.
  ASSERT_EQ(mkfifo("FIFO.PWD", 0600), 0);
  EXPECT_FALSE(readPassword("C:\\FIFO.PWD", "1-503", password, why));
  EXPECT_EQ(why, "The password file " + directory + "/FIFO.PWD is not a regular file.");

  writeFile("OPEN.PWD", "1-503=x\n", 0604);
  EXPECT_FALSE(readPassword("C:\\OPEN.PWD", "1-503", password, why));
  EXPECT_EQ(why, "The password file " + directory + "/OPEN.PWD may be read by others (mode 0604); refusing to use it.  "
                 "Fix it with: chmod 600 " + directory + "/OPEN.PWD");
}

TEST(PelkoText, OnlyPrintableTextReachesTheTerminal) {
  const struct {
    std::string line, shown;
  } cases[] = {
      {"plain text ~", "plain text ~"},
      {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
      {"\x1b" "c\x1b[2J", "\\x1Bc\\x1B[2J"},
      {"tab\there\r", "tab\\x09here\\x0D"},
      {"del\x7f", "del\\x7F"},
      {"J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x90\xA6", "J\xC3\xB6rg \xE2\x82\xAC \xF0\x9F\x90\xA6"},  // UTF-8 text stays
      {"\xC2\x9B" "2J", "\\xC2\\x9B2J"},                 // a C1 control, however it is written
      {"\x9b" "2J", "\\x9B2J"},                          // raw C1
      {"\xC3", "\\xC3"},                                  // a broken sequence
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},                // an overlong one
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                // a surrogate
      {"\xF8\x88\x80\x80", "\\xF8\\x88\\x80\\x80"},       // no lead byte of UTF-8
  };
  // Bytes that are not shown as text come out one by one as \x and two capital hex digits. C2 9B
  // is well-formed UTF-8 but decodes to U+009B, a control, so both of its bytes are escaped.
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.line), c.shown) << c.line;
}

TEST(PelkoText, APasswordIsMaskedBeforeTheCutAndAtTheEdges) {
  hideInTranscript("hunter2-secret");
  const std::string before(200, 'a');
  const struct {
    std::string text;
    size_t most;
    std::string tail;
  } cases[] = {
      {before + "hunter2-secret" + "zz", 10, "aaaa****zz"},
      {before + "hunter2-secret" + std::string(115, 'b'), 120, "a****" + std::string(115, 'b')},
      {before + "hunter2-sec", 20, "aaaaaaaaa****"},  // the board stopped mid-echo
      {"ret and more", 12, "ret and more"},                   // not cut: nothing to mask
      {"xx-secret and more", 15, "**** and more"},            // the cut leaves a piece at the start
      {before + "hun", 10, "aaaaaaa****"},
  };
  // Whole passwords are masked before the cut: in the first case, cutting to 10 first would leave
  // "2-secretzz", which no longer holds the whole password. Pieces at the edges are masked after
  // it: the third case keeps nine a's and "hunter2-sec", 20 characters, and then the piece becomes
  // ****. As the mask may be longer than the piece, the last case returns 11 characters for a
  // limit of 10.
  for (const auto& c : cases) EXPECT_EQ(maskedTail(c.text, c.most), c.tail) << c.text.substr(190);
  // maskedTail is not given the password, so it is kept between calls and would otherwise stay set
  // for later tests.
  hideInTranscript("");
}

TEST(PelkoText, ACallWritesAtMostAMegabyteOfTranscriptAndCountsTheRest) {
  testing::internal::CaptureStdout();
  const std::string line(99, 'x');
  for (int i = 0; i < 20000; ++i) say(line);
  sayResult(0);
  say("the next call");
  const std::string written = testing::internal::GetCapturedStdout();
  EXPECT_LT(written.size(), (1u << 20) + 1024);
  EXPECT_NE(written.find("(The transcript of this call passed 1024 KB: what follows is counted, not shown.)\n"), std::string::npos);
  const size_t said = (1u << 20) / 100;
  EXPECT_NE(written.find("(" + countedText(20000 - static_cast<long long>(said)) + " more lines were not shown.)\nDone.  Exit code 0.\nthe next call\n"),
            std::string::npos)
      << written.substr(written.size() - 200);
  EXPECT_EQ(countedText(10000), "10,000");
  EXPECT_EQ(countedText(999), "999");
  EXPECT_EQ(countedText(1234567), "1,234,567");
}

TEST(PelkoText, AProgressLineFitsTheTerminalWithTheNameCutInTheMiddle) {
  TransferProgress progress;
  startProgress(progress, "Receiving " + std::string(100, 'a') + "\xC3\xA9" + std::string(100, 'z') + ".ZIP", 5000, 0, 0);
  for (const size_t width : {80u, 40u, 132u}) {
    const std::string line = progressLine(progress, 2500, 1000, width);
    size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LT(columns, width) << line;
    if (width < 80) continue;  // the end of the line is cut too
    EXPECT_EQ(line.rfind("  Receiving aaa", 0), 0u) << line;
    EXPECT_NE(line.find("zzz.ZIP: 2500 of 5000 bytes, 50 %, 2.4 KB/s"), std::string::npos) << line;
    EXPECT_NE(line.find("..."), std::string::npos) << line;
  }
  startProgress(progress, "Receiving SHORT.ZIP", 5000, 0, 0);
  EXPECT_EQ(progressLine(progress, 2500, 1000, 80), "  Receiving SHORT.ZIP: 2500 of 5000 bytes, 50 %, 2.4 KB/s");
  // An empty file has no share done to show (and nothing to divide by); one of unknown length none.
  startProgress(progress, "Sending EMPTY.TXT", 0, 0, 0);
  EXPECT_EQ(progressLine(progress, 0, 1000, 80), "  Sending EMPTY.TXT: 0 of 0 bytes, 0.0 KB/s");
  startProgress(progress, "Receiving SOME.ZIP", -1, 0, 0);
  EXPECT_EQ(progressLine(progress, 2048, 1000, 80), "  Receiving SOME.ZIP: 2048 bytes, 2.0 KB/s");
}
