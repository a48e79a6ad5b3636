// KESTRIN.CFG: one 147-byte record with the viewer's command word, the list directory and the
// three user commands with their descriptions; its form and the Configure Stuff sub-menu.
#pragma once

#include <cstddef>

#include "platform/platform.h"

struct ConfigRecord {
  char listUtility[9];
  char keyDescription[3][9];
  char keyCommand[3][25];
  char listDirectory[36];
};
static_assert(sizeof(ConfigRecord) == 147 && offsetof(ConfigRecord, keyCommand) == 36 &&
              offsetof(ConfigRecord, listDirectory) == 111);

constexpr const char* configFileName = "KESTRIN.CFG";

extern ConfigRecord configRecord;
extern FileHandle configFile;  // open only while the record is read or written

// Creates KESTRIN.CFG with its defaults when it is missing (whole or not at all), then opens the
// form at once. A file that cannot be created, or exists and cannot be read, is reported, and
// the defaults serve for this run.
void createMissingConfigFile();
// The record all zeros and no file open (tests and restarts).
void resetConfigFile();
// Reads the record from KESTRIN.CFG; one that cannot be read leaves the record in memory as it is.
void loadConfigRecord();
// The configuration form: saves on Enter (a save that fails is reported and keeps the typed
// values for this run), and otherwise reloads the record; the status lines are redrawn.
void editConfiguration();
