// The transcript Pelko writes on standard output while Kestrin shows it.
#pragma once
#include <string>
#include <string_view>

// Writes one line and flushes it, so each step shows as it happens; with a call log open, the
// line goes there too. The password, when known, shows as ****, and whatever is not printable
// text as \xHH, so nothing that came from a board can reach the terminal as a control sequence.
// Past a megabyte of lines in one call, lines are only counted: the result line says how many.
void say(std::string_view line);
// A count as the transcript writes it: 10,000.
std::string countedText(long long number);
// The call's last line: "Done.  Exit code 0." or "Failed.  Exit code N.".
void sayResult(int exitCode);
// Shows a line of progress in place of the last one, on a terminal only (a carriage return,
// then the line as say filters it); the next say takes its place. PELKO.LOG never gets it.
void showProgress(std::string_view line);
// Clears the progress line, if one is shown.
void endProgress();
// The width of the terminal that standard output is, 80 where it tells none.
size_t terminalColumns();
// The printable-text filter of say: printable ASCII and well-formed UTF-8 characters kept,
// every other byte (controls, C1, broken sequences) as \xHH.
std::string terminalText(std::string_view line);
// Appends this call's transcript to PELKO.LOG in the current directory, after a line with the
// time and the command line, so that it can be read after Kestrin has cleared the screen. A log
// over 256 KB is moved to PELKO.OLD first. False (and said) when the log cannot be written or
// is not a regular file: a link is never followed, a FIFO never waited on.
bool startCallLog(const std::string& commandLine);
// The text with the password (when one is known) as ****.
std::string masked(std::string_view text);
// The last `most` characters of the text with the password masked first, then cut; a piece of
// the password that the cut or the text's end leaves at an edge is masked as well.
std::string maskedTail(std::string_view text, size_t most);
// Board output made fit to show: control bytes as \r, \n or \xHH, and the password (when one
// is known) as ****.
std::string shownText(std::string_view text);
// The password that shownText hides; empty when none was read.
void hideInTranscript(std::string_view secret);
