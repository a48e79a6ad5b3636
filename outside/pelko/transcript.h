// The transcript Pelko writes on standard output while Kestrin shows it.
#pragma once
#include <string>
#include <string_view>

// Writes one line and flushes it, so each step shows as it happens.
void say(std::string_view line);
// The text with the password (when one is known) as ****.
std::string masked(std::string_view text);
// Board output made fit to show: control bytes as \r, \n or \xHH, and the password (when one
// is known) as ****.
std::string shownText(std::string_view text);
// The password that shownText hides; empty when none was read.
void hideInTranscript(std::string_view secret);
