// State of the download attempt series.
#include "runs/attempts.h"

unsigned attemptCount = 0;
int quitAfterRun = 0;
