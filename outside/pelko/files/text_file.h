// Small text helpers for the readers of PELKO.CFG, the board scripts and the password file,
// which may come from any editor: a UTF-8 byte-order mark, and CR, LF or CR LF line ends.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The text without blanks, tabs and CRs around it.
std::string trimmed(const std::string& text);
// The whole file, at most maxBytes of it; false with the reason ("is a directory", "is not a
// regular file", "was not found", "is larger than N bytes") when it cannot be read. Opening
// never blocks: a FIFO or a device is refused, not waited on.
bool readText(const std::string& hostPath, std::string& text, std::string& why, size_t maxBytes = 1 << 20);
// The same for a file already open.
bool readOpenText(int fd, std::string& text, std::string& why, size_t maxBytes);
// The lines of a text, a leading byte-order mark skipped, each line without its end.
std::vector<std::string> textLines(std::string_view text);
// At most a line's worth of a text that came from a file, for a message that quotes it.
std::string quotedPart(std::string_view text);
