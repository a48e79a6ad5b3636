// Status codes and their messages, as the program writes them at exit.
#include "platform/windows/status.h"

#include <array>

int toolkitStatus = 0;

namespace {
constexpr std::array<std::string_view, 27> messages = {
    "No error", "Escape key was pressed", "Memory allocation error", "Record not found",
    "No active window", "Invalid coordinates", "Invalid format string", "No input fields defined",
    "String is too long", "Invalid box type", "Window has no border", "No hidden windows",
    "Window is not hidden", "No selectable menu items", "No menu items defined",
    "No end of menu specified", "No menu defined", "No begin of menu specified", "No form defined",
    "No begin of form specified", "No help record defined", "Help stack overflow",
    "Help stack underflow", "DOS error", "No files matched filespec", "Invalid tag identifier",
    "Path invalid or not found",
};
}  // namespace

std::string_view statusMessage(int code) {
  if (code < 0 || code >= static_cast<int>(messages.size())) return {};
  return messages[code];
}
