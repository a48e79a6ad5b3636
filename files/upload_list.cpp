// Tagging files into the upload list, and viewing and deleting it.
#include "files/upload_list.h"

#include <string>

#include "boards/config_file.h"
#include "files/documents.h"
#include "files/file_browser.h"
#include "platform/platform.h"
#include "toolkit/error_box.h"
#include "toolkit/help_topics.h"
#include "toolkit/operation.h"
#include "toolkit/sub_menu.h"
#include "toolkit/text_length.h"

namespace {
// The list in the list directory, as tagging writes it and the Ctrl-M reference names it.
std::string uploadListName() {
  return std::string(fieldText(configRecord.listDirectory, sizeof configRecord.listDirectory)) + "UP.LST";
}
}  // namespace

void tagFile(std::string_view path) {
  const std::string listName = uploadListName();
  const bool existed = entryExists(listName);
  FileHandle list = openFile(listName, OpenMode::Append);
  const std::string line = std::string(path) + "\r\n";
  const bool written = appendRecord(list, line.data(), line.size());
  closeFile(list);
  if (written) return;
  if (!existed) removeFile(listName);  // no empty list left behind by a failed first tag
  showErrorBox("Up.Lst", "Could not be written.");
}

void tagUploadMenu() {
  static constexpr SubMenuItem items[] = {
      {1, "Tag Files", helpTagFiles, "Tag Files for Upload"},
      {12, "View Tags", helpViewTags, "View Upload File List"},
      {23, "Delete Tags", helpDeleteTags, "Delete Upload File List"},
  };
  const int choice = runSubMenu(9, 19, 12, 61, items);
  takeMainMenuOffScreen();
  switch (choice) {
    case 'T': editFileMask(TagMode); break;
    case 'V': showDocument(uploadListName().c_str(), "Up.Lst"); break;
    case 'D':
      if (fileExists(uploadListName())) removeFile(uploadListName());
      break;
    default: break;
  }
}
