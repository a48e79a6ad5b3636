// What Pelko refuses in its scripts, its settings and the password file, each fault named as
// it is; and the telnet decoder's bound on what a board may send inside a subnegotiation.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pelko_fixture.h"
#include "script/script.h"
#include "files/secrets.h"
#include "files/transcript.h"
#include "settings.h"
#include "transport/address.h"
#include "transport/telnet.h"
#include "zmodem/transfer_end.h"

TEST(PelkoRules, ScriptsAreRefusedWithTheirFaultNamed) {
  const struct {
    const char *text, *fault;
  } cases[] = {
      {"timeout 0\n", "1: timeout: \"0\" is not 1 to 3600 seconds"},
      {"timeout 3601\n", "1: timeout: \"3601\" is not 1 to 3600 seconds"},
      {"timeout\n", "1: timeout needs a number of seconds"},
      {"[login]\nwait \"a\"x\n", "2: a blank must follow a closing quote"},
      {"[login]\nwait \"a\"\n[login]\nwait \"b\"\n", "3: section [login] is out of order or repeated"},
      {"[logoff]\nsend \"G\"\n[login]\nwait \"a\"\n", "3: section [login] is out of order or repeated"},
      {"[login]\nwait \"a\" extra\n", "2: wait: \"extra\" is not 1 to 3600 seconds"},
  };
  for (const auto& c : cases) {
    Script script;
    std::vector<std::string> errors;
    EXPECT_FALSE(parseScript(c.text, script, errors)) << c.text;
    EXPECT_EQ(errors, std::vector<std::string>{c.fault}) << c.text;
  }
  Script script;
  std::vector<std::string> errors;
  EXPECT_TRUE(parseScript("timeout 3600\n[login]\nwait \"a\" 1\n", script, errors));  // the bounds themselves
  EXPECT_EQ(errors, std::vector<std::string>{});
}

TEST_F(PelkoTest, BoardSectionsAreRefusedWithTheirFaultNamed) {
  writeFile("B.SCR", "[list]\ncapture \"A\" \"B\"\n");
  const std::string entry = "ADDRESS=127.0.0.1:23\r\nUSER=G\r\nSCRIPT=C:\\B.SCR\r\n";
  const struct {
    std::string text, fault;
  } cases[] = {
      {"[1-503-555-01999]\r\n" + entry + "LIST=B.TXT\r\n",  // one character more than Kestrin's field
       "PELKO.CFG:1: a board's section is its number in brackets, up to 14 characters: [1-503-555-0142]"},
      {"[1-503]\r\n" + entry + "LIST=B.TXT\r\n[1-503]\r\n" + entry + "LIST=C.TXT\r\n",
       "PELKO.CFG:6: the board 1-503 has a section already"},
  };
  for (const auto& c : cases) {
    Settings settings;
    std::vector<std::string> errors;
    parseSettings(c.text, settings, errors);
    EXPECT_EQ(errors, std::vector<std::string>{c.fault}) << c.text.substr(0, 40);
  }
  Settings settings;
  std::vector<std::string> errors;
  parseSettings("[1-503-555-0199]\r\n" + entry + "LIST=B.TXT\r\n", settings, errors);
  EXPECT_EQ(errors, std::vector<std::string>{});  // 14 characters are taken
  for (const char* list : {"ABCDEFGHI.TXT", "B.TEXT", "C:\\B.TXT"}) {  // LIST= is a plain 8.3 name
    Script script;
    errors.clear();
    PhoneBookEntry board{"1-503", "127.0.0.1:23", "G", "C:\\B.SCR", list, "", "", "", "", 3, {}};
    parseBoardAddress(board.address, board.location);
    checkEntry(board, script, errors);
    EXPECT_EQ(errors.size(), 1u) << list;
  }
}

