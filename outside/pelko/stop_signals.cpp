#include "stop_signals.h"

#include <initializer_list>

#include <unistd.h>

volatile std::sig_atomic_t stopRequested = 0, callLimitPassed = 0;

namespace {
void requestStop(int) { stopRequested = 1; }
void limitPassed(int) {
  callLimitPassed = 1;
  stopRequested = 1;
}
}  // namespace

void stopAfter(unsigned seconds) {
  struct sigaction action {};
  action.sa_handler = limitPassed;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  alarm(seconds);
}

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}
