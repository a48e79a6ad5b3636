// The download operations with a scripted downloader whose exit codes each test chooses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "boards/board_file.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/screen_state.h"
#include "platform/windows/window.h"
#include "runs/attempts.h"
#include "shell/main_menu.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

namespace {
struct Downloads : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
    createMissingBoardFile();
    // Records each run's arguments, one per line after a line with their count, and exits
    // with the code of its run from CODES (0 when there is none).
    script("pelko",
           "#!/bin/sh\n"
           "n=$(cat RUNS 2>/dev/null || echo 0); n=$((n+1)); echo $n > RUNS\n"
           "printf '%s\\n' \"$#\" \"$@\" >> ARGS\n"
           "code=$(sed -n \"${n}p\" CODES 2>/dev/null); exit ${code:-0}\n");
  }
  void codes(const std::string& lines) { writeBytes("CODES", lines); }
  int runs() {
    std::ifstream in(directory + "/RUNS");
    int n = 0;
    in >> n;
    return n;
  }
  // The attempts field and the question: the field's keys, then the answer a moment later
  // (the question drops keys typed before it).
  void attempts(std::initializer_list<int> fieldKeys, int answer) {
    headlessKeys(fieldKeys);
    headlessKeys({keyEnter});
    headlessPause(100);
    headlessKeys({answer});
  }
  std::string record(int entry) { return fileBytes("KESTRIN.DAT").substr(static_cast<size_t>(entry - 1) * 159, 159); }
};

constexpr int keyN = 0x316E, keyY = 0x1579, keyBigY = 0x1559, keyX = 0x2D78;
int digit(char c) { return keyForCharacter(static_cast<unsigned char>(c)); }

TEST_F(Downloads, GetNewListRunsPelkoWithTheNumberAndAStar) {
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({}, keyEnter);  // one attempt, quit: the default Y...
  headlessPause(100);
  headlessKeys({keyEsc});  // ...a key stops the countdown
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("ARGS"), "2\n1-503-555-0142\n*\n");
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(headlessOutput(), " \bAttempt: 1 of 1 \n");
  EXPECT_EQ(quitAfterRun, 0);
  EXPECT_EQ(lastChoice, 'G');
}

TEST_F(Downloads, OneZeroOrBlankAttemptsGiveOneRunAndNoPrompt) {
  for (int key : {digit('1'), digit('0'), keyCtrlU}) {
    TearDown();
    SetUp();
    codes("1\n1\n");
    headlessType("g");
    headlessKeys({keyEnter});
    attempts({key}, keyN);
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(headlessOutput(), " \bAttempt: 1 of 1 \n\a");  // the bell of the box: the run failed
  }
}

TEST_F(Downloads, ThreeFailingAttemptsPromptAfterTheFirstTwoOnly) {
  codes("1\n1\n1\n");
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({digit('3')}, keyN);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 3);
  headlessKeys({keyX});  // past the box that says the series failed
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 3);
  EXPECT_EQ(headlessOutput(),
            " \bAttempt: 1 of 3 \nHit Space to Abort.\nToo Late Now.\n"
            "Attempt: 2 of 3 \nHit Space to Abort.\nToo Late Now.\n"
            "Attempt: 3 of 3 \n\a");  // the bell of the box that says the series failed
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");  // back at the main menu
}

