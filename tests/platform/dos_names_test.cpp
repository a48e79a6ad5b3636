// The DOS view of host directories: 8.3 names and aliases, resolution, drives and searches.
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_search.h"
#include "support/program_test.h"

namespace {
using DosFileSystem = ProgramTest;

std::map<std::string, std::string> dosNames(const std::string& directory) {
  std::vector<DosEntry> entries;
  listHostDirectory(directory, true, entries);
  std::map<std::string, std::string> names;
  for (const DosEntry& e : entries) names[e.hostName] = e.dosName;
  return names;
}

TEST(EightDotThree, ValidNames) {
  for (const char* name : {"A", "KESTRIN.DAT", "UP.LST", "12345678.123", "A-B_C.$$$", "~X.~"}) EXPECT_TRUE(isValid83(name)) << name;
  for (const char* name : {"", "123456789", "A.1234", "A.B.C", "A B", "A.", ".X", "a\xe9.txt", "A+B"}) EXPECT_FALSE(isValid83(name)) << name;
}

// A key stands for a name: the key worked out for an alias is the key of its text, and two
// names have one key only where they are one name.
TEST(EightDotThree, AKeyIsTheNameItStandsFor) {
  for (const char* host : {"Long File Name.text", "x", ".hidden", "caf\xc3\xa9.t~t", "a.b.c.JPEG", "IMG_20260101_0000001.jpg"}) {
    const AliasSeed seed = aliasSeed(host);
    for (unsigned width = shortestHash; width <= widestHash; ++width) {
      for (const unsigned long long bump : {0ull, 1ull, 77777ull}) {
        EXPECT_EQ(aliasKey(seed, width, bump), dosNameKey(aliasText(seed, width, bump))) << host << " " << width;
      }
    }
  }
  std::set<uint64_t> keys;
  for (const char* name : {"A", "A.A", "AA", "A.AA", "AAAAAAAA.AAA", "~", "~.~", "A~B", "0", "_", "ZZZZZZZZ.ZZZ"}) {
    EXPECT_TRUE(keys.insert(dosNameKey(name)).second) << name;
  }
}

TEST_F(DosFileSystem, AliasesAreStableShortAndUnique) {
  for (const char* name : {"kestrin.dat", "Long File Name.text", "longfile-one.txt", "longfile-two.txt",
                           "caf\xc3\xa9.txt", "README", "readme", ".hidden"}) {
    writeBytes(name, "x");
  }
  auto names = dosNames(directory);
  EXPECT_EQ(names["kestrin.dat"], "KESTRIN.DAT");
  EXPECT_EQ(names["Long File Name.text"], "LONG~LD3.TEX");
  EXPECT_EQ(names["longfile-one.txt"], "LONG~RO2.TXT");
  EXPECT_EQ(names["longfile-two.txt"], "LONG~4IK.TXT");
  EXPECT_EQ(names["caf\xc3\xa9.txt"], "CAF_~VF3.TXT");
  EXPECT_EQ(names["README"], "READ~JZB");  // case twins both get aliases
  EXPECT_EQ(names["readme"], "READ~O13");
  EXPECT_EQ(names[".hidden"], "HIDD~879");
  // New names beside them, sorted before or after, similar or not, change no alias.
  for (const char* name : {"zebra-stripes.txt", "longfile-zz.txt", "longfile-aa.txt", "LONG.TXT"}) writeBytes(name, "x");
  auto again = dosNames(directory);
  for (const auto& [host, dos] : names) EXPECT_EQ(again[host], dos) << host;
  EXPECT_EQ(again["longfile-zz.txt"], "LONG~F1M.TXT");
}

TEST_F(DosFileSystem, EveryNameAnEntryWasShownAsNamesItWhileItExists) {
  writeBytes("README.TXT", "upper");
  writeBytes("readme.txt", "lower");
  const std::string twinAlias = dosNames(directory)["readme.txt"];
  EXPECT_EQ(resolveExisting("C:\\" + twinAlias), directory + "/readme.txt");
  std::filesystem::remove(directory + "/README.TXT");
  EXPECT_EQ(dosNames(directory)["readme.txt"], "README.TXT");  // no twin now: its own name
  EXPECT_EQ(resolveExisting("C:\\README.TXT"), directory + "/readme.txt");
  EXPECT_EQ(resolveExisting("C:\\" + twinAlias), directory + "/readme.txt");  // and still its alias
  std::filesystem::remove(directory + "/readme.txt");
  EXPECT_EQ(resolveExisting("C:\\" + twinAlias), "");
}

TEST_F(DosFileSystem, AliasDoesNotTakeARealName) {
  writeBytes("LONG~RO2.TXT", "real");
  writeBytes("longfile-one.txt", "x");
  auto names = dosNames(directory);
  EXPECT_EQ(names["LONG~RO2.TXT"], "LONG~RO2.TXT");
  EXPECT_EQ(names["longfile-one.txt"], "LON~PI42.TXT");  // the tie takes the wider hash
  EXPECT_EQ(resolveExisting("C:\\LON~PI42.TXT"), directory + "/longfile-one.txt");
}

// A phone's camera folder: more names share their first four characters and their extension
// than three hash digits can tell apart. Every one gets an alias of its own, found again.
TEST_F(DosFileSystem, FiftyThousandNamesSharingAStemEachGetAnAlias) {
  constexpr int count = 50000;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_20260101_%06d.jpg", i);
    std::FILE* file = std::fopen((directory + "/" + name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  std::vector<DosEntry> entries;
  ASSERT_TRUE(listHostDirectory(directory, false, entries));
  std::set<std::string> aliases;
  size_t wider = 0;
  for (const DosEntry& e : entries) {
    if (e.hostName == "." || e.hostName == "..") continue;
    EXPECT_TRUE(isValid83(e.dosName)) << e.dosName;
    aliases.insert(e.dosName);
    wider += e.dosName.rfind("IMG_~", 0) != 0;
  }
  EXPECT_EQ(aliases.size(), static_cast<size_t>(count));
  EXPECT_GT(wider, 0u);  // the three digits were not enough
  for (const int i : {0, 31337, count - 1}) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_20260101_%06d.jpg", i);
    EXPECT_EQ(resolveExisting("C:\\" + dosNameOf(directory, name)), directory + "/" + name);
  }
}

// The rule every alias has followed, name by name: a name shows as itself where it can and has
// no case twin; the others, in byte order, take the first alias from three digits up that no
// name before them has.
std::map<std::string, std::string> namesOneByOne(const std::vector<std::string>& hostNames) {
  std::map<std::string, int> uppers;
  for (const std::string& name : hostNames) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (isValid83(upper)) ++uppers[upper];
  }
  std::set<std::string> taken;
  std::map<std::string, std::string> names;
  std::vector<std::string> aliased;
  for (const std::string& name : hostNames) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (isValid83(upper) && uppers[upper] == 1) taken.insert(names[name] = upper);
    else aliased.push_back(name);
  }
  std::sort(aliased.begin(), aliased.end());
  for (const std::string& name : aliased) {
    unsigned width = shortestHash;
    unsigned long long bump = 0;
    while (taken.count(hostAlias(name, width, bump)) != 0) width < widestHash ? ++width : ++bump;
    taken.insert(names[name] = hostAlias(name, width, bump));
  }
  return names;
}

