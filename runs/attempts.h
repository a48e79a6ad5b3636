// The download series: the attempts window, the attempt loop with its abort window between
// runs, and the shutdown countdown that may follow.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Runs still allowed in a series.
extern unsigned attemptCount;
// 1 when the program is to end after the series.
extern int quitAfterRun;

// The most words a downloader command line may split into.
constexpr size_t maximumWords = 29;

// No attempts and no shutdown asked for (tests and restarts).
void resetAttempts();
// The user backed out: clears quitAfterRun, then returns to the main menu.
[[noreturn]] void cancelOperation();
// Asks for the number of attempts and whether to quit afterwards; Esc cancels the operation.
void askAttempts();
// Runs the downloader up to attemptCount times, until a run succeeds or a key stops the series.
void runAttempts(std::string_view commandLine);
// Ten seconds, one group a second, then the program ends; a key cancels back to the main menu.
[[noreturn]] void shutdownCountdown();
// The command line split as the attempt loop does: every blank from the second character on
// ends a word, so two blanks make an empty word and a final blank an empty last word.
std::vector<std::string> splitCommandLine(std::string_view commandLine);
