// Finding programs, starting them with their argument vectors and descriptors, and waiting
// for them (a terminating signal to Kestrin passed on).
#include "platform/programs/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <strings.h>

#include "platform/terminal/console.h"
#include "platform/dos/dos_paths.h"
#include "platform/programs/process_runner.h"
#include "platform/programs/user_shell.h"

namespace {
// When the first download series began, or 0 before one.
timespec downloadsBegan{};

bool before(const timespec& a, const timespec& b) { return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec); }

// A program that can be run; where `trusted` is false, only one that was there, unchanged,
// when the first download series began: a board's file may have landed in that directory.
// (A file's time may lag the clock by a tick, far less than a board takes to send one.)
bool isExecutableFile(const std::string& path, bool trusted = true) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0 &&
         (trusted || downloadsBegan.tv_sec == 0 || !before(downloadsBegan, info.st_ctim));
}

// The executable entry of a host directory named like the given name, exactly or without case.
std::string findInDirectory(const std::string& directory, const std::string& name, bool trusted) {
  if (isExecutableFile(directory + "/" + name, trusted)) return directory + "/" + name;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0 && isExecutableFile(directory + "/" + entry->d_name, trusted) &&
        (found.empty() || found > entry->d_name)) {
      found = entry->d_name;
    }
  }
  closedir(dir);
  return found.empty() ? std::string() : directory + "/" + found;
}

std::vector<std::string> searchDirectories() {
  std::vector<std::string> directories{hostCurrentDirectory()};
  const char* setting = std::getenv("PATH");
  std::string_view path = setting != nullptr ? setting : "/usr/bin:/bin";
  while (!path.empty()) {
    const size_t end = std::min(path.find(':'), path.size());
    directories.emplace_back(end == 0 ? "." : path.substr(0, end));
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return directories;
}

// Runs the program in the child; if it cannot be run, the child tells the parent through the
// error pipe (whose end closes by itself on a successful exec) and ends.
[[noreturn]] void execInChild(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment, int errorPipe) {
  for (const std::string& setting : environment) {
    const size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH}) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  const int error = errno;
  (void)!write(errorPipe, &error, sizeof error);
  _exit(127);
}

constexpr int childGraceMilliseconds = 3000;

int statusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 256 + WTERMSIG(waitStatus); }

// Waits for the children. A terminating signal to Kestrin is passed on to them; those still
// running after a grace period (an interactive shell ignores SIGTERM) are killed.
int waitForChildren(const std::vector<pid_t>& children) {
  std::vector<int> statuses(children.size(), -1);
  std::vector<bool> done(children.size(), false);
  bool forwarded = false;
  int forwardedFor = 0;  // milliseconds since the signal was passed on
  size_t left = children.size();
  while (left > 0) {
    if (terminationSignal() != 0) {
      if (!forwarded) {
        forwarded = true;
        for (size_t i = 0; i < children.size(); ++i) {
          if (!done[i]) kill(children[i], terminationSignal());
        }
      }
      if (forwardedFor >= childGraceMilliseconds) {
        for (size_t i = 0; i < children.size(); ++i) {
          if (!done[i]) kill(children[i], SIGKILL);
        }
      }
    }
    for (size_t i = 0; i < children.size(); ++i) {
      if (done[i]) continue;
      int status = 0;
      const pid_t ended = waitpid(children[i], &status, terminationSignal() != 0 ? WNOHANG : 0);
      if (ended == children[i] || (ended < 0 && errno == ECHILD)) {
        if (ended == children[i]) statuses[i] = statusOf(status);
        done[i] = true;
        --left;
      }
    }
    if (left > 0 && terminationSignal() != 0) {
      usleep(50000);
      forwardedFor += 50;
    }
  }
  return statuses.back();
}

// Makes a descriptor the child's standard one, kept open across exec (the terminal may already
// be that descriptor when Kestrin was started with it closed).
void giveDescriptor(int fd, int standard) {
  if (fd == standard) {
    fcntl(fd, F_SETFD, 0);
  } else {
    dup2(fd, standard);
  }
}

