// Starting outside programs and waiting for them: what the command interpreter and the
// direct program starts of platform/programs/programs.h share. Internal to platform/.
#pragma once
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view badCommand = "Bad command or file name\n";

// A stage of a pipeline, ready to start: its program, its arguments, its redirections.
struct PreparedStage {
  std::string program;
  std::vector<std::string> arguments;
  int input = -1;
  int output = -1;
  bool userShell = false;  // COMMAND: the user's shell, prepared just before it starts
};

// A word that is a DOS path: a drive letter and colon, or a backslash in it.
bool isDosPathWord(std::string_view word);
// Closes the stages' redirections.
void closeStages(std::vector<PreparedStage>& stages);
// Runs the stages joined by pipes and waits: the status of the last, or -1 when a stage could
// not be started or its program could not be run (not a program, a bad interpreter line).
// Standard input, output and error are the terminal unless redirected or piped.
int runPipeline(std::vector<PreparedStage>& stages);
