// Tagging files into the upload list, and viewing and deleting it.
#include "files/upload_list.h"

#include <string>

#include "boards/config_file.h"
#include "boards/text_length.h"
#include "files/documents.h"
#include "files/file_browser.h"
#include "platform/dos_files.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "runs/command_runner.h"
#include "shell/main_menu.h"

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
  beginMenu(9, 19, 12, 61, 3, 0x6E, 0x4F, addShadow);
  addMenuItem(0, 1, "Tag Files", 'T', 'T', nullptr, 28);
  addMenuDescription(1, 5, 0x4E, "Tag Files for Upload");
  addMenuItem(0, 12, "View Tags", 'V', 'V', nullptr, 29);
  addMenuDescription(1, 5, 0x4E, "View Upload File List");
  addMenuItem(0, 23, "Delete Tags", 'D', 'D', nullptr, 30);
  addMenuDescription(1, 5, 0x4E, "Delete Upload File List");
  endMenu('T', menuHorizontal, 0, 2, 0x4F, 0x4E, 0x4F, 0x30);
  const int choice = runMenu();
  takeMainMenuOffScreen();
  switch (choice) {
    case 'T': editFileMask(TagMode); break;
    case 'V':
      if (!fileExists("UP.LST")) {
        showNotFound("Up.Lst");
      } else {
        const std::string viewer(fieldText(configRecord.listUtility, sizeof configRecord.listUtility));
        runCommand(" " + viewer + " UP.LST", false);
      }
      break;
    case 'D':
      if (fileExists("UP.LST")) removeFile("UP.LST");
      break;
    default: break;
  }
}
