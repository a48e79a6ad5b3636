// The demo's simulated boards: folders of the board directory (BBS\<phone number>\) that hold
// BOARD.TXT (NAME=, LIST=, BUSY= the number of first calls answered busy), the board's
// new-file list, FILES\ with what can be downloaded, and UPLOADS\ for what comes in.
#pragma once
#include <string>
#include <vector>

#include "settings.h"

// True when the board directory has a folder for the number.
bool isDemoBoard(const Settings& settings, const std::string& number);
// A simulated call; the exit code. PELKO_DELAY sets the pause after each line (150 ms).
int callDemoBoard(const Settings& settings, const std::string& number, const std::vector<std::string>& requests);
