// The command interpreter: parsing, path translation, lookup, running, and hostile names.
#include "platform/programs/programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>

#include "platform/dos/dos_paths.h"
#include "support/headless.h"
#include "support/program_test.h"

namespace {
using Interpreter = ProgramTest;

// The vectors run in parallel with one element per pipeline stage. An empty input or output means
// that the stage is not redirected.
struct ParseCase {
  const char* line;
  std::vector<std::vector<std::string>> words;  // per stage
  std::vector<std::string> inputs, outputs;
  std::vector<bool> appends;
};

// Quotes keep blanks and operators as text and do not end a word: c"d e"f is the single word "cd
// ef", and an empty pair still gives an empty word. Pipes and redirections need no blanks around
// them. Characters such as ; & $ and the backquote have no meaning here, and a backslash is an
// ordinary character, as DOS paths need it.
TEST(CommandLineParser, WordsQuotesPipesAndRedirections) {
  const ParseCase cases[] = {
      {"List C:\\PELKO\\A.TXT", {{"List", "C:\\PELKO\\A.TXT"}}, {""}, {""}, {false}},
      {"  a   b  ", {{"a", "b"}}, {""}, {""}, {false}},
      {"echo \"a  b\" c\"d e\"f", {{"echo", "a  b", "cd ef"}}, {""}, {""}, {false}},
      {"echo \"\"", {{"echo", ""}}, {""}, {""}, {false}},
      {"pkunzip -c X.ZIP | list /s", {{"pkunzip", "-c", "X.ZIP"}, {"list", "/s"}}, {"", ""}, {"", ""}, {false, false}},
      {"sort<IN.TXT>OUT.TXT", {{"sort"}}, {"IN.TXT"}, {"OUT.TXT"}, {false}},
      {"echo x >> LOG", {{"echo", "x"}}, {""}, {"LOG"}, {true}},
      {"echo a;b&c$(d)`e`", {{"echo", "a;b&c$(d)`e`"}}, {""}, {""}, {false}},
      {"echo \"a|b>c\"", {{"echo", "a|b>c"}}, {""}, {""}, {false}},
  };
  for (const ParseCase& c : cases) {
    std::vector<CommandStage> stages;
    ASSERT_TRUE(parseCommandLine(c.line, stages)) << c.line;
    // This has to stop the test on failure, because the loop below uses the stage index to read
    // the expected vectors.
    ASSERT_EQ(stages.size(), c.words.size()) << c.line;
    for (size_t i = 0; i < stages.size(); ++i) {
      EXPECT_EQ(stages[i].words, c.words[i]) << c.line;
      EXPECT_EQ(stages[i].input, c.inputs[i]) << c.line;
      EXPECT_EQ(stages[i].output, c.outputs[i]) << c.line;
      EXPECT_EQ(stages[i].append, c.appends[i]) << c.line;
    }
  }
}

// In each of these lines either a stage has no command or a redirection has no file name. "> x"
// fails as well: a redirection alone is not a command.
TEST(CommandLineParser, SyntaxErrors) {
  for (const char* line : {"| list", "a |", "a | | b", "a >", "a <", "a > | b", "> x"}) {
    std::vector<CommandStage> stages;
    EXPECT_FALSE(parseCommandLine(line, stages)) << line;
  }
}

TEST_F(Interpreter, RedirectionPipesAndAppend) {
  EXPECT_EQ(runCommandLine("echo hello > OUT.TXT"), 0);
  EXPECT_EQ(fileBytes("OUT.TXT"), "hello\n");
  EXPECT_EQ(runCommandLine("echo again >> out.txt"), 0);  // the existing file, whatever the case
  EXPECT_EQ(fileBytes("OUT.TXT"), "hello\nagain\n");
  writeBytes("in.txt", "abc\n");
  // The file was written as in.txt and is opened as IN.TXT, so input names are matched without
  // case too. The stages turn abc into ABC and then into CBA.
  EXPECT_EQ(runCommandLine("tr a-z A-Z < IN.TXT | rev > PIPE.TXT"), 0);
  EXPECT_EQ(fileBytes("PIPE.TXT"), "CBA\n");
  // The exit status of the program comes back unchanged.
  EXPECT_EQ(runCommandLine("false"), 1);
}

TEST_F(Interpreter, DosPathsAndExistingNamesBecomeHostPaths) {
  std::filesystem::create_directories(directory + "/pelko/lists");
  writeBytes("pelko/lists/new.txt", "list\n");
  writeBytes("Up.Lst", "up\n");
  // The root of drive C: stands for the test directory, and each part of the path is matched
  // without case. The second name shows the same matching for a plain name in the current
  // directory.
  EXPECT_EQ(runCommandLine("cat C:\\PELKO\\LISTS\\NEW.TXT UP.LST > OUT.TXT"), 0);
  EXPECT_EQ(fileBytes("OUT.TXT"), "list\nup\n");
  // Without a drive letter, a leading backslash means the same root.
  EXPECT_EQ(runCommandLine("cat \\pelko\\lists\\New.Txt > OUT.TXT"), 0);
  EXPECT_EQ(fileBytes("OUT.TXT"), "list\n");
  // Words that are no entry pass unchanged.
  EXPECT_EQ(runCommandLine("echo NOSUCH.TXT -c /s > OUT.TXT"), 0);
  EXPECT_EQ(fileBytes("OUT.TXT"), "NOSUCH.TXT -c /s\n");
}

TEST_F(Interpreter, ArgumentWordsBecomeHostPathsOnlyWhereTheProgramCouldNotOpenThem) {
  for (const char* file : {"CONFIG", "-c", "kestrin.doc", "readme.txt", "pelko/longname.txt", "pelko/x.zip"}) {
    std::filesystem::create_directories(std::filesystem::path(directory + "/" + file).parent_path());
    writeBytes(file, "x");
  }
  // With this directory in place, /s could be mistaken for the DOS name of an existing entry; the
  // cases expect it to stay an option.
  std::filesystem::create_directory(directory + "/S");
  // The script writes each argument on its own line to ARGS, which shows exactly what the program
  // received after translation.
  script("rec", "#!/bin/sh\nprintf '%s\\n' \"$@\" > ARGS\n");
  const struct {
    const char* line;
    std::string arguments;
  } cases[] = {
      {"rec config", "config\n"},                                    // a word for the program
      {"rec -c C:\\PELKO\\X.ZIP", "-c\n" + directory + "/pelko/x.zip\n"},  // an option, a DOS path
      {"rec /s", "/s\n"},                                             // an option beside a directory S
      {"rec KESTRIN.DOC", directory + "/kestrin.doc\n"},              // a DOS name of kestrin.doc
      {"rec C:\\PELKO\\LONG~IKU.TXT", directory + "/pelko/longname.txt\n"},  // through its alias
      {"rec readme.txt", "readme.txt\n"},                             // there as typed
      {"rec CONFIG NOSUCH.TXT", "CONFIG\nNOSUCH.TXT\n"},             // there as typed; no entry
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runCommandLine(c.line), 0) << c.line;
    EXPECT_EQ(fileBytes("ARGS"), c.arguments) << c.line;
  }
}

