// The red error box: the bell, a name, what is wrong with it, and a key to go on. It reports a
// missing document or list, and every file that could not be read or written.
#pragma once
#include <string_view>

// The advice of its third line says what to look at.
void showErrorBox(std::string_view name, std::string_view message,
                  std::string_view advice = "Please check your directories.");
// The box with "Was not found.".
void showNotFound(std::string_view name);
