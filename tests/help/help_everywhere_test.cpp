// F1 wherever the program reads a key shows the help text of what is under the cursor, from
// the real help file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/terminal/key_codes.h"
#include "support/headless.h"
#include "support/program_test.h"

namespace {
struct HelpEverywhere : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
    std::filesystem::copy_file(KESTRIN_HELP_FILE, directory + "/KESTRIN.HLP");
    std::filesystem::create_directories(directory + "/PELKO");
    writeBytes("PELKO/NEW.TXT", "x");
  }
};

struct Place {
  const char* keys;  // typed before F1
  const char* heading;
};

// Types a script of keys: characters, and ESC [ B / ESC [ C for Down and Right, ESC alone for Esc.
void typeKeys(const char* keys) {
  for (const char* k = keys; *k != 0; ++k) {
    if (k[0] == '\x1b' && k[1] == '[') {
      headlessKeys({k[2] == 'B' ? keyDown : keyRight});
      k += 2;
    } else if (k[0] == '\x1b') {
      headlessKeys({keyEsc});
    } else {
      headlessKeys({keyForCharacter(static_cast<unsigned char>(*k))});
    }
  }
}

TEST_F(HelpEverywhere, AfterATagBrowseEveryPlaceStillShowsItsOwnText) {
  // One session each: a browse in tag mode first, then the place (help closed with Esc between).
  const Place places[] = {
      {"g", "BOARD PICKER"},
      {"p", "BOARD PICKER"},
      {"cb", "BOARD PICKER"},
      {"r", "BOARD PICKER"},
      {"g\x1bp", "BOARD PICKER"},
      {"", "TAG U/L"},  // the bar comes back on Tag U/L
      {"\x1b[B", "PELKO FILES"},
      {"ct", "LIST UTILITY"},
      {"p\r", "FILE REQUEST"},
  };
  for (const Place& place : places) {
    TearDown();
    SetUp();
    typeKeys("tt\r\x1b");  // Tag U/L, Tag Files, the mask, Esc in the picker: the main menu
    typeKeys(place.keys);
    headlessKeys({keyF1});
    EXPECT_EQ(runKestrin(), -1) << place.keys;
    const std::string heading = place.heading;
    EXPECT_EQ(screenText(4, 9, 70).substr(0, heading.size()), heading) << "keys: " << place.keys;
  }
}

TEST_F(HelpEverywhere, EachMenuFieldAndPickerShowsItsOwnText) {
  const Place places[] = {
      {"", "VIEW FILE LIST"},
      {"\x1b[B", "GET NEW LIST"},
      {"c", "BBS ENTRIES"},
      {"c\x1b[C", "CONFIGURATION"},
      {"c\x1b[C\x1b[C", "PELKO CONFIGURATION"},
      {"ct", "LIST UTILITY"},
      {"ct\t", "LIST DIRECTORY"},
      {"ct\t\t", "USER COMMANDS (F2, F3, F4)"},
      {"ct\t\t\t", "KEY DESCRIPTIONS"},
      {"cb", "BOARD PICKER"},
      {"cb\r", "BOARD NAME"},
      {"cb\r\t", "BOARD NUMBER"},
      {"g\r", "NUMBER OF ATTEMPTS"},
      {"g\r\r", "QUIT KESTRIN AFTER THIS?"},
      {"p\r", "FILE REQUEST"},
      {"r\r", "RETRY REQUEST"},
      {"v", "FILE MASK"},
      {"v\r", "FILE LIST PICKER"},
      {"t", "TAG FILES"},
      {"t\x1b[C", "VIEW TAGS"},
      {"tt\r", "TAG FILES"},
      {"m", "CREDITS"},
      {"m\x1b[C\x1b[C", "KESTRIN DOCS"},
  };
  for (const Place& place : places) {
    TearDown();
    SetUp();
    typeKeys(place.keys);
    headlessPause(100);  // after the question drops the keys typed before it
    headlessKeys({keyF1});
    EXPECT_EQ(runKestrin(), -1) << place.keys;
    const std::string heading = place.heading;
    EXPECT_EQ(screenText(4, 9, 70).substr(0, heading.size()), heading) << "keys: " << place.keys;
  }
}
}  // namespace