TEST_F(Interpreter, ProgramsAreFoundInTheCurrentDirectoryFirstAndWithoutCase) {
  writeBytes("Tool", "#!/bin/sh\necho local > WHERE.TXT\n");
  // The file needs its execute bit, because it is started as a program of its own.
  chmod((directory + "/Tool").c_str(), 0755);
  EXPECT_EQ(runCommandLine("tool"), 0);
  EXPECT_EQ(fileBytes("WHERE.TXT"), "local\n");
  EXPECT_EQ(runCommandLine("ECHO upper > OUT.TXT"), 0);  // /bin/echo, found without case
  EXPECT_EQ(fileBytes("OUT.TXT"), "upper\n");
  EXPECT_FALSE(findProgram("sh", false).empty());
  EXPECT_TRUE(findProgram("nosuchprogram", false).empty());
}

TEST_F(Interpreter, AProgramThatAppearsHereAfterADownloadBeganIsNotRun) {
  script("old", "#!/bin/sh\n");
  std::filesystem::create_directories(directory + "/bin");
  writeBytes("bin/pelko", "#!/bin/sh\n");
  chmod((directory + "/bin/pelko").c_str(), 0755);
  const std::string path = getenv("PATH");
  setenv("PATH", (directory + "/bin:" + path).c_str(), 1);
  usleep(20000);  // a file's time may lag the clock by a tick
  noteDownloadsBegin();
  usleep(20000);
  script("pelko", "#!/bin/sh\n");  // as a board's file would land in the current directory
  script("new", "#!/bin/sh\n");
  EXPECT_EQ(findProgram("old", false), directory + "/old");
  EXPECT_EQ(findProgram("pelko", true), directory + "/bin/pelko");  // the one on PATH instead
  EXPECT_EQ(findProgram("new", false), "");
  forgetDownloads();
  EXPECT_EQ(findProgram("new", false), directory + "/new");
  setenv("PATH", path.c_str(), 1);
}

