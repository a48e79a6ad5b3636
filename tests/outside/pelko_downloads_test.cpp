// What Pelko keeps of what a board sends: the file offers it skips before rz sees them, the
// files it keeps and under which names, and the temporaries it makes and cleans up.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/downloads.h"
#include "pelko_fixture.h"
#include "files/work_files.h"
#include "zmodem/zmodem_data.h"
#include "zmodem/zmodem_offers.h"

namespace {
// The ZMODEM escape byte. It has the same value as ASCII CAN, so ZDLE CAN in a stream is this byte
// twice.
constexpr char ZDLE = 0x18;

// ZDLE itself is escaped, and 0x10, 0x11 and 0x13 with or without their high bit: 0x11 goes out as
// ZDLE 0x51. CRCs are taken over the bytes before this step, so callers append the CRC and escape
// last.
std::string escaped(const std::string& bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == 0x18 || (c & 0x7F) == 0x10 || (c & 0x7F) == 0x11 || (c & 0x7F) == 0x13) {
      out += ZDLE;
      out += static_cast<char>(c ^ 0x40);
    } else {
      out += byte;
    }
  }
  return out;
}

// Lowest byte first, the order of a CRC-32 on the line: 0x04030201 gives 01 02 03 04. At most 4
// bytes, since a wider shift of an unsigned is undefined.
std::string littleEndian(unsigned value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}
// Highest byte first, as a CRC-16 travels: 0x31C3 gives 31 C3.
std::string bigEndian16(unsigned value) { return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)}; }

// A ZFILE offer for the name as sz sends it: a binary header (CRC-32 or CRC-16) and the
// subpacket with the name, size, date and mode.
std::string offer(const std::string& name, bool crc32) {
  // Type 4 is ZFILE, then four zero flag bytes. The braces keep the NULs, which a string literal
  // would end at.
  const std::string header{4, 0, 0, 0, 0};
  const std::string data = name + std::string(1, '\0') + "18 14723631011 100644 0 1 18" + std::string(1, '\0');
  // The subpacket's CRC covers its end mark "k" too, but not the ZDLE before that mark.
  const std::string covered = data + "k";
  if (crc32) {
    // zmodemCrc32 gives the value before the final inversion, hence the ~ here and none in the
    // CRC-16 form.
    return std::string("*") + ZDLE + "C" + escaped(header + littleEndian(~zmodemCrc32(header), 4)) + escaped(data) + ZDLE +
           "k" + escaped(littleEndian(~zmodemCrc32(covered), 4));
  }
  return std::string("*") + ZDLE + "A" + escaped(header + bigEndian16(zmodemCrc16(header))) + escaped(data) + ZDLE + "k" +
         escaped(bigEndian16(zmodemCrc16(covered)));
}

bool anyName(const std::string&) { return true; }

// `out` is what would go on to rz, `answers` what would go back to the board. An entry of `taken`
// is the name, a blank and the announced size.
struct Filtered {
  std::string out, answers;
  std::vector<std::string> skipped, taken;
};

// The stream through the filter in pieces of `step` bytes, refusing names that start with "BAD".
Filtered filtered(const std::string& stream, size_t step) {
  Filtered result;
  OfferFilter filter{[](const std::string& name) { return name.rfind("BAD", 0) == 0 ? std::string("bad") : ""; },
                     [&result](const std::string& name, const std::string&) { result.skipped.push_back(name); },
                     [&result](const std::string& name, long long size) { result.taken.push_back(name + " " + std::to_string(size)); },
                     "", {}, {}};
  for (size_t at = 0; at < stream.size(); at += step) filterOffers(filter, std::string_view(stream).substr(at, step), result.out, result.answers);
  releaseOffers(filter, result.out);
  return result;
}
}  // namespace

