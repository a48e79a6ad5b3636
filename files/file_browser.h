// The file list browser: a file mask edited from the list directory, the file picker on it,
// and the chosen file shown through the viewer (ZIP archives through pkunzip) or, in tag mode,
// added to the upload list; the picker comes back on the file's directory each time.
#pragma once
#include <string>
#include <string_view>

enum BrowseMode { ViewMode = 0, TagMode = 1 };

extern int browseMode;

// The mask edit in a mode, then the browser, until Esc returns to the main menu.
void editFileMask(int mode);
// View mode, no mask edit asked for (tests and restarts).
void resetFileBrowser();
// The view command for a chosen path: pkunzip for a path holding ".ZIP", else the viewer.
std::string viewCommand(std::string_view path);
// Everything before a path's last backslash, followed by "\*.*".
std::string directoryMaskOf(std::string_view path);
