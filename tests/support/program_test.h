// A fixture for tests of the program itself: a fresh temporary directory as the current one,
// the program's state as at its start, and ways to run it on the headless console.
#pragma once
#include <functional>
#include <string>

#include "support/screen_text.h"

struct ProgramTest : testing::Test {
  std::string directory;
  std::string previousDirectory;
  std::string temporaryDirectory;  // the test's TMPDIR
  std::string previousTemporaries;
  void SetUp() override;
  void TearDown() override;

  // The bytes of a file in the test directory ("" when it is missing).
  std::string fileBytes(const std::string& name) const;
  void writeBytes(const std::string& name, const std::string& bytes) const;
  // An executable shell script in the test directory.
  void script(const char* name, const char* body) const;
  // Puts a text with its NUL into KESTRIN.CFG at a byte offset.
  void configure(int offset, const std::string& text) const;
  // Runs the whole program until it ends (its exit status) or the keys run out (-1).
  int runKestrin();
  // The main screen without the main menu: background, missing files created, board list.
  void showMainScreen();
  // A KESTRIN.CFG with the default record, so that a start does not open the form.
  void writeDefaultConfig() const;
};

// Runs a check as a user who cannot write a file of mode 0444: this one, unless it is root,
// which writes anyway; then in a child process as nobody, in the test directory made readable
// to all. What fails there fails the test.
void asUserWhoCannotWrite(const std::function<void()>& check);

// Another program replaces the file at path with bytes (written beside it, then moved over it,
// as mv does) at the first frame that shows text at row from column left; until the frame hook
// is set again. fileReplaced() tells whether it has.
void replaceFileOnceShown(const std::string& path, const std::string& bytes, int row, int left, const std::string& text);
bool fileReplaced();

// The number of open descriptors of this process that refer to the named file.
int openDescriptorsOf(const std::string& path);

// The default configuration record as it is stored, 147 bytes.
std::string defaultConfigBytes();
