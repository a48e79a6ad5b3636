// "pelko config": PELKO.CFG in the user's editor, created first from a commented template,
// and checked afterwards.
#pragma once

// The exit code: 0 once the file is in order, exitConfigError when the user stops with faults.
int configure();