// A series in which every attempt failed, with no shutdown to follow, ends in the red box with
// the last exit code and what it means; a key takes it away. Stopped by a key, or with the
// countdown to follow, it shows none.
TEST_F(Downloads, ASeriesThatNeverSucceededSaysSoInTheErrorBox) {
  struct Case {
    const char* codes;
    char attempts;
    const char* name;
    const char* meaning;
  };
  for (const Case& c : {Case{"7\n", '1', "Pelko failed: exit code 7", "the script timed out"},
                        Case{"1\n3\n", '2', "Pelko failed: exit code 3", "no connection, or it dropped"},
                        Case{"12\n", '1', "Pelko failed: exit code 12", "the board sent more than allowed"},
                        Case{"13\n", '1', "Pelko failed: exit code 13", "too large for ZMODEM: no retry can help"},
                        Case{"42\n", '1', "Pelko failed: exit code 42", "not one of Pelko's exit codes"}}) {
    TearDown();
    SetUp();
    codes(c.codes);
    headlessType("g");
    headlessKeys({keyEnter});
    attempts({digit(c.attempts)}, keyN);
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_NE(screenText(3, 19, 61).find("[ ERROR ! ]"), std::string::npos) << c.codes;
    EXPECT_NE(screenText(5, 20, 60).find(c.name), std::string::npos) << screenText(5, 20, 60);
    EXPECT_NE(screenText(6, 20, 60).find(c.meaning), std::string::npos) << screenText(6, 20, 60);
    EXPECT_EQ(screenText(7, 20, 60), "  See PELKO.LOG for what happened.       ");
    EXPECT_EQ(attrAt(5, 30), 0x4F);
    EXPECT_EQ(headlessOutput().back(), '\a');
    headlessKeys({keyX});
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_EQ(screenText(10, 55, 69), "View File List ");
  }
  // Pelko Files and Retry Pelko close their request window first: the box is over the main
  // menu alone, as after Get New List.
  for (const char* operation : {"p", "r"}) {
    TearDown();
    SetUp();
    codes("7\n");
    headlessType(operation);
    headlessKeys({keyEnter});
    headlessType("NEW.ZIP");
    headlessKeys({keyEnter});
    attempts({digit('1')}, keyN);
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_NE(screenText(3, 19, 61).find("[ ERROR ! ]"), std::string::npos) << operation;
    for (int row = 0; row < 25; ++row) {
      EXPECT_EQ(screenText(row).find("Pelko ]"), std::string::npos) << operation << ": " << screenText(row);
      EXPECT_EQ(screenText(row).find("Edit Last Try"), std::string::npos) << operation << ": " << screenText(row);
    }
    EXPECT_EQ(screenText(13, 55, 69), "  Pelko Files  ") << operation;  // the main menu where the
    EXPECT_EQ(screenText(14, 55, 69), "  Retry Pelko  ") << operation;  // request window was
  }
  for (const int answer : {keyY, keyN}) {  // the countdown says enough; a stopped series too
    TearDown();
    SetUp();
    codes("1\n1\n");
    headlessType("g");
    headlessKeys({keyEnter});
    attempts({digit('2')}, answer);
    if (answer == keyN) {
      headlessPause(1000);
      headlessKeys({keyX});  // stops the series in its two seconds
    }
    EXPECT_EQ(runKestrin(), answer == keyY ? 0 : -1);  // Y: the countdown ran out and ended the program
    EXPECT_EQ(headlessOutput().find('\a'), std::string::npos) << (answer == keyY ? "Y" : "N");
    for (int row = 0; row < 25; ++row) EXPECT_EQ(screenText(row).find("ERROR"), std::string::npos) << screenText(row);
  }
}

TEST_F(Downloads, SuccessOnTheSecondRunEndsTheSeries) {
  codes("1\n0\n1\n");
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({digit('3')}, keyN);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(headlessOutput(), " \bAttempt: 1 of 3 \nHit Space to Abort.\nToo Late Now.\nAttempt: 2 of 3 \n");
}

TEST_F(Downloads, AKeyInTheTwoSecondsStopsTheSeriesAndTheShutdown) {
  codes("1\n1\n1\n");
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({digit('3')}, keyY);
  headlessPause(1000);
  headlessKeys({keyX});  // any key, not only Space
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(quitAfterRun, 0);
  EXPECT_EQ(headlessOutput(), " \bAttempt: 1 of 3 \nHit Space to Abort.\n");
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");  // no countdown
}

