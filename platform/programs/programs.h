// Outside programs: the platform's own DOS-style command interpreter, and programs started
// directly with an argument vector. Nothing is ever handed to /bin/sh: blanks split words,
// double quotes group them, "|" joins stages, "<", ">" and ">>" redirect, and every other
// character, ";", "&", "$" and "`" among them, is plain text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct CommandStage {
  std::vector<std::string> words;  // the program and its arguments, quotes removed
  std::string input;               // "<" file, or empty
  std::string output;              // ">" or ">>" file, or empty
  bool append = false;
};

// Splits a command line into its stages. False for a syntax error: an empty stage or a
// redirection without its file.
bool parseCommandLine(std::string_view line, std::vector<CommandStage>& stages);

// A program's host path: the name as written in the current directory and then along PATH,
// then without regard to case, then (withDosExtensions) with .COM and .EXE added. A name with a
// directory part is taken as a path and not looked up along PATH. Empty when not found. Once a
// download series has begun, a program in the current directory counts only when it was there,
// unchanged, before it (a board's file may have landed there); the search goes on along PATH.
std::string findProgram(std::string_view name, bool withDosExtensions);
// Marks the start of the first download series, for findProgram; forgetDownloads clears it.
void noteDownloadsBegin();
void forgetDownloads();

// Runs a command line as if typed at a DOS prompt, on the terminal handed over for the time of
// it, and waits. "COMMAND" alone starts the user's interactive shell, taught EXIT. The exit status of the
// last stage; -1 when nothing could be run ("Bad command or file name" is shown).
int runCommandLine(std::string_view line);

// A program started in a directory with pipes as its standard input, output and error, in a
// session of its own without the terminal, for a relay of its bytes (what it says can then be
// filtered before anyone sees it); pid is -1 when it could not be started.
struct PipedProgram {
  int input = -1;
  int output = -1;
  int errors = -1;
  int pid = -1;
};
PipedProgram startWithPipes(const std::vector<std::string>& arguments, const std::string& directory);

// Starts a program with its arguments (no interpreter) on the terminal as it is, and waits:
// the exit code, 256 plus the signal number when a signal ended it, -1 when it cannot start.
int runProgram(const std::vector<std::string>& arguments);
