// The clock on the status line and the user keys.
#include "shell/status_lines.h"

#include <cstdio>
#include <string>

#include "boards/config_file.h"
#include "boards/status_line_text.h"
#include "platform/platform.h"
#include "runs/command_runner.h"
#include "toolkit/text_length.h"

// Draws the time on the bottom line and runs the user commands, whose text comes from the
// configuration record.
void showClock() {
  const TimeOfDay now = timeOfDay();
  char text[16];
  // The remainders keep each part to two digits, so the text takes 8 characters and its NUL.
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(now.hours) % 100u,
                static_cast<unsigned>(now.minutes) % 100u, static_cast<unsigned>(now.seconds) % 100u);
  printAt(24, 69, text, statusLineAttr);
}

void runKeyCommand(int n) {
  const std::string command(fieldText(configRecord.keyCommand[n], sizeof configRecord.keyCommand[n]));
  runCommand(command, false);
}
