// SIGTERM, SIGINT and SIGHUP (Kestrin passes SIGTERM on when it is told to end) set a flag
// that the waits and transfers check, so a call ends with its temporary files removed.
#pragma once
#include <csignal>

extern volatile std::sig_atomic_t stopRequested;
void catchStopSignals();
// Stops the call as a stop signal would once the seconds have passed (CALLLIMIT=);
// callLimitPassed tells that it was the limit.
extern volatile std::sig_atomic_t callLimitPassed;
void stopAfter(unsigned seconds);
