// The program fixture: temporary directory, fresh state, headless runs.
#include "support/program_test.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "boards/config_file.h"
#include "platform/dos/dos_paths.h"
#include "runs/attempts.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "support/headless.h"
#include "toolkit/help_context.h"

// Gives each test its own current directory and TMPDIR with the program's state reset, and puts
// the surroundings back afterwards. SetUp notes the old directory and TMPDIR before it changes
// them, because TearDown restores from those notes. Between the two, tests write files, patch the
// configuration and run the program, whose end arrives as an exception that runKestrin turns into
// a number. The free functions add checks as another user, a file replaced in mid-run and a count
// of open descriptors.
void ProgramTest::SetUp() {
  freshToolkit();
  char cwd[PATH_MAX];
  previousDirectory = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
  char pattern[] = "/tmp/kestrin-test-XXXXXX";
  directory = mkdtemp(pattern);
  // A TMPDIR of the test's own: what the program leaves there (a shell's lesson) is this test's.
  const char* tmp = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer. An unset TMPDIR is noted as "", and
  // TearDown then unsets it again.
  previousTemporaries = tmp != nullptr ? tmp : "";
  char temporaries[] = "/tmp/kestrin-tmp-XXXXXX";
  temporaryDirectory = mkdtemp(temporaries);
  setenv("TMPDIR", temporaryDirectory.c_str(), 1);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  resetProgram();
}

void ProgramTest::TearDown() {
  // The board file is closed and the directory left before the tree is removed.
  closeBoardFile();
  (void)!chdir(previousDirectory.c_str());
  std::error_code ignored;
  // A test may have taken rights away from the directory, and without them its files could not be
  // deleted. Errors are ignored so that cleaning up does not throw.
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(directory, ignored);
  std::filesystem::remove_all(temporaryDirectory, ignored);
  if (previousTemporaries.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", previousTemporaries.c_str(), 1);
  }
}

std::string ProgramTest::fileBytes(const std::string& name) const {
  std::ifstream in(directory + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ProgramTest::writeBytes(const std::string& name, const std::string& bytes) const {
  std::ofstream out(directory + "/" + name, std::ios::binary);
  out << bytes;
}

void ProgramTest::script(const char* name, const char* body) const {
  writeBytes(name, body);
  chmod((directory + "/" + name).c_str(), 0755);
}

// Overwrites in place, so the record keeps its length while text and NUL fit: "mark" at 61
// replaces bytes 61 to 65. The file must exist first; with an empty one, an offset above 0 makes
// replace throw.
void ProgramTest::configure(int offset, const std::string& text) const {
  std::string bytes = fileBytes("KESTRIN.CFG");
  bytes.replace(static_cast<size_t>(offset), text.size() + 1, text + '\0');
  writeBytes("KESTRIN.CFG", bytes);
}

// Other exceptions pass through to the test. When the keys run out, the program is left in the
// middle of its wait, with its windows still open.
int ProgramTest::runKestrin() {
  try {
    runProgram();
  } catch (const ProgramEnded& ended) {
    return ended.status;
  } catch (const HeadlessKeysExhausted&) {
  }
  return -1;
}

std::string defaultConfigBytes() {
  // Starting from zeros gives each text its NUL and leaves the unused bytes of its field zero.
  std::string bytes(147, '\0');
  bytes.replace(0, 4, "List");
  for (size_t at : {9, 18, 27, 36, 61, 86}) bytes.replace(at, 5, "Empty");
  bytes.replace(111, 9, "C:\\PELKO\\");
  return bytes;
}

void ProgramTest::writeDefaultConfig() const { writeBytes("KESTRIN.CFG", defaultConfigBytes()); }

void ProgramTest::showMainScreen() {
  backgroundWindow = openWindow(0, 0, 24, 79, 3, 0x71, 0x1F);
  createMissingBoardFile();
  buildBoardList();
}

void asUserWhoCannotWrite(const std::function<void()>& check) {
  if (geteuid() != 0) {
    check();
    return;
  }
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // mkdtemp makes the directory for its owner alone; the child could not enter it after changing
  // user.
  chmod(cwd, 0755);
  // Text still in the buffer would otherwise be copied by fork and printed twice.
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    if (dropped) check();
    std::fflush(stdout);
    // The child's test results stay in its own memory, so the exit status carries them to the
    // parent. _exit keeps the child from running the exit handlers it shares with the parent.
    _exit(dropped && !testing::Test::HasFailure() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check as another user failed";
}

namespace {
// Kept at file level because the frame hook is a plain function pointer and cannot carry data.
struct Replacement {
  std::string path, bytes, text;
  int row = 0, left = 0;
  bool done = false;
} replacement;

void replaceWhenShown(const ScreenCells&, const CursorState&) {
  // Counts bytes as columns, so the text must be ASCII: 4 characters from column 2 end at column
  // 5.
  const int right = replacement.left + static_cast<int>(replacement.text.size()) - 1;
  if (replacement.done || screenText(replacement.row, replacement.left, right) != replacement.text) return;
  const std::string beside = replacement.path + ".new";
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before the rename. A descriptor already open on path keeps the old file.
  std::ofstream(beside, std::ios::binary) << replacement.bytes;
  std::rename(beside.c_str(), replacement.path.c_str());
  replacement.done = true;
}
}  // namespace

void replaceFileOnceShown(const std::string& path, const std::string& bytes, int row, int left, const std::string& text) {
  replacement = Replacement{path, bytes, text, row, left, false};
  setHeadlessFrameHook(replaceWhenShown);
}

bool fileReplaced() { return replacement.done; }

// Compares the link targets as text, so path must be absolute and free of symbolic links. If /proc
// cannot be opened the count is 0.
int openDescriptorsOf(const std::string& path) {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* entry = fds != nullptr ? readdir(fds) : nullptr) {
    char target[PATH_MAX];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    // readlink writes no NUL; the length n marks the end of the target.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) ++count;
  }
  if (fds != nullptr) closedir(fds);
  return count;
}
