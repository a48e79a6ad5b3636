// The upload list: full paths of tagged files, one a line with CR LF, written as "up.lst" in
// the list directory and viewed and deleted as UP.LST in the current directory.
#pragma once
#include <string_view>

// The Tag U/L sub-menu: Tag Files, View Tags, Delete Tags.
void tagUploadMenu();
// Appends a tagged file's path to the list; a list that cannot be opened is reported in the
// error box and nothing is written.
void tagFile(std::string_view path);