TEST_F(Interpreter, DosExtensionsAreTriedForDirectStarts) {
  writeBytes("PELKO.EXE", "#!/bin/sh\nexit 3\n");
  chmod((directory + "/PELKO.EXE").c_str(), 0755);
  // The second argument switches the DOS extensions on. Without it "pelko" does not match
  // PELKO.EXE, and an empty path reports that.
  EXPECT_EQ(findProgram("pelko", false), "");
  EXPECT_EQ(findProgram("pelko", true), directory + "/PELKO.EXE");
  EXPECT_EQ(runProgram({"pelko", "1-2", "*"}), 3);
  EXPECT_EQ(runProgram({"nosuchpelko"}), -1);
  writeBytes("killer", "#!/bin/sh\nkill -9 $$\n");
  chmod((directory + "/killer").c_str(), 0755);
  // A program ended by a signal gives 256 plus the signal number. That lies above the range of
  // exit statuses, 0 to 255, so the two cannot be confused.
  EXPECT_EQ(runProgram({"killer"}), 256 + 9);
}

TEST_F(Interpreter, UnknownProgramSaysBadCommand) {
  EXPECT_EQ(runCommandLine("Empty"), -1);
  EXPECT_EQ(headlessOutput(), "Bad command or file name\n");
  // Captured output adds up, so it is emptied before the next line to let each comparison see one
  // message.
  clearHeadlessOutput();
  // A missing program in a later stage makes the whole line fail with the same result and message.
  EXPECT_EQ(runCommandLine("echo a | Empty"), -1);
  EXPECT_EQ(headlessOutput(), "Bad command or file name\n");
  clearHeadlessOutput();
  // A missing input file also gives -1, and the message repeats the name as it was typed.
  EXPECT_EQ(runCommandLine("cat < MISSING.TXT"), -1);
  EXPECT_EQ(headlessOutput(), "File not found - MISSING.TXT\n");
}

TEST_F(Interpreter, HostileFileNamesRunNothing) {
  // Each of the first four names holds a touch command that a shell would carry out. If the line
  // were ever handed to one, a PWNED file would appear, which the loop at the end looks for.
  const char* names[] = {"a;touch PWNED1", "$(touch PWNED2)", "`touch PWNED3`", "x && touch PWNED4", "q'\"z"};
  for (const char* name : names) {
    writeBytes(name, "safe\n");
    // The name reaches cat whole, as the picker would hand it over (quoted where it has blanks).
    const std::string line = std::string("cat \"") + name + "\" > OUT.TXT";
    // A name with a double quote in it cannot be wrapped in double quotes, so the cat check leaves
    // it out.
    if (std::string(name).find('"') == std::string::npos) {
      EXPECT_EQ(runCommandLine(line), 0) << name;
      EXPECT_EQ(fileBytes("OUT.TXT"), "safe\n") << name;
    }
    // Here the name stands without added quotes. It may fall apart into several words, but all of
    // them have to reach echo as plain text.
    EXPECT_EQ(runCommandLine(std::string("echo ") + name + " > OUT.TXT"), 0) << name;
  }
  for (const char* pwned : {"PWNED1", "PWNED2", "PWNED3", "PWNED4"}) {
    EXPECT_FALSE(std::filesystem::exists(directory + "/" + pwned)) << pwned;
  }
}

TEST_F(Interpreter, CommandAloneStartsTheUserShell) {
  // Fixes which shell is started, so the result does not depend on the user's environment. With
  // empty input it ends at once with status 0.
  setenv("SHELL", "/bin/sh", 1);
  EXPECT_EQ(runCommandLine("COMMAND"), 0);  // on the headless console its input is empty
  EXPECT_EQ(headlessChildRuns(), 1);
}
}  // namespace
