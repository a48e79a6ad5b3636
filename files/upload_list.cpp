// Tagging files into the upload list, and viewing and deleting it.
#include "files/upload_list.h"

#include <string>

#include "boards/config_file.h"
#include "boards/text_length.h"
#include "files/documents.h"
#include "files/file_browser.h"
#include "platform/dos_files.h"
#include "shell/main_menu.h"
#include "shell/sub_menu.h"

void tagFile(std::string_view path) {
  const std::string listName =
      std::string(fieldText(configRecord.listDirectory, sizeof configRecord.listDirectory)) + "up.lst";
  FileHandle list = openFile(listName, OpenMode::Append);
  if (list == noFile) {
    showErrorBox("Up.Lst", "Could not be written.");
    return;
  }
  const std::string line = std::string(path) + "\r\n";
  writeFile(list, line.data(), line.size());
  closeFile(list);
}

void tagUploadMenu() {
  lastChoice = 'T';
  static constexpr SubMenuItem items[] = {
      {1, "Tag Files", 28, "Tag Files for Upload"},
      {12, "View Tags", 29, "View Upload File List"},
      {23, "Delete Tags", 30, "Delete Upload File List"},
  };
  const int choice = runSubMenu(9, 19, 12, 61, items);
  takeMainMenuOffScreen();
  switch (choice) {
    case 'T': editFileMask(TagMode); break;
    case 'V': showDocument("UP.LST", "Up.Lst"); break;
    case 'D':
      if (fileExists("UP.LST")) removeFile("UP.LST");
      break;
    default: break;
  }
}