// Names that tie at every width (a real file named as each alias of one name in turn, up to the
// widest, and then its next value too), case twins, and a camera's folder of 30,000 names: the
// whole directory settled at once names each entry as the rule, name by name, does.
TEST_F(DosFileSystem, TheWholeDirectorySettledAtOnceNamesEveryEntryAsNameByNameDoes) {
  std::vector<std::string> hostNames;
  for (int i = 0; i < 30000; ++i) hostNames.push_back("IMG_20260101_" + std::to_string(i) + ".jpg");
  for (const char* name : {"README", "readme", "ReadMe", "a.txt", "A.TXT", "Long File Name.text", "x"}) hostNames.push_back(name);
  for (unsigned width = shortestHash; width <= widestHash; ++width) hostNames.push_back(hostAlias("Long File Name.text", width));
  hostNames.push_back(hostAlias("Long File Name.text", widestHash, 1));
  hostNames.push_back(hostAlias("readme", shortestHash));
  for (const std::string& name : hostNames) writeBytes(name, "");
  const auto expected = namesOneByOne(hostNames);
  EXPECT_EQ(expected.at("Long File Name.text"), hostAlias("Long File Name.text", widestHash, 2));
  EXPECT_EQ(dosNames(directory), expected);
  const auto searched = [&] {
    std::vector<DosEntry> kept;
    EXPECT_TRUE(searchHostDirectory(directory, true, hostNames.size(), [](const DosEntry&) { return 1; }, [] {}, kept));
    std::map<std::string, std::string> names;
    for (const DosEntry& e : kept) names[e.hostName] = e.dosName;
    return names;
  };
  EXPECT_EQ(searched(), expected);
  for (const char* name : {"readme", "Long File Name.text", "IMG_20260101_29999.jpg"}) {
    EXPECT_EQ(dosNameOf(directory, name), expected.at(name)) << name;
    EXPECT_EQ(findHostEntry(directory, expected.at(name)), name);
  }
  // A camera's folder alone: every name begins the same, and a real file bears an alias.
  std::vector<std::string> camera;
  for (int i = 0; i < 30000; ++i) camera.push_back("IMG_20260101_" + std::to_string(i) + ".jpg");
  camera.push_back(hostAlias(camera[7]));
  std::filesystem::create_directory(directory + "/camera");
  for (const std::string& name : camera) writeBytes("camera/" + name, "");
  EXPECT_EQ(dosNames(directory + "/camera"), namesOneByOne(camera));
}