// Step 1 splits every header and subpacket between calls, 4096 gives the whole stream in one. The
// lone and double pads in the plain data must pass through, although each could begin a header.
TEST(ZmodemOffers, ARefusedOfferIsSkippedAndTheRestPassesUnchanged) {
  for (const bool crc32 : {true, false}) {
    const std::string data = "**" + std::string(1, ZDLE) + "B0100000023be50\r\x8a\x11" + "data * with ** pads *";
    const std::string good = offer("GOOD.TXT", crc32), bad = offer("BAD\x1b]0;x\x07", crc32);
    for (const size_t step : {1u, 3u, 7u, 4096u}) {
      const Filtered result = filtered(data + good + "file bytes* " + bad + "after", step);
      EXPECT_EQ(result.out, data + good + "file bytes* " + "after") << crc32 << " " << step;
      EXPECT_EQ(result.answers, zmodemHexHeader(5));
      // The callback gets the raw name, ESC and BEL included; making it printable is left to
      // whoever shows it.
      EXPECT_EQ(result.skipped, std::vector<std::string>{"BAD\x1b]0;x\x07"});
      EXPECT_EQ(result.taken, std::vector<std::string>{"GOOD.TXT 18"});  // its name and announced size
    }
  }
}

TEST(ZmodemOffers, OffersInAnyFormRzReadsAreJudged) {
  const std::string bad = offer("BAD.TXT", true);
  const std::string data = "BAD.TXT" + std::string(1, '\0') + "1 0 100644 0 1 1" + std::string(1, '\0');
  char hex[32];
  // In a hex header the type, the flags and the CRC are hex digits, but the subpacket after it
  // stays binary, here with a CRC-16.
  std::snprintf(hex, sizeof hex, "0400000000%04x", zmodemCrc16(std::string{4, 0, 0, 0, 0}));
  const std::string hexOffer = std::string("**") + ZDLE + "B" + hex + "\r\x8a\x11" + escaped(data) + ZDLE + "k" +
                               escaped(bigEndian16(zmodemCrc16(data + "k")));
  for (const std::string& stream : {"*\x11" + bad.substr(1),  // XON after the pad
                                    offer("BAD.TXT", false), hexOffer}) {
    const Filtered result = filtered(stream, 5);
    EXPECT_EQ(result.out, "") << stream;
    EXPECT_EQ(result.answers, zmodemHexHeader(5));
    EXPECT_EQ(result.skipped, std::vector<std::string>{"BAD.TXT"});
  }
}

// Unlike a refused offer, none of these gets an answer: the filter drops the pad, lets the rest
// through as plain bytes and reports one skip with an empty name, since no name could be relied
// on.
TEST(ZmodemOffers, WhatCouldBeAnOfferButCannotBeReadNeverReachesRz) {
  std::string wrongCheck = offer("GOOD.TXT", true);
  wrongCheck[wrongCheck.size() - 3] ^= 1;  // a byte of its subpacket's CRC
  std::string canEscape = offer("GOOD.TXT", true);
  // Position 3 is just after the pad, ZDLE and "C", so the pair lands inside the header.
  canEscape.insert(3, std::string(1, ZDLE) + "\x18");  // ZDLE CAN, which rz would skip
  for (const std::string& stream : {wrongCheck, offer("GOOD" + std::string(3000, 'x'), true), canEscape,
                                    std::string("*") + ZDLE + "C\x04" + std::string(3000, 'y'),
                                    std::string("*") + ZDLE + "D" + std::string(20, '\0')}) {
    const Filtered result = filtered(stream, 512);
    EXPECT_EQ(result.out, stream.substr(1));  // without its pad, rz sees no header
    EXPECT_EQ(result.answers, "");
    EXPECT_EQ(result.skipped, std::vector<std::string>{""});
  }
}

// A binary header (CRC-16) of the type and position, and a data subpacket ending in `end`.
std::string binaryHeader(unsigned char type, unsigned position) {
  const std::string header = std::string(1, static_cast<char>(type)) + littleEndian(position, 4);
  return std::string("*") + ZDLE + "A" + escaped(header + bigEndian16(zmodemCrc16(header)));
}
std::string subpacket(const std::string& data, char end) {
  return escaped(data) + ZDLE + end + escaped(bigEndian16(zmodemCrc16(data + end)));
}

