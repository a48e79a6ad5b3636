// The upload list: full paths of tagged files, one a line with CR LF, kept as UP.LST in the
// list directory (found without regard to case) for tagging, viewing and deleting.
#pragma once
#include <string_view>

// The Tag U/L sub-menu: Tag Files, View Tags, Delete Tags.
void tagUploadMenu();
// Appends a tagged file's path to the list, the whole line or nothing; a list that cannot be
// written is reported in the error box.
void tagFile(std::string_view path);
