// The one interface between the toolkit and the user's terminal: showing the cells, waiting
// for keys, the DOS-style standard output, pausing and ending the process. It runs on the real
// terminal or, in tests, on the headless console.
#pragma once
#include <string_view>

// What waitKeyEvent returns when no key came.
constexpr int noKeyTimeout = -1;   // the deadline passed
constexpr int noKeySecond = -2;    // a new second of the clock began

// Takes over the terminal. False, with a message on standard error and nothing sent, when there
// is none or it cannot move the cursor (TERM=dumb).
bool startConsole();
// Gives the terminal back as it was. Safe to call more than once.
void stopConsole();
// True while a console is in use (the terminal, or a test's headless one).
bool consoleInUse();
// The terminal's descriptor for outside programs; -1 when there is none.
int consoleTerminalDescriptor();

// Sends the cells and the cursor that changed since the last frame.
void presentScreen();
// Presents, then waits for the next key event until the clock reaches deadlineTick (-1: no
// deadline). With wakeEachSecond it also returns noKeySecond when a second of the clock begins.
// Arrow keys from mouse movement carry keyMouseMotion.
int waitKeyEvent(long long deadlineTick, bool wakeEachSecond);
// Drops every key typed so far and not yet read.
void flushKeyboard();
// Waits for a number of clock ticks without reading keys; keys typed meanwhile stay buffered.
void delayTicks(long long ticks);

// DOS standard output: text written at the cursor in the attributes already there; line feed,
// carriage return, backspace and bell act as on a console. Once the terminal has been given
// back, it goes to the process's standard output.
void writeStandardOutput(std::string_view text);

// Around an outside program: the terminal is handed over showing the cells as they are (the
// cursor where the screen cursor stands), and taken back with every cell repainted.
void suspendConsole();
void resumeConsole();
// Text that the platform writes while an outside program has the terminal (the command
// interpreter's messages).
void writeWhileSuspended(std::string_view text);
// The terminating signal once one has arrived (waits for outside programs should end), else 0.
int terminationSignal();

// What SIGTERM and SIGHUP (and the terminal closing) run; it must end the process.
void setTerminationAction(void (*action)());
// Ends the program through the termination action (its orderly exit) where one is set, else
// ends the process with status 1: for a window that must open and cannot, and for the end of
// the shutdown countdown.
[[noreturn]] void terminateProgram();
// The toolkit's state as at program start: no windows, no hot keys, no queued key, no idle
// action, no help category, status 0, a colour display (tests and restarts).
void resetToolkitState();
// Ends the process with the terminal restored.
[[noreturn]] void endProcess(int status);