// Every cell of a screen in one attribute whose text can be seen.
::testing::AssertionResult visibleAndUniform(const ScreenCells& cells) {
  const TextAttribute a = cells[0].attribute;
  if ((a & 0x0F) == (a >> 4 & 0x07)) return ::testing::AssertionFailure() << "invisible attribute " << int(a);
  for (const Cell& cell : cells) {
    if (cell.attribute != a) return ::testing::AssertionFailure() << "mixed attributes";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Downloads, TheRunScreenCanBeRead) {
  // Get New List, Pelko Files and Retry run Pelko on a screen whose text can be seen.
  const char* const operations[] = {"g", "p", "r"};
  for (const char* operation : operations) {
    TearDown();
    SetUp();
    headlessType(operation);
    headlessKeys({keyEnter});
    if (*operation == 'p') headlessType("A.ZIP");
    if (*operation != 'g') headlessKeys({keyEnter});
    attempts({}, keyN);
    if (*operation == 'r') {
      std::string dat = fileBytes("KESTRIN.DAT");
      dat.replace(15, 6, std::string("B.ZIP") + '\0');
      writeBytes("KESTRIN.DAT", dat);
    }
    EXPECT_EQ(runKestrin(), -1);
    ASSERT_EQ(headlessChildRuns(), 1) << operation;
    EXPECT_TRUE(visibleAndUniform(headlessScreenAtChild())) << operation;
    EXPECT_EQ(cellsText(headlessScreenAtChild(), 0, 0, 15), "Attempt: 1 of 1 ") << operation;
    // Under the request field's 0x00 the screen is light grey on black; elsewhere the colour stays.
    EXPECT_EQ(headlessScreenAtChild()[0].attribute, *operation == 'g' ? 0x1F : 0x07) << operation;
  }
  // The refusal of a line of more than 29 words too.
  TearDown();
  SetUp();
  headlessType("p");
  headlessKeys({keyEnter});
  headlessType("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2");
  headlessKeys({keyEnter});
  attempts({}, keyN);
  EXPECT_EQ(runKestrin(), -1);  // waits in the message
  EXPECT_EQ(screenText(0, 0, 31), "The command line splits into mor");
  EXPECT_TRUE(visibleAndUniform(screenCells));
}

TEST_F(Downloads, ADownloaderThatCannotRunIsReportedAndTheSeriesFailsWithoutShutdown) {
  // Missing, without its execute bit, or with an interpreter that does not exist.
  const std::string path = std::getenv("PATH");
  setenv("PATH", "/usr/bin:/bin", 1);
  for (const char* pelko : {"", "#!/bin/sh\nexit 0\n", "#!/nonexistent/interpreter\nexit 0\n"}) {
    TearDown();
    SetUp();
    std::remove((directory + "/pelko").c_str());
    if (*pelko != 0) writeBytes("pelko", pelko);
    if (std::string(pelko).find("nonexistent") != std::string::npos) chmod((directory + "/pelko").c_str(), 0755);
    headlessType("g");
    headlessKeys({keyEnter});
    attempts({digit('5')}, keyY);  // quit afterwards: yes
    headlessPause(100);
    headlessKeys({keyX});  // the key that the message waits for
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_EQ(headlessOutput(), " \bAttempt: 1 of 5 \nBad command or file name\nHit any key to return.\n") << pelko;
    EXPECT_EQ(screenText(11, 55, 69), " Get New List  ") << pelko;  // the main menu, no countdown
    EXPECT_TRUE(allAttr(11, 55, 11, 69, selectionBar)) << pelko;
  }
  setenv("PATH", path.c_str(), 1);
}

TEST_F(Downloads, DigitsBlankDigitCountAsTheFirstNumber) {
  codes("1\n1\n1\n1\n1\n1\n1\n");
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({digit('5'), 0x3920, digit('3')}, keyN);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 5);
  EXPECT_EQ(attemptCount, 0u);
}

