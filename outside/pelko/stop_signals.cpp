/*
 * Turns three stop signals into one flag; without SA_RESTART, blocking calls they interrupt can
 * return early.
 */
#include "stop_signals.h"

#include <initializer_list>

volatile std::sig_atomic_t stopRequested = 0;

namespace {
void requestStop(int) { stopRequested = 1; }
}

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}