TEST(ZmodemData, ProgressIsFileDataPastTheHighestOffsetAtEverySplit) {
  const std::string bytes = std::string("\x18\x11\x13\x91\x93\x10 plain *\x98" "A data", 20) + std::string(100, 'x');
  const struct {
    std::string stream;
    long long forward, highest;
  } cases[] = {
      // a file: its offer (one step), then two subpackets of data
      {offer("A.TXT", false) + binaryHeader(10, 0) + subpacket(bytes, 'i') + subpacket(bytes, 'k'), 1 + 240, 240},
      // sent back to the start again and again: no more than once
      {binaryHeader(10, 0) + subpacket(bytes, 'k') + binaryHeader(10, 0) + subpacket(bytes, 'k') + binaryHeader(10, 60) +
           subpacket(bytes, 'k'),
       180, 180},
      // a resumed file starts at its offset; the next file starts again at 0
      {binaryHeader(10, 1000) + subpacket(bytes, 'k') + offer("B.TXT", false) + binaryHeader(10, 0) + subpacket("abc", 'k'),
       120 + 1 + 3, 3},
      // a header with a wrong check, and headers between frames, move nothing
      {binaryHeader(10, 0).substr(0, 5) + "\x01" + subpacket(bytes, 'k') + binaryHeader(3, 0), 0, 0},
  };
  for (const auto& c : cases) {
    for (const size_t step : {1u, 2u, 7u, 4096u}) {
      FileDataTracker tracker;
      for (size_t at = 0; at < c.stream.size(); at += step) trackFileData(tracker, std::string_view(c.stream).substr(at, step));
      EXPECT_EQ(tracker.forward, c.forward) << step;
      EXPECT_EQ(tracker.highest, c.highest) << step;
    }
  }
}

TEST(ZmodemOffers, OffersWithTheHighBitAreJudgedAndDataThatLooksLikeThemPasses) {
  std::string highBit = offer("BAD.TXT", false);
  highBit[0] = static_cast<char>(0xAA), highBit[1] = static_cast<char>(0x98), highBit[2] = static_cast<char>('A' | 0x80);
  const Filtered judged = filtered(highBit, 3);
  EXPECT_EQ(judged.out, "");
  EXPECT_EQ(judged.skipped, std::vector<std::string>{"BAD.TXT"});
  // Inside a data subpacket lrzsz sends 0x98 bare: what looks like a header there is data.
  const std::string data = binaryHeader(10, 0) + subpacket(std::string("*\x98" "A\x04\x00\x00\x00\x00 more", 12), 'k');
  const Filtered passed = filtered(data, 5);
  EXPECT_EQ(passed.out, data);
  EXPECT_EQ(passed.skipped, std::vector<std::string>{});
}

TEST(ZmodemOffers, TheSkipHeaderIsTheOneRzSends) {
  // The literal is split before "B" because B is a hex digit and would be read as part of \x18.
  EXPECT_EQ(zmodemHexHeader(5), "**\x18" "B0500000000" "2357\r\x8a\x11");  // CRC-16/XMODEM of 05 00 00 00 00
  EXPECT_EQ(zmodemCrc16("123456789"), 0x31C3u);
  EXPECT_EQ(~zmodemCrc32("123456789"), 0xCBF43926u);
}

TEST(Downloads, OnlyWhatWasAskedForUnderAPlainName) {
  // In order: the masks asked for, the protected names, the host directory and its DOS name for
  // messages. UP.LST matches no mask here, yet its refusal names the protection, so that check
  // comes before "not asked for".
  const DownloadRules rules{{"*.TXT", "TOOL.ZIP"}, {"UP.LST", "PELKO.CFG"}, "/d", "C:\\D\\"};
  const struct {
    const char* name;
    std::string refusal;
  } cases[] = {
      {"NOTES.TXT", ""},
      {"notes.txt", ""},
      {"TOOL.ZIP", ""},
      {"longer-name-of-a-file.txt", ""},  // as DOS shortens it: LONGER-N.TXT
      {"TOOL2.ZIP", "not asked for"},
      {"UP.LST", "it would land on C:\\D\\UP.LST, which no board may send"},
      {"up.lst", "it would land on C:\\D\\UP.LST, which no board may send"},
      {"../../etc/x.TXT", "not a plain file name"},
      {"/etc/x.TXT", "not a plain file name"},
      {".hidden.TXT", "a hidden name"},
      {"", "not a plain file name"},
  };
  for (const auto& c : cases) EXPECT_EQ(offerRefusal(rules, c.name), c.refusal) << c.name;
  // ESC, the line feed and DEL each become "_"; the printable "[2J" stays.
  EXPECT_EQ(storedName("A\x1b[2J\nB.TXT\x7f"), "A_[2J_B.TXT_");
}