TEST_F(DosFileSystem, AttributesAndUnreachableEntries) {
  writeBytes("plain.txt", "x");
  writeBytes(".secret", "x");
  std::filesystem::create_directory(directory + "/sub");
  symlink("nowhere", (directory + "/broken").c_str());
  symlink("loop", (directory + "/loop").c_str());
  symlink("plain.txt", (directory + "/link.txt").c_str());  // a link is listed as what it names
  symlink("sub", (directory + "/linkdir").c_str());
  mkfifo((directory + "/fifo").c_str(), 0644);
  std::vector<DosEntry> entries;
  ASSERT_TRUE(listHostDirectory(directory, false, entries));
  std::map<std::string, unsigned char> attributes;
  for (const DosEntry& e : entries) attributes[e.dosName] = e.attributes;
  EXPECT_EQ(entries[0].dosName, ".");
  EXPECT_EQ(entries[1].dosName, "..");
  EXPECT_EQ(attributes["PLAIN.TXT"], attrArchive);
  EXPECT_EQ(attributes["SECR~81H"], attrArchive | attrHidden);
  EXPECT_EQ(attributes["SUB"], attrDirectory);
  EXPECT_EQ(attributes.count("BROKEN"), 0u);
  EXPECT_EQ(attributes.count("LOOP"), 0u);
  EXPECT_EQ(attributes.count("FIFO"), 0u);  // only regular files and directories, as DOS had
  EXPECT_EQ(attributes["LINK.TXT"], attrArchive);
  EXPECT_EQ(attributes["LINKDIR"], attrDirectory);
  EXPECT_EQ(entries.size(), 7u);
}

// What the user who runs Kestrin may do, as DOS's read-only attribute: a file another owns and
// others may not write is read-only for that user (the tests run as root, who may write all).
TEST_F(DosFileSystem, AFileTheUserCannotWriteIsReadOnly) {
  writeBytes("theirs.txt", "x");
  writeBytes("open.txt", "x");
  chmod((directory + "/theirs.txt").c_str(), 0644);
  chmod((directory + "/open.txt").c_str(), 0666);
  asUserWhoCannotWrite([&] {
    std::vector<DosEntry> entries;
    ASSERT_TRUE(listHostDirectory(directory, true, entries));
    std::map<std::string, unsigned char> attributes;
    for (const DosEntry& e : entries) attributes[e.dosName] = e.attributes;
    EXPECT_EQ(attributes["THEIRS.TXT"], attrArchive | attrReadOnly);
    EXPECT_EQ(attributes["OPEN.TXT"], attrArchive);
  });
}

