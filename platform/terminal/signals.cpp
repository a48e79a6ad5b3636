#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {
SignalActions actionsNow{};
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t terminationRequested = 0;  // the terminating signal that arrived, or 0
// A stop signal that the program has not taken up within this time (it is busy in a long loop)
// ends it from the watchdog thread: the terminal restored, then exit 128 + N.
constexpr int watchdogMilliseconds = 300;
int watchdogPipe[2] = {-1, -1};
std::atomic<bool> takenUp{false};

void onSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (signal != SIGWINCH && signal != SIGTSTP && signal != SIGCONT) {
    terminationRequested = signal;
    if (watchdogPipe[1] >= 0) (void)!write(watchdogPipe[1], &byte, 1);
  }
  if (signalPipe[1] >= 0) (void)!write(signalPipe[1], &byte, 1);
  errno = saved;
}

// Ends the program for a stop signal that the main loop has not taken up in time, as it would
// have ended: the terminal as the user had it, exit 128 + N. Only what is safe from another
// thread at any moment is done: files are written whole or not at all, and a temporary left
// behind is removed at the next start.
void watchTerminations() {
  for (;;) {
    unsigned char byte = 0;
    if (read(watchdogPipe[0], &byte, 1) != 1) {
      if (errno == EINTR) continue;
      return;
    }
    pollfd none{-1, 0, 0};
    poll(&none, 1, watchdogMilliseconds);
    if (takenUp) continue;
    actionsNow.restoreNow();
    _exit(128 + terminationRequested);
  }
}

void startWatchdog() {
  if (watchdogPipe[0] >= 0 || pipe2(watchdogPipe, O_CLOEXEC) != 0) return;
  std::thread(watchTerminations).detach();
}

void onCrash(int signal) {
  actionsNow.restoreNow();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Terminating signals interrupt waits (no SA_RESTART), so a wait for an outside program sees them.
void installStopHandlers() {
  struct sigaction action{};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(s, &action, nullptr);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGWINCH, SIGTSTP, SIGCONT}) sigaction(s, &action, nullptr);
}

// A stop asked for (kill -TSTP, or a stop from the shell): the terminal as the user had it,
// then the stop itself. SIGTTIN and SIGTTOU keep their default, stopping at once: they come only
// while the program is in the background, where it cannot touch the terminal anyway.
void stopForJobControl() {
  actionsNow.leaveForStop();
  raise(SIGSTOP);
}
}  // namespace

bool signalsStart(const SignalActions& actions) {
  actionsNow = actions;
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  startWatchdog();
  installStopHandlers();
  struct sigaction crash{};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(s, &crash, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return true;
}

void signalsStop() {
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGPIPE}) {
    signal(s, SIG_DFL);
  }
  for (int& fd : signalPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void signalsRetake() { installStopHandlers(); }

int signalDescriptor() { return signalPipe[0]; }

void handleArrivedSignals() {
  unsigned char bytes[16];
  const ssize_t n = read(signalPipe[0], bytes, sizeof bytes);
  bool resized = false;
  for (ssize_t i = 0; i < n; ++i) {
    if (bytes[i] == SIGWINCH) {
      resized = true;
    } else if (bytes[i] == SIGTSTP) {
      stopForJobControl();
    } else if (bytes[i] == SIGCONT) {
      actionsNow.retakeAfterContinue();
      resized = false;  // repainted already
    } else {
      actionsNow.terminate();
    }
  }
  if (resized) actionsNow.resized();
}

int arrivedTermination() { return terminationRequested; }

void terminationTakenUp() { takenUp = true; }

void noteHangUp() {
  if (terminationRequested == 0) terminationRequested = SIGHUP;
}