TEST_F(PelkoTest, AFileThatIsThereAlreadyIsKeptAndTheNewOneTakesAFreeName) {
  std::filesystem::create_directories("FILES");
  writeFile("FILES/GOOD.TXT", "mine");
  writeFile("FILES/GOOD~1.TXT", "mine too");
  writeFile("FILES/LONGNAME.TXT", "mine");
  const std::string work = resumeDirectory(directory + "/FILES", "1-503", "*.TXT *.LST", anyName);
  ASSERT_FALSE(work.empty());
  for (const char* name : {"GOOD.TXT", "LONGNAME.TXT", "UP.LST", "OTHER.BIN", "A\x1b" "B.TXT"}) {
    writeFile(work.substr(directory.size() + 1) + "/" + name, std::string("new ") + name);
  }
  const DownloadRules rules{{"*.TXT", "*.LST"}, {"UP.LST"}, directory + "/FILES", "C:\\FILES\\"};
  EXPECT_EQ(resumeDirectory(directory + "/FILES", "1-503", "*.TXT *.LST", anyName), work);  // the same request: the same parts
  std::vector<std::string> received;
  testing::internal::CaptureStdout();
  EXPECT_EQ(settleReceived(rules, work, true, {}, received), 0);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fileBytes("FILES/GOOD.TXT"), "mine");
  EXPECT_EQ(fileBytes("FILES/GOOD~1.TXT"), "mine too");
  EXPECT_EQ(fileBytes("FILES/GOOD~2.TXT"), "new GOOD.TXT");
  EXPECT_EQ(fileBytes("FILES/LONGNA~1.TXT"), "new LONGNAME.TXT");
  EXPECT_EQ(fileBytes("FILES/A_B.TXT"), "new A\x1b" "B.TXT");
  EXPECT_FALSE(std::filesystem::exists("FILES/UP.LST"));
  EXPECT_FALSE(std::filesystem::exists("FILES/OTHER.BIN"));
  EXPECT_FALSE(std::filesystem::exists(work));
  EXPECT_NE(said.find("saved as C:\\FILES\\GOOD~2.TXT (C:\\FILES\\GOOD.TXT is there already and was kept)"), std::string::npos) << said;
  EXPECT_NE(said.find("Refused UP.LST: it would land on C:\\FILES\\UP.LST, which no board may send."), std::string::npos) << said;
  EXPECT_NE(said.find("Refused OTHER.BIN: not asked for."), std::string::npos) << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos);
}

TEST_F(PelkoTest, PartsAreKeptForTheSameRequestOnly) {
  const std::string parts = resumeDirectory(directory, "1-503 x/y", "A.ZIP", anyName);
  EXPECT_EQ(parts, directory + "/.pelko-resume-1-503_x_y");
  writeFile(".pelko-resume-1-503_x_y/A.ZIP", "half");
  forgetOtherParts(directory, "1-503 x/y", "A.ZIP");
  EXPECT_EQ(fileBytes(".pelko-resume-1-503_x_y/A.ZIP"), "half");
  EXPECT_EQ(resumeDirectory(directory, "1-503 x/y", "B.ZIP", anyName), parts);  // another request starts afresh
  EXPECT_FALSE(std::filesystem::exists(parts + "/A.ZIP"));
  forgetOtherParts(directory, "1-503 x/y", "");  // a call with no downloads
  EXPECT_FALSE(std::filesystem::exists(parts));
}

