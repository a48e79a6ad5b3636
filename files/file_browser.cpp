// Mask edit, picker loop and viewing for View File List and Tag Files.
#include "files/file_browser.h"

#include "boards/config_file.h"
#include "files/upload_list.h"
#include "platform/platform.h"
#include "runs/attempts.h"
#include "runs/command_runner.h"
#include "toolkit/file_picker.h"
#include "toolkit/form.h"
#include "toolkit/help_context.h"
#include "toolkit/help_topics.h"
#include "toolkit/operation.h"
#include "toolkit/palette.h"
#include "toolkit/text_length.h"
#include "toolkit/window_open.h"

int browseMode = ViewMode;

namespace {
constexpr size_t maskWidth = 35;
bool maskEditRequested = false;

// The hot-key action of Ctrl-D and Alt-Down: the picker ends and the mask edit follows.
void backToMaskEdit() {
  maskEditRequested = true;
  endPickList();
}

void browserOpenAction() {
  addShadow();
  windowBorderMessage(true, 9, " [ CTRL-D to change drives [ESC] to Abort] ", dialogTitle);
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view whiteSpace = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(whiteSpace);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(whiteSpace) - first + 1));
}

// The picker on a mask, again and again on the directory of each file viewed or tagged.
// True when Ctrl-D asked for the mask edit; false when the user left for the main menu.
bool browseFiles(std::string mask) {
  for (;;) {
    std::string path;
    {
      const ScopedHotKey ctrlD(keyCtrlD, backToMaskEdit), altDown(keyAltDown, backToMaskEdit);
      setHelpCategory(browseMode == ViewMode ? helpFileListPicker : helpTagFiles);
      maskEditRequested = false;
      path = pickFile(7, 9, 16, 67, singleLine, dialogFrame, windowText, selectionBar, 1, trimmed(mask), browserOpenAction);
    }
    if (path.empty()) return maskEditRequested;
    if (browseMode == TagMode) {
      tagFile(path);  // a list that cannot be written is reported; the picker comes back all the same
    } else {
      runCommand(viewCommand(path), false);
    }
    mask = directoryMaskOf(path);
  }
}
}  // namespace

std::string viewCommand(std::string_view path) {
  if (path.find(".ZIP") != std::string_view::npos) return "pkunzip -c " + std::string(path) + " | list /s";
  return std::string(fieldText(configRecord.listUtility, sizeof configRecord.listUtility)) + " " + std::string(path);
}

std::string directoryMaskOf(std::string_view path) {
  return std::string(path.substr(0, path.rfind('\\'))) + "\\*.*";
}

void editFileMask(int mode) {
  for (;;) {
    std::string mask = std::string(fieldText(configRecord.listDirectory, sizeof configRecord.listDirectory)) + "*.*";
    padRight(mask, maskWidth);
    char field[maskWidth + 1];
    copyToField(field, sizeof field, mask);
    setCursorShape(CursorShape::Underline);
    goOnUnlessOpened(openWindow(11, 13, 13, 66, doubleTopAndBottom, dialogFrame, windowText));
    addShadow();
    setWindowTitle("[ Edit File Mask [C/R] to keep [ESC] to abort]", titleCentred, dialogTitle);
    beginForm(hiddenField, hiddenFieldEditing);
    defineField(0, 1, field, "???????????????????????????????????", NoConversion, KeepText, nullptr, helpFileMask);
    readForm();
    if (toolkitStatus != statusOk) cancelOperation();  // as every cancel: no shutdown either
    closeWindow();
    browseMode = mode;
    if (!browseFiles(field)) return;
    mode = browseMode;
  }
}

void resetFileBrowser() {
  browseMode = ViewMode;
  maskEditRequested = false;
}