TEST_F(Downloads, TheQuestionTakesEnterYNAndIgnoresOtherLetters) {
  struct Case {
    std::vector<int> keys;
    int quit;
  };
  const Case cases[] = {{{keyEnter}, 1}, {{keyY}, 1}, {{keyBigY}, 1}, {{keyN}, 0}, {{keyX, 0x1071, keyN}, 0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    headlessType("g");
    headlessKeys({keyEnter, keyEnter});
    headlessPause(100);
    for (int k : c.keys) headlessKeys({k});
    EXPECT_EQ(runKestrin(), c.quit ? 0 : -1);  // after a Y the countdown ends the program
    EXPECT_EQ(quitAfterRun, c.quit);
    EXPECT_EQ(runs(), 1);
  }
}

TEST_F(Downloads, QuestionShowsTheDefaultInYellowUnderTheCursor) {
  headlessType("g");
  headlessKeys({keyEnter, keyEnter});
  EXPECT_EQ(runKestrin(), -1);  // waiting at the question
  EXPECT_EQ(screenText(11, 27, 54), " Quit Kestrin after this? Y ");
  EXPECT_EQ(attrAt(11, 53), 0x6E);
  EXPECT_EQ(attrAt(11, 52), 0x6F);
  EXPECT_EQ(screenText(9, 26, 55), "┌────────────────────────────┐");  // the title is gone
}

TEST_F(Downloads, EscInTheFieldOrAtTheQuestionRunsNothing) {
  headlessType("g");
  headlessKeys({keyEnter, keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 0);
  EXPECT_EQ(openWindowCount(), 3);
  EXPECT_EQ(screenText(3, 7, 23), "Harbor Lights BBS");
  TearDown();
  SetUp();
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({}, keyEsc);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 0);
  EXPECT_EQ(quitAfterRun, 0);
  EXPECT_EQ(lastChoice, 'G');
}

TEST_F(Downloads, HotKeyInTheWaitRunsAndTheWaitLastsUntilAnotherKey) {
  codes("1\n1\n1\n");
  std::string cfg = fileBytes("KESTRIN.CFG");
  cfg.replace(36, 5, std::string("touch F2RAN\0", 12));
  writeBytes("KESTRIN.CFG", cfg);
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({digit('3')}, keyN);
  headlessPause(1000);
  headlessKeys({keyF2});
  headlessPause(10000);
  headlessKeys({keyX});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("F2RAN"), "");
  EXPECT_TRUE(std::ifstream(directory + "/F2RAN").good());
  EXPECT_EQ(runs(), 1);
}

TEST_F(Downloads, ArgumentsReachThePelkoWithoutAShell) {
  headlessType("p");
  headlessKeys({keyEnter});
  headlessType("a;b $(x) ");
  headlessKeys({keyEnter});
  attempts({}, keyN);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("ARGS"), "3\n1-503-555-0142\na;b\n$(x)\n");
  EXPECT_EQ(splitCommandLine("pelko 1-2 "), (std::vector<std::string>{"pelko", "1-2", ""}));
  EXPECT_EQ(splitCommandLine("pelko  *"), (std::vector<std::string>{"pelko", "", "*"}));
  EXPECT_EQ(splitCommandLine(" pelko"), (std::vector<std::string>{" pelko"}));
}

TEST_F(Downloads, FetchStoresTheRequestBeforeTheRunEvenWhenTheAttemptsAreCancelled) {
  headlessType("p");
  headlessKeys({keyDown, keyEnter});
  headlessType("NEW*.ZIP OLD.TXT   ");
  headlessKeys({keyEnter, keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 0);
  EXPECT_STREQ(record(2).c_str() + 15, "NEW*.ZIP OLD.TXT");
  EXPECT_EQ(lastChoice, 'P');
}

TEST_F(Downloads, FetchWithABlankFieldRunsNothingAndKeepsTheLastRequest) {
  std::string dat = fileBytes("KESTRIN.DAT");
  dat.replace(15, 8, std::string("OLD.ZIP") + '\0');
  writeBytes("KESTRIN.DAT", dat);
  headlessType("p");
  headlessKeys({keyEnter, keyEnter, keyDown});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_STREQ(record(1).c_str() + 15, "OLD.ZIP");
  EXPECT_EQ(fileBytes("ARGS"), "");
  EXPECT_TRUE(allAttr(14, 55, 14, 69, selectionBar));  // back at the menu on Pelko Files, moved on
}

TEST_F(Downloads, CtrlMTypesTheUploadReferenceAfterOneMoreKey) {
  headlessType("p");
  headlessKeys({keyEnter});
  headlessType("A.ZIP ");
  headlessKeys({keyCtrlM, keyX, keyEnter});  // the x only confirms, it is not typed
  attempts({}, keyN);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_STREQ(record(1).c_str() + 15, "A.ZIP ^@C:\\PELKO\\UP.LST");
  EXPECT_EQ(fileBytes("ARGS"), "3\n1-503-555-0142\nA.ZIP\n^@C:\\PELKO\\UP.LST\n");
  EXPECT_NE(headlessOutput().find("^@C:\\PELKO\\UP.LST \n"), std::string::npos);
}

TEST_F(Downloads, RetryOffersTheStoredRequestInTheRequestsNinetyEightPositions) {
  std::string dat = fileBytes("KESTRIN.DAT");
  dat.replace(15, 101, std::string(100, 'R') + '\0');
  writeBytes("KESTRIN.DAT", dat);
  headlessType("r");
  headlessKeys({keyEnter, keyEnter});
  attempts({}, keyN);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(record(1).substr(15, 99), std::string(98, 'R') + '\0');
  EXPECT_EQ(fileBytes("ARGS"), "2\n1-503-555-0142\n" + std::string(98, 'R') + "\n");
  EXPECT_EQ(lastChoice, 'R');
}

TEST_F(Downloads, RetryConfirmedBlankStoresBlanksAndRunsNothing) {
  headlessType("r");
  headlessKeys({keyEnter, keyEnter});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 0);
  EXPECT_EQ(record(1).substr(15, 99), std::string(98, ' ') + '\0');
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");
}