TEST_F(PelkoTest, APasswordIsTakenOnlyFromAFileOfTheUsersOwnAndOnlyForItsBoard) {
  writeFile("P.PWD", "1-503=short\n1-503-555=long\n");
  std::string password, why;
  EXPECT_TRUE(readPassword("C:\\P.PWD", "1-503-555", password, why));
  EXPECT_EQ(password, "long");
  EXPECT_TRUE(readPassword("C:\\P.PWD", "1-503", password, why));
  EXPECT_EQ(password, "short");  // a number that begins another's is a board of its own
  EXPECT_FALSE(readPassword("C:\\P.PWD", "1-50", password, why));
  EXPECT_EQ(why, "The password file C:\\P.PWD has no line 1-50=...");
  ASSERT_EQ(chown((directory + "/P.PWD").c_str(), 1, 1), 0);  // the tests run as root
  EXPECT_FALSE(readPassword("C:\\P.PWD", "1-503", password, why));
  EXPECT_EQ(why, "The password file " + directory + "/P.PWD belongs to someone else; it must be yours alone.");
}

TEST(PelkoRules, TelnetKeepsAtMost256BytesOfASubnegotiationAndRefusesPortZero) {
  Telnet link;
  std::string data, replies;
  telnetDecode(link, "\xff\xfa\x18" + std::string(100000, 'x') + "\xff\xf0" "after", data, replies);
  EXPECT_EQ(link.subnegotiation.size(), 256u);
  EXPECT_EQ(data, "after");  // and the data after it is data again
  BoardAddress address;
  EXPECT_FALSE(parseBoardAddress("host:0", address));
  EXPECT_FALSE(parseBoardAddress("host:65536", address));
  EXPECT_TRUE(parseBoardAddress("host:65535", address));
  EXPECT_EQ(address.port, 65535);
}

// Where the board's side of a transfer ends: after the "OO" that follows a sending board's ZFIN
// line (one "O" is not the end), at whatever else follows it when the "OO" was lost (rz is owed
// them), and after the ZFIN line of a receiving board; at every split of the stream alike.
TEST(PelkoRules, TheEndOfATransferIsFoundAfterItsZfin) {
  const std::string fin = "**\x18" "B0800000000022d\r\n";  // a ZFIN hex header and its line end
  const struct {
    bool receiving;
    std::string stream;
    size_t end;  // npos: not ended yet
    int owed;
  } cases[] = {
      {true, "data" + fin + "OO" + "Command: ", 4 + fin.size() + 2, 0},
      {true, "data" + fin + "O", std::string::npos, 0},  // one O: not the end yet
      {true, "data" + fin + "\x11OO", 4 + fin.size() + 3, 0},  // an XON before the Os
      {true, "data" + fin + "Command: ", 4 + fin.size(), 2},  // the OO lost: rz is owed both
      {true, "data" + fin + "OCommand: ", 4 + fin.size() + 1, 1},
      {true, "**\x18" "B0100000000" + fin.substr(2) + "OO", std::string::npos, 0},  // not a ZFIN's start
      {false, "data" + fin + "after", 4 + fin.size(), 0},
  };
  for (const auto& c : cases) {
    for (size_t split = 0; split <= c.stream.size(); ++split) {
      TransferEnd end{c.receiving};
      size_t at = end.scan(c.stream.substr(0, split));
      if (at == std::string::npos) {
        at = end.scan(c.stream.substr(split));
        if (at != std::string::npos) at += split;
      }
      EXPECT_EQ(at, c.end) << c.stream << " split at " << split;
      EXPECT_EQ(end.owedOs, at == std::string::npos ? 0 : c.owed) << c.stream << " split at " << split;
    }
  }
}

// PELKO.LOG is kept short: past its limit, a call's log starts afresh and the one before is
// kept whole as PELKO.OLD (the one before that is gone).
TEST_F(PelkoTest, ALongLogIsRotatedWhenACallStarts) {
  const std::string old(300 * 1024, 'x');
  writeFile("PELKO.OLD", "the oldest");
  writeFile("PELKO.LOG", old);
  ASSERT_TRUE(startCallLog("pelko 1-503-555-0199 *"));
  EXPECT_EQ(fileBytes("PELKO.OLD"), old);
  EXPECT_LT(fileBytes("PELKO.LOG").size(), 1024u);
  writeFile("PELKO.LOG", "short\n");
  ASSERT_TRUE(startCallLog("pelko 1-503-555-0199 *"));
  EXPECT_EQ(fileBytes("PELKO.OLD"), old);  // a short log is kept and added to
  EXPECT_EQ(fileBytes("PELKO.LOG").rfind("short\n", 0), 0u);
}
