// Attempts window, attempt loop and shutdown countdown.
#include "runs/attempts.h"

#include <string>

#include "platform/platform.h"
#include "runs/command_runner.h"
#include "runs/pelko_exit_codes.h"
#include "toolkit/error_box.h"
#include "toolkit/cleared_screen.h"
#include "toolkit/form.h"
#include "toolkit/help_context.h"
#include "toolkit/help_topics.h"
#include "toolkit/operation.h"
#include "toolkit/palette.h"
#include "toolkit/text_length.h"
#include "toolkit/window_open.h"

unsigned attemptCount = 0;
int quitAfterRun = 0;

namespace {
constexpr size_t workCopySize = 159;
constexpr int abortWaitTicks = 36;

[[noreturn]] void cancelAttempts() {
  closeWindow();
  cancelOperation();
}

unsigned leadingNumber(const char* text) {
  while (*text == ' ') ++text;
  unsigned n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + static_cast<unsigned>(*text - '0');
  return n;
}

// Shows why the downloader was not run, and waits for a key.
void refuseRun(std::string_view why) {
  writeStandardOutput(why);
  flushKeyboard();
  readConsoleKey();
}
}  // namespace

void cancelOperation() {
  quitAfterRun = 0;
  returnToMainMenu();
}

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
  const std::string_view work = commandLine.substr(0, workCopySize);
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 1; i < work.size(); ++i) {
    if (work[i] != ' ') continue;
    words.emplace_back(work.substr(start, i - start));
    start = i + 1;
  }
  words.emplace_back(work.substr(std::min(start, work.size())));
  return words;
}

void askAttempts() {
  std::string count = "1";
  padRight(count, 3);
  char field[4];
  copyToField(field, sizeof field, count);
  endUnlessOpened(openWindow(9, 26, 13, 55, singleLine, questionWindow, questionWindow));
  addShadow();
  setWindowTitle("Number of attempts(1-999)?", titleCentred, questionWindow);
  beginForm(hiddenField, hiddenFieldEditing);
  defineField(1, 11, field, "< 1234567890>< 1234567890>< 1234567890>", 9, KeepText, nullptr, helpNumberOfAttempts);
  readForm();
  if (toolkitStatus != statusOk) cancelAttempts();
  attemptCount = leadingNumber(field);
  clearWindow();
  setWindowTitle("", titleCentred, questionWindow);
  setHelpCategory(helpQuitAfterTheRun);
  windowWrite("\n Quit Kestrin after this? \x1b" "A\x6E" "Y\b");
  flushKeyboard();
  if (readOneAnswer("YN", 'Y') == 'Y') quitAfterRun = 1;
  if (toolkitStatus != statusOk) cancelAttempts();
  closeWindow();
}

namespace {
// The series on the cleared screen: a run after a run until one succeeds, a key stops it or
// the attempts run out. The key that stopped it, 0 when it could not run at all, -1 otherwise;
// result is the last run's exit code.
int runSeries(const std::vector<std::string>& arguments, int& result) {
  if (arguments.size() > maximumWords) {
    refuseRun("The command line splits into more than 29 words; Pelko was not started.\n"
              "Shorten the request (Retry Pelko edits it).  Hit any key to return.\n");
    return 0;  // as if the user had stopped the series: no shutdown after it
  }
  const unsigned total = attemptCount;
  int attempt = 0, key = -1;
  noteDownloadsBegin();  // from now on a new program in the current directory may be a board's
  do {
    writeStandardOutput("Attempt: " + std::to_string(++attempt) + " ");
    writeStandardOutput("of " + std::to_string(total) + " \n");
    result = runProgram(arguments);
    if (result < 0) {  // not found, or not a program that can run: a failed series
      refuseRun("Bad command or file name\nHit any key to return.\n");
      return 0;
    }
    clearScreen();
    key = -1;
    --attemptCount;
    if (attemptCount >= 1 && result >= 1) {
      writeStandardOutput("Hit Space to Abort.\n");
      key = waitForKey(abortWaitTicks);
      if (key == -1) writeStandardOutput("Too Late Now.\n");
    }
  } while (attemptCount >= 1 && key == -1 && result >= 1);
  return key;
}
}  // namespace

void runAttempts(std::string_view commandLine) {
  if (attemptCount == 0) attemptCount = 1;
  const std::vector<std::string> arguments = splitCommandLine(commandLine);
  int key = -1, result = 0;
  runOutside([&] {
    setIdleAction(nullptr);
    key = runSeries(arguments, result);
  });
  if (key != -1) {
    quitAfterRun = 0;
  } else if (result != 0 && quitAfterRun == 0) {
    // Every attempt failed, and no shutdown follows to say so: the box, so that a failure
    // does not look like a success.
    // Every operation shows it at the same point: its own windows closed, over the main menu.
    const std::string ended = result > 256 ? "Pelko failed" : "Pelko failed: exit code " + std::to_string(result);
    closeOperationWindows();
    showErrorBox(ended, pelkoExitMeaning(result), "See PELKO.LOG for what happened.");
  }
}

void shutdownCountdown() {
  goOnUnlessOpened(openWindow(11, 24, 13, 57, doubleTopAndBottom, dialogFrame, windowText));
  addShadow();
  setWindowTitle("[Hit Any key to abort shutdown]", titleCentred, dialogTitle);
  for (int i = 0; i < 10; ++i) {
    windowPrint(0, 1 + 3 * i, ".." + std::to_string(i), countdownText);
    if (waitForKey(18) != -1) cancelOperation();
  }
  terminateProgram();
}

void resetAttempts() {
  attemptCount = 0;
  quitAfterRun = 0;
}
