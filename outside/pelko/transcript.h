// The transcript Pelko writes on standard output while Kestrin shows it.
#pragma once
#include <string>
#include <string_view>

// Writes one line and flushes it, so each step shows as it happens; with a call log open, the
// line goes there too (the password, when known, as ****).
void say(std::string_view line);
// Appends this call's transcript to PELKO.LOG in the current directory, after a line with the
// time and the command line, so that it can be read after Kestrin has cleared the screen. A log
// over 256 KB is moved to PELKO.OLD first. False (and said) when the log cannot be written.
bool startCallLog(const std::string& commandLine);
// The text with the password (when one is known) as ****.
std::string masked(std::string_view text);
// Board output made fit to show: control bytes as \r, \n or \xHH, and the password (when one
// is known) as ****.
std::string shownText(std::string_view text);
// The password that shownText hides; empty when none was read.
void hideInTranscript(std::string_view secret);