TEST_F(PelkoTest, PartsAreResumedOnlyFromAFlatDirectoryOfWantedFiles) {
  const auto wanted = [](const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".TXT"; };
  const std::string parts = resumeDirectory(directory, "1-503", "*.TXT", wanted);
  writeFile(".pelko-resume-1-503/A.TXT", "half");
  EXPECT_EQ(resumeDirectory(directory, "1-503", "*.TXT", wanted), parts);
  EXPECT_EQ(fileBytes(".pelko-resume-1-503/A.TXT"), "half");
  const std::function<void()> plants[] = {
      [this] { writeFile(".pelko-resume-1-503/NOTASKED.EXE", "x"); },
      [this] { std::filesystem::create_directories(".pelko-resume-1-503/sub/deeper/more"); writeFile(".pelko-resume-1-503/sub/deeper/X.TXT", "x"); },
      [] { std::filesystem::create_symlink("/etc", ".pelko-resume-1-503/LINK.TXT"); },
      [this] { writeFile(".pelko-resume-1-503/.hidden.TXT", "x"); },
  };
  for (const auto& plant : plants) {
    plant();
    EXPECT_EQ(resumeDirectory(directory, "1-503", "*.TXT", wanted), parts);  // made afresh, the tree gone whole
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(parts)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{".request"});
  }
}

TEST_F(PelkoTest, NothingReceivedCanBeRun) {
  std::filesystem::create_directories("IN");
  writeFile("IN/pelko", "#!/bin/sh\n");
  chmod("IN/pelko", 06755);
  removeExecution(directory + "/IN");
  struct stat info;
  ASSERT_EQ(stat("IN/pelko", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(PelkoTest, ProtectedNamesAreThoseInTheDownloadDirectoryItself) {
  std::filesystem::create_directories("PELKO/FILES");
  EXPECT_EQ(namesInDirectory(directory + "/PELKO", {"C:\\PELKO\\UP.LST", "C:\\PELKO\\FILES\\X.TXT", "C:\\PELKO.PWD", "PELKO.CFG"}),
            std::vector<std::string>{"UP.LST"});
  EXPECT_EQ(namesInDirectory(directory, {"C:\\PELKO\\UP.LST", "C:\\PELKO.PWD", "PELKO.CFG"}),
            (std::vector<std::string>{"PELKO.PWD", "PELKO.CFG"}));
}

TEST_F(PelkoTest, StaleWorkOfAPelkoThatIsGoneIsRemovedAndNothingElse) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Without the wait the child would stay a zombie and its process number would still exist.
  waitpid(gone, nullptr, 0);
  const std::string dead = ".pelko-" + std::to_string(gone) + "-abc123";
  // Process 1 and the test itself are both running, so their directories must stay.
  const std::string running = ".pelko-1-abc123", mine = ".pelko-" + std::to_string(getpid()) + "-abc123";
  for (const std::string& name : {dead, running, mine, std::string(".pelko-Xy12zz")}) {
    std::filesystem::create_directories(name);
    writeFile(name + "/PART.ZIP", "part");
  }
  writeFile("LIST.TXT.pelko-part", "old part");
  writeFile("KEEP.TXT", "kept");
  writeFile(".pelko-notes", "not ours");
  // The link bears a dead process's name: it must go, while the file it points to stays.
  ASSERT_EQ(symlink("KEEP.TXT", (".pelko-" + std::to_string(gone) + "-link99").c_str()), 0);
  removeStaleWork(directory);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) left.push_back(entry.path().filename());
  // Directory order is unspecified. "-" sorts before the digits, so process 1 comes ahead of any
  // longer number that starts with 1.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".pelko-1-abc123", mine, ".pelko-notes", "KEEP.TXT"}));
  EXPECT_EQ(fileBytes("KEEP.TXT"), "kept");
}

TEST_F(PelkoTest, AWholeFileReplacesNeitherThroughALinkNorWithASecretMode) {
  writeFile("VICTIM", "not yours");
  ASSERT_EQ(symlink("VICTIM", "LIST.TXT"), 0);
  // With this mask a new file of mode 0666 gets 0640, the mode expected below.
  const mode_t previous = umask(027);
  EXPECT_TRUE(replaceWholeFile(directory + "/LIST.TXT", "the list"));
  umask(previous);
  EXPECT_EQ(fileBytes("VICTIM"), "not yours");
  EXPECT_EQ(fileBytes("LIST.TXT"), "the list");
  struct stat info;
  // lstat does not follow links, so a LIST.TXT that was still a link would show here.
  ASSERT_EQ(lstat("LIST.TXT", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Two entries, VICTIM and LIST.TXT: no temporary file is left over.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()), 2);
}