TEST_F(Downloads, TwentyNineWordsStillRun) {
  headlessType("p");
  headlessKeys({keyEnter});
  headlessType("a b c d e f g h i j k l m n o p q r s t u v w x y z 1");  // 29 with pelko and the number
  headlessKeys({keyEnter});
  attempts({}, keyN);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(fileBytes("ARGS").substr(0, 3), "28\n");  // the arguments after the program's name
}

// The abort window is two seconds (36 ticks): a key within it stops the series, one after it
// comes too late and the next attempt runs.
TEST_F(Downloads, TheAbortWindowLastsTwoSeconds) {
  for (const long long pause : {1800LL, 2300LL}) {
    TearDown();
    SetUp();
    codes("1\n1\n");
    headlessType("g");
    headlessKeys({keyEnter});
    attempts({digit('2')}, keyN);
    headlessPause(pause);
    headlessKeys({keyX});
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_EQ(runs(), pause < 2000 ? 1 : 2) << pause;
  }
}

TEST_F(Downloads, TooManyWordsAreRefusedAndTheRequestIsKept) {
  headlessType("p");
  headlessKeys({keyEnter});
  headlessType("a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2");  // 30 words with pelko and the number
  headlessKeys({keyEnter});
  attempts({}, keyY);
  headlessPause(100);
  headlessKeys({keyX});  // the message waits for a key
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(runs(), 0);
  EXPECT_NE(headlessOutput().find("more than 29 words"), std::string::npos);
  EXPECT_EQ(quitAfterRun, 0);
  EXPECT_STREQ(record(1).c_str() + 15, "a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2");
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");
}

TEST_F(Downloads, CountdownEndsTheProgramAfterTenGroups) {
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({}, keyY);
  EXPECT_EQ(runKestrin(), 0);
  EXPECT_NE(headlessOutput().find("Lindqvist Labs"), std::string::npos);
  EXPECT_EQ(openWindowCount(), 0);
}

TEST_F(Downloads, CountdownShowsItsGroupsAndAKeyReturnsToTheMenu) {
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({}, keyY);
  headlessPause(4500);
  headlessKeys({keyX});
  headlessPause(100);
  headlessKeys({keyDown});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(quitAfterRun, 0);
  EXPECT_TRUE(allAttr(12, 55, 12, 69, selectionBar));  // the bar came back on G, and Down moved it
}

// The countdown's ten groups, ..0 to ..9, one a second in the window's row, then the end.
std::vector<std::string> countdownRows;
void keepCountdownRow(const ScreenCells& cells, const CursorState&) {
  const std::string row = cellsText(cells, 12, 26, 55);
  if (row.find("..0") != std::string::npos && (countdownRows.empty() || countdownRows.back() != row)) countdownRows.push_back(row);
}

TEST_F(Downloads, TheCountdownShowsTenGroupsOneASecond) {
  countdownRows.clear();
  setHeadlessFrameHook(keepCountdownRow);
  headlessType("g");
  headlessKeys({keyEnter});
  attempts({}, keyY);
  const long long start = clockTicks();
  EXPECT_EQ(runKestrin(), 0);  // no key: the program ends after the tenth
  setHeadlessFrameHook(nullptr);
  EXPECT_GE(clockTicks() - start, 10 * 18);
  ASSERT_EQ(countdownRows.size(), 10u);
  std::string groups;
  for (int i = 0; i < 10; ++i) {
    groups += ".." + std::to_string(i);
    EXPECT_EQ(countdownRows[static_cast<size_t>(i)], groups + std::string(30 - groups.size(), ' ')) << i;
  }
}
}  // namespace