// A file Kestrin creates gets the mode the umask gives, as any program's would.
TEST_F(DosFileSystem, ANewFileFollowsTheUmask) {
  for (const mode_t mask : {022, 027, 077}) {
    const mode_t before = umask(mask);
    const std::string name = "NEW" + std::to_string(mask) + ".DAT";
    ASSERT_TRUE(createWholeFile("C:\\" + name, "x", 1));
    umask(before);
    struct stat info{};
    ASSERT_EQ(stat((directory + "/" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << name;
  }
}

// A spelling that matches neither of two case twins exactly names the first in byte order.
TEST_F(DosFileSystem, ASpellingOfNeitherTwinNamesTheFirstInByteOrder) {
  writeBytes("AB.TXT", "upper");
  writeBytes("ab.txt", "lower");
  EXPECT_EQ(resolveExisting("C:\\Ab.Txt"), directory + "/AB.TXT");
  EXPECT_EQ(resolveExisting("C:\\ab.txt"), directory + "/ab.txt");  // the exact one when there is one
}

TEST_F(DosFileSystem, PathsResolveWithoutCaseAndThroughAliases) {
  std::filesystem::create_directories(directory + "/Pelko/My Lists");
  writeBytes("Pelko/My Lists/new.txt", "x");
  EXPECT_EQ(resolveExisting("C:\\PELKO\\MY_L~HZM\\NEW.TXT"), directory + "/Pelko/My Lists/new.txt");
  EXPECT_EQ(resolveExisting("c:\\pelko\\my lists\\New.Txt"), directory + "/Pelko/My Lists/new.txt");
  EXPECT_EQ(resolveExisting("C:\\..\\..\\PELKO"), directory + "/Pelko");  // never above the root
  EXPECT_EQ(resolveExisting("C:\\PELKO\\NONE\\NEW.TXT"), "");
  EXPECT_EQ(resolveExisting("C:\\PELKO\\MY_L~HZM\\NEW.TXT\\X"), "");  // a file is no directory
  EXPECT_EQ(resolveForCreation("C:\\PELKO\\NEW.DAT"), directory + "/Pelko/NEW.DAT");
  EXPECT_EQ(resolveForCreation("C:\\NONE\\NEW.DAT"), "");
  EXPECT_EQ(resolveExisting("Q:\\X"), "");
  EXPECT_EQ(resolveExisting("C:\\a/b"), "");
}

TEST_F(DosFileSystem, CurrentDirectoriesAreDosPathsPerDrive) {
  std::filesystem::create_directories(directory + "/d drive/sub dir");
  setenv("KESTRIN_DRIVES", (std::string("D=") + directory + "/d drive;E=/nonexistent").c_str(), 1);
  resetDriveTable();
  EXPECT_TRUE(driveExists('D'));
  EXPECT_FALSE(driveExists('E'));
  EXPECT_EQ(currentDrive(), 'C');
  EXPECT_TRUE(changeDirectory("D:\\SUB_~5TA"));
  EXPECT_EQ(currentDirectory('D'), "D:\\SUB_~5TA");
  EXPECT_EQ(currentDirectory('C'), "C:\\");
  EXPECT_TRUE(setCurrentDrive('d'));
  EXPECT_EQ(absoluteDosPath("..\\X.TXT"), "D:\\X.TXT");
  EXPECT_EQ(hostCurrentDirectory(), directory + "/d drive/sub dir");
  EXPECT_FALSE(changeDirectory("D:\\NONE"));
  EXPECT_EQ(currentDirectory('D'), "D:\\SUB_~5TA");
  unsetenv("KESTRIN_DRIVES");
}

TEST_F(DosFileSystem, DriveSettingsThatCannotBeUsedAreNamedAndSkipped) {
  std::filesystem::create_directories(directory + "/d");
  setenv("KESTRIN_DRIVES", ("C=/etc;D=" + directory + "/d;7=/tmp;E;F=/nonexistent").c_str(), 1);
  resetDriveTable();
  testing::internal::CaptureStderr();
  loadDriveTable();
  const std::string warnings = testing::internal::GetCapturedStderr();
  unsetenv("KESTRIN_DRIVES");
  EXPECT_EQ(resolveForCreation("C:\\KESTRIN.DAT"), directory + "/KESTRIN.DAT");  // C: stays here
  EXPECT_TRUE(driveExists('D'));
  for (const char* entry : {"\"C=/etc\" ignored: C: is always", "\"7=/tmp\" ignored", "\"E\" ignored", "\"F=/nonexistent\" ignored"}) {
    EXPECT_NE(warnings.find(entry), std::string::npos) << entry << " in " << warnings;
  }
  EXPECT_EQ(warnings.find("D="), std::string::npos);
}

TEST_F(DosFileSystem, SearchesFollowTheAttributeMask) {
  writeBytes("a.txt", "x");
  writeBytes("b.lst", "x");
  writeBytes(".hid.txt", "x");
  std::filesystem::create_directory(directory + "/dir.txt");
  std::vector<DosEntry> found;
  auto names = [&] {
    std::vector<std::string> n;
    for (const DosEntry& e : found) n.push_back(e.dosName);
    std::sort(n.begin(), n.end());
    return n;
  };
  ASSERT_TRUE(findFiles("C:\\*.TXT", 0, found));
  EXPECT_EQ(names(), std::vector<std::string>{"A.TXT"});
  ASSERT_TRUE(findFiles("C:\\*.TXT", attrDirectory, found));
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "DIR.TXT"}));
  ASSERT_TRUE(findFiles("C:\\*.*", attrHidden, found));
  EXPECT_EQ(names(), (std::vector<std::string>{"A.TXT", "B.LST", "HID~ITS.TXT"}));
  ASSERT_TRUE(findFiles("C:\\DIR.TXT\\*.*", attrDirectory, found));
  EXPECT_EQ(names(), (std::vector<std::string>{".", ".."}));  // every directory but a root
  EXPECT_FALSE(findFiles("C:\\NONE\\*.*", 0, found));
}