// True when the child reported through its error pipe that its program could not be run.
bool execFailed(int errorPipe) {
  int error = 0;
  ssize_t n;
  while ((n = read(errorPipe, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(errorPipe);
  return n > 0;
}
}  // namespace

int runPipeline(std::vector<PreparedStage>& stages) {
  std::vector<pid_t> children;
  const int terminal = consoleTerminalDescriptor();
  // A console without a terminal (the tests' headless one) gives outside programs no input.
  int previousRead = consoleInUse() && terminal < 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : terminal;
  const std::string directory = hostCurrentDirectory();
  bool failed = false;
  std::vector<UserShell> shells(stages.size());
  for (size_t i = 0; i < stages.size(); ++i) {
    if (stages[i].userShell) {
      shells[i] = prepareUserShell();
      stages[i].program = shells[i].program;
      stages[i].arguments = shells[i].arguments;
    }
    int pipeFds[2] = {-1, -1}, errorPipe[2] = {-1, -1};
    if (i + 1 < stages.size() && pipe2(pipeFds, O_CLOEXEC) != 0) break;
    if (pipe2(errorPipe, O_CLOEXEC) != 0) break;
    const pid_t child = fork();
    if (child == 0) {
      const int in = stages[i].input >= 0 ? stages[i].input : previousRead;
      const int out = stages[i].output >= 0 ? stages[i].output : pipeFds[1] >= 0 ? pipeFds[1] : terminal;
      if (in >= 0) giveDescriptor(in, STDIN_FILENO);
      if (out >= 0) giveDescriptor(out, STDOUT_FILENO);
      if (terminal >= 0) giveDescriptor(terminal, STDERR_FILENO);
      if (chdir(directory.c_str()) != 0) _exit(127);
      execInChild(stages[i].program, stages[i].arguments, shells[i].environment, errorPipe[1]);
    }
    close(errorPipe[1]);
    if (previousRead >= 0 && previousRead != terminal) close(previousRead);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    previousRead = pipeFds[0];
    if (child > 0) children.push_back(child);
    failed = execFailed(errorPipe[0]) || failed;
  }
  if (previousRead >= 0 && previousRead != terminal) close(previousRead);
  closeStages(stages);
  const int status = waitForChildren(children);
  for (const UserShell& shell : shells) removeShellLesson(shell);
  return children.size() == stages.size() && !failed ? status : -1;
}

bool isDosPathWord(std::string_view word) {
  const bool drive = word.size() >= 2 && word[1] == ':' &&
                     ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'));
  return drive || word.find('\\') != std::string_view::npos;
}

void closeStages(std::vector<PreparedStage>& stages) {
  for (PreparedStage& s : stages) {
    if (s.input >= 0) close(s.input);
    if (s.output >= 0) close(s.output);
    s.input = s.output = -1;
  }
}

std::string findProgram(std::string_view name, bool withDosExtensions) {
  if (name.empty()) return {};
  if (isDosPathWord(name)) {
    const std::string host = resolveExisting(name);
    return isExecutableFile(host) ? host : std::string();
  }
  if (name.find('/') != std::string_view::npos) return isExecutableFile(std::string(name)) ? std::string(name) : "";
  const std::string plain(name);
  std::vector<std::string> names{plain};
  if (withDosExtensions && plain.find('.') == std::string::npos) {
    names.push_back(plain + ".COM");
    names.push_back(plain + ".EXE");
  }
  const std::string here = hostCurrentDirectory();
  for (const std::string& directory : searchDirectories()) {
    const bool trusted = directory != here && directory != ".";  // where downloads may land
    for (const std::string& candidate : names) {
      const std::string found = findInDirectory(directory, candidate, trusted);
      if (!found.empty()) return found;
    }
  }
  return {};
}

void noteDownloadsBegin() {
  if (downloadsBegan.tv_sec == 0) clock_gettime(CLOCK_REALTIME, &downloadsBegan);
}

void forgetDownloads() { downloadsBegan = timespec{}; }

int runProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return -1;
  const std::string program = findProgram(arguments[0], true);
  if (program.empty()) return -1;
  suspendConsole();
  PreparedStage stage{program, arguments};
  std::vector<PreparedStage> stages{stage};
  const int result = runPipeline(stages);
  resumeConsole();
  return result;
}

PipedProgram startWithPipes(const std::vector<std::string>& arguments, const std::string& directory) {
  PipedProgram started;
  const std::string program = arguments.empty() ? std::string() : findProgram(arguments[0], false);
  int input[2] = {-1, -1}, output[2] = {-1, -1}, errors[2] = {-1, -1}, errorPipe[2] = {-1, -1};
  const auto closeAll = [&] {
    for (int fd : {input[0], input[1], output[0], output[1], errors[0], errors[1], errorPipe[0], errorPipe[1]}) {
      if (fd >= 0) close(fd);
    }
  };
  if (program.empty() || pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0 ||
      pipe2(errorPipe, O_CLOEXEC) != 0) {
    closeAll();
    return started;
  }
  const pid_t child = fork();
  if (child == 0) {
    giveDescriptor(input[0], STDIN_FILENO);
    giveDescriptor(output[1], STDOUT_FILENO);
    giveDescriptor(errors[1], STDERR_FILENO);
    setsid();
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
      const int error = errno;
      (void)!write(errorPipe[1], &error, sizeof error);
      _exit(127);
    }
    execInChild(program, arguments, {}, errorPipe[1]);
  }
  close(errorPipe[1]);
  errorPipe[1] = -1;
  const bool failed = child < 0 || execFailed(errorPipe[0]);
  errorPipe[0] = -1;  // execFailed closed it
  if (failed) {
    closeAll();
    if (child > 0) waitpid(child, nullptr, 0);
    return started;
  }
  close(input[0]);
  close(output[1]);
  close(errors[1]);
  started = {input[1], output[0], errors[0], child};
  return started;
}
