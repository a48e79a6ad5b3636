// The user's interactive shell, started by COMMAND: $SHELL (else /bin/sh), taught that EXIT in
// any case returns, as it did at a DOS prompt. The user's own start-up files stay in force: the
// lesson is a start-up file of our own that reads theirs first, in a private directory.
#pragma once
#include <string>
#include <vector>

struct UserShell {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // NAME=VALUE settings for it alone
  std::string lessonDirectory;           // our start-up files; empty when none were written
};

// True when the user's shell is one that can be taught EXIT (bash, zsh, fish and the POSIX
// shells that read $ENV: sh, dash, ksh, mksh, ash).
bool userShellLearnsExit();
// The shell ready to start, with its lesson written.
UserShell prepareUserShell();
// Removes the lesson once the shell has ended.
void removeShellLesson(const UserShell& shell);