// A tie settled by a wider hash can tie again (with a real name here): the name takes the next
// width, and every name still has an alias of its own that names it.
TEST_F(DosFileSystem, ASecondTieInARowTakesTheNextWidth) {
  for (int i = 0; i < 2000; ++i) writeBytes("report-" + std::to_string(i) + ".txt", "");
  std::string widened;  // a name whose three-digit alias tied: it has four digits
  for (const auto& [host, dos] : dosNames(directory)) {
    if (dos.find('~') == 3) widened = host;
  }
  ASSERT_FALSE(widened.empty());
  const std::string fourDigits = dosNames(directory)[widened];
  writeBytes(fourDigits, "");  // a real file of that name: the four-digit alias ties again
  auto names = dosNames(directory);
  EXPECT_EQ(names[fourDigits], fourDigits);  // the real name shows as itself
  EXPECT_EQ(names[widened].find('~'), 2u) << names[widened];  // five digits, one character of the name fewer
  std::set<std::string> unique;
  for (const auto& [host, dos] : names) EXPECT_TRUE(unique.insert(dos).second) << dos;
  EXPECT_EQ(resolveExisting("C:\\" + names[widened]), directory + "/" + widened);
}

// The picker's listing names each entry as the whole directory shows it, even where that is
// known only once the last name is read: a case twin or a tie of aliases found at the end.
TEST_F(DosFileSystem, ThePickersListingNamesEntriesAsTheWholeDirectoryShowsThem) {
  std::filesystem::create_directory(directory + "/sub");
  for (const char* name : {"readme.txt", "keep.txt", "Long File Name.text"}) writeBytes(name, "x");
  const auto listed = [&] {
    std::vector<DosEntry> directories, files;
    EXPECT_TRUE(findDirectoriesAndFiles("C:\\*.*", 500, directories, files));
    std::map<std::string, std::string> names;
    for (const DosEntry& e : files) names[e.hostName] = e.dosName;
    EXPECT_EQ(directories.size(), 1u);
    return names;
  };
  EXPECT_EQ(listed()["readme.txt"], "README.TXT");
  writeBytes("README.TXT", "x");  // a case twin: both get aliases
  auto names = listed();
  EXPECT_EQ(names["readme.txt"], dosNames(directory)["readme.txt"]);
  EXPECT_NE(names["readme.txt"], "README.TXT");
  EXPECT_EQ(names["keep.txt"], "KEEP.TXT");
  EXPECT_EQ(names.size(), 4u);
  std::vector<DosEntry> directories, files;
  EXPECT_TRUE(findDirectoriesAndFiles("C:\\*.*", 1, directories, files));
  EXPECT_EQ(directories.size(), 1u);  // taken again in full on the second offer
  EXPECT_EQ(files.size(), 1u);
  std::filesystem::remove(directory + "/README.TXT");
  writeBytes(dosNames(directory)["Long File Name.text"], "x");  // a real name equal to an alias: a tie
  names = listed();
  EXPECT_EQ(names["Long File Name.text"], dosNames(directory)["Long File Name.text"]);
  EXPECT_NE(names["Long File Name.text"], "LONG~LD3.TEX");
}

// The search offers the entries once where no twin and no tie turns up, however many long
// names there are; only a twin or a tie makes it offer them again.
TEST_F(DosFileSystem, TheSearchStartsOverOnlyForATwinOrATie) {
  const struct {
    const char* kind;
    std::vector<std::string> extra;
    int startsOver;
  } cases[] = {
      {"long names only", {}, 0},
      {"long names that differ only in case", {"LONG NAME 7.TEXT"}, 0},  // aliases either way
      {"a case twin", {"twin.txt", "TWIN.TXT"}, 1},
      {"a tie", {"@alias of 3"}, 1},
  };
  int number = 0;
  for (const auto& c : cases) {
    const std::string sub = "case" + std::to_string(++number);
    std::filesystem::create_directory(directory + "/" + sub);
    for (int i = 0; i < 20; ++i) writeBytes(sub + "/long name " + std::to_string(i) + ".text", "x");
    for (std::string name : c.extra) {
      if (name == "@alias of 3") name = dosNames(directory + "/" + sub)["long name 3.text"];
      writeBytes(sub + "/" + name, "x");
    }
    int startsOver = 0;
    std::vector<DosEntry> kept;
    ASSERT_TRUE(searchHostDirectory(directory + "/" + sub, true, 100, [](const DosEntry&) { return 1; }, [&] { ++startsOver; }, kept));
    EXPECT_EQ(startsOver, c.startsOver) << c.kind;
    EXPECT_EQ(kept.size(), 20 + c.extra.size()) << c.kind;
  }
}
}  // namespace
