// The signals a full-screen program must take: the terminating ones (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT), a resize, and job control (SIGTSTP, SIGCONT) come through a self-pipe that the key
// wait polls; a watchdog ends the program when a terminating signal is not taken up in time; a
// crash restores the terminal before it ends the program.
#pragma once

// What the signals do to the terminal. `restoreNow` runs in a signal handler or on the
// watchdog's thread, so it may do only what is safe there (write, tcsetattr).
struct SignalActions {
  void (*restoreNow)();
  void (*resized)();
  void (*leaveForStop)();  // the terminal as the user had it, before the stop itself
  void (*retakeAfterContinue)();
  void (*terminate)();  // ends the program
};

// Handlers, the self-pipe and the watchdog; false (and nothing left installed) when the pipe
// cannot be made.
bool signalsStart(const SignalActions& actions);
// Every handler back to the default and the pipe closed.
void signalsStop();
// The handlers again, after an outside program that ran with SIGINT and SIGQUIT ignored.
void signalsRetake();
// The descriptor to poll: readable when a signal has arrived.
int signalDescriptor();
// Does what the signals that arrived ask, in order.
void handleArrivedSignals();
// The terminating signal that arrived, or 0.
int arrivedTermination();
// The program has taken the termination up: the watchdog leaves the end to it.
void terminationTakenUp();
// The terminal hung up with no SIGHUP sent here: ended as a SIGHUP would have ended it.
void noteHangUp();
