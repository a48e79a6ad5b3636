// The toolkit's last status and the messages of its codes.
#pragma once
#include <string_view>

// 0 for success, 1 when the user pressed Esc; the other codes name failures.
extern int toolkitStatus;

enum ToolkitStatusCode {
  statusOk = 0, statusEscape = 1, statusNoMemory = 2, statusNotFound = 3, statusNoActiveWindow = 4,
  statusBadCoordinates = 5, statusBadFormat = 6, statusNoFields = 7, statusTooLong = 8,
  statusBadBoxType = 9, statusNoBorder = 10, statusNoHidden = 11, statusNotHidden = 12,
  statusNoSelectable = 13, statusNoItems = 14, statusNoMenuEnd = 15, statusNoMenu = 16,
  statusNoMenuBegin = 17, statusNoForm = 18, statusNoFormBegin = 19, statusNoHelp = 20,
  statusHelpOverflow = 21, statusHelpUnderflow = 22, statusDosError = 23, statusNoFiles = 24,
  statusBadTag = 25, statusBadPath = 26,
};

// The message of a status code; an empty text for a code outside 0 to 26.
std::string_view statusMessage(int code);
