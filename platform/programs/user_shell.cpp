// Teaching the user's shell EXIT: a function for every way of writing it but "exit".
#include "platform/programs/user_shell.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
enum class ShellKind { Bash, Zsh, Fish, Posix, Other };

std::string shellProgram() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && *shell != 0 ? shell : "/bin/sh";
}

ShellKind kindOf(const std::string& program) {
  const std::string name = std::filesystem::path(program).filename().string();
  if (name == "bash") return ShellKind::Bash;
  if (name == "zsh") return ShellKind::Zsh;
  if (name == "fish") return ShellKind::Fish;
  if (name == "sh" || name == "dash" || name == "ksh" || name == "mksh" || name == "ksh93" || name == "ash") return ShellKind::Posix;
  return ShellKind::Other;
}

// "EXIT", "Exit", "eXiT" ...: the fifteen spellings of exit that are not "exit" itself.
std::vector<std::string> exitSpellings() {
  std::vector<std::string> spellings;
  for (int mask = 1; mask < 16; ++mask) {
    std::string word = "exit";
    for (int i = 0; i < 4; ++i) {
      if (mask & (1 << i)) word[static_cast<size_t>(i)] = static_cast<char>(word[static_cast<size_t>(i)] - 'a' + 'A');
    }
    spellings.push_back(word);
  }
  return spellings;
}

std::string posixFunctions() {
  std::string text;
  for (const std::string& w : exitSpellings()) text += w + "() { exit \"$@\"; }\n";
  return text;
}

std::string fishFunctions() {
  std::string text;
  for (const std::string& w : exitSpellings()) text += "function " + w + "; exit $argv; end; ";
  return text;
}

bool writeLesson(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

std::string makeLessonDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/kestrin-shell-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}
}  // namespace

bool userShellLearnsExit() { return kindOf(shellProgram()) != ShellKind::Other; }

UserShell prepareUserShell() {
  UserShell shell;
  shell.program = shellProgram();
  shell.arguments = {shell.program, "-i"};
  const ShellKind kind = kindOf(shell.program);
  if (kind == ShellKind::Fish) {
    shell.arguments.push_back("--init-command=" + fishFunctions());  // runs after the user's config
    return shell;
  }
  if (kind == ShellKind::Other || (shell.lessonDirectory = makeLessonDirectory()).empty()) return shell;
  const std::string& dir = shell.lessonDirectory;
  bool written = false;
  if (kind == ShellKind::Bash) {
    written = writeLesson(dir + "/bashrc", "[ -f ~/.bashrc ] && . ~/.bashrc\n" + posixFunctions());
    shell.arguments = {shell.program, "--rcfile", dir + "/bashrc", "-i"};
  } else if (kind == ShellKind::Zsh) {
    // zsh reads $ZDOTDIR/.zshenv and .zshrc: ours read the user's and then put ZDOTDIR back.
    // The user's values travel in the environment, so no path is quoted into a file.
    const char* own = std::getenv("ZDOTDIR");
    if (own != nullptr) shell.environment.push_back("KESTRIN_USER_ZDOTDIR=" + std::string(own));
    const std::string userDir = "${KESTRIN_USER_ZDOTDIR:-$HOME}";
    written = writeLesson(dir + "/.zshenv", "[ -f \"" + userDir + "/.zshenv\" ] && . \"" + userDir + "/.zshenv\"\n") &&
              writeLesson(dir + "/.zshrc",
                          "if [ -n \"${KESTRIN_USER_ZDOTDIR+x}\" ]; then ZDOTDIR=$KESTRIN_USER_ZDOTDIR; else unset ZDOTDIR; fi\n"
                          "[ -f \"" + userDir + "/.zshrc\" ] && . \"" + userDir + "/.zshrc\"\n"
                          "unset KESTRIN_USER_ZDOTDIR\n" + posixFunctions());
    shell.environment.push_back("ZDOTDIR=" + dir);
  } else {
    // An interactive POSIX shell reads the file that $ENV names: ours reads the user's.
    const char* own = std::getenv("ENV");
    if (own != nullptr) shell.environment.push_back("KESTRIN_USER_ENV=" + std::string(own));
    written = writeLesson(dir + "/env.sh",
                          "if [ -n \"${KESTRIN_USER_ENV+x}\" ]; then ENV=$KESTRIN_USER_ENV; unset KESTRIN_USER_ENV\n"
                          "  [ -f \"$ENV\" ] && . \"$ENV\"\nelse unset ENV; fi\n" + posixFunctions());
    shell.environment.push_back("ENV=" + dir + "/env.sh");
  }
  if (!written) {
    removeShellLesson(shell);
    return UserShell{shell.program, {shell.program, "-i"}, {}, {}};
  }
  return shell;
}

void removeShellLesson(const UserShell& shell) {
  if (shell.lessonDirectory.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(shell.lessonDirectory, ignored);
}
