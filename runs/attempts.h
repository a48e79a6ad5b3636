// The user's answers from the attempts window, carried into the run and the main menu.
#pragma once

// Runs still allowed in a series.
extern unsigned attemptCount;
// 1 when the program is to end after the series.
extern int quitAfterRun;
