// The upload list: full paths of tagged files, one a line with CR LF, in the list directory.
#pragma once
#include <string_view>

// Appends a tagged file's path to "up.lst" in the list directory; nothing is written when
// the list cannot be opened.
void tagFile(std::string_view path);
