// A long list made ready for less without making the user wait for all of it: the whole file
// is read once, in pieces by as many threads as help, to learn whether less can show it as it
// is and, where not, how long each piece is once converted; then less can start at once on a
// converted copy of its final length whose first and last pieces are in place, while a process
// of its own converts the rest (less reads through a file no faster than that, and its end
// and its length are right from the first).
#pragma once
#include <sys/types.h>

struct PagedList {
  int shown = -1;         // the file itself, or its copy; -1 when none could be made
  pid_t converting = -1;  // the process still converting the copy, or -1
};

// The input is a regular file of `size` bytes, at its start.
PagedList largeListForLess(int input, off_t size);
