// "pelko config": PELKO.CFG in the user's editor, created first from a commented template,
// and checked afterwards.
#pragma once
#include <string>
#include <vector>

#include "settings.h"

// Every fault of PELKO.CFG, the scripts it names and the password file, as "FILE:LINE: what".
std::vector<std::string> settingsFaults();
// The exit code: 0 once the file is in order, exitConfigError when the user stops with faults.
int configure();
