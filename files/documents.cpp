// Credits, documents and the error box.
#include "files/documents.h"

#include <string>

#include "boards/config_file.h"
#include "boards/text_length.h"
#include "files/credits_image.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/menu.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "runs/command_runner.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"

namespace {
// Shows a document through the viewer, or the error box when it is not there.
void showDocument(const char* fileName, const char* shownName) {
  if (!fileExists(fileName)) {
    showNotFound(shownName);
    return;
  }
  const std::string viewer(fieldText(configRecord.listUtility, sizeof configRecord.listUtility));
  runCommand(" " + viewer + " " + fileName, false);
}
}  // namespace

bool fileExists(std::string_view name) {
  FileHandle file = openFile(name, OpenMode::ReadOnly);
  const bool exists = file != noFile;
  closeFile(file);
  return exists;
}

void showErrorBox(std::string_view name, std::string_view message) {
  writeStandardOutput("\a");
  if (openWindow(3, 19, 10, 61, 1, 0x4E, 0x4E) == 0) exitProgram();
  setWindowTitle("[ ERROR ! ]", titleCentred, 0x4E);
  setWindowTextAttr(0x4F);
  windowCentre(1, name, 0x4F);
  windowCentre(2, message, 0x4F);
  windowPrint(3, 2, "Please check your directories.", 0x4F);
  windowCentre(5, "Hit Any Key to Continue", 0x4F);
  readConsoleKey();
  closeWindow();
}

void showNotFound(std::string_view name) { showErrorBox(name, "Was not found."); }

void showCredits() {
  SavedScreen saved;
  saveScreen(saved);
  writeStandardOutput(" \b");
  clearScreen();
  showCreditsImage();
  writeStandardOutput("Hit Key to Continue\n");
  readConsoleKey();
  restoreScreen(saved);
}

void miscMenu() {
  lastChoice = 'M';
  beginMenu(9, 22, 12, 58, 3, 0x6E, 0x4F, addShadow);
  addMenuItem(0, 1, "Credits", 'C', 'C', nullptr, 21);
  addMenuDescription(1, 5, 0x4E, "Kestrin Credits");
  addMenuItem(0, 10, "Pelko Docs", 'P', 'P', nullptr, 22);
  addMenuDescription(1, 5, 0x4E, "Pelko Documentation");
  addMenuItem(0, 22, "Kestrin Docs", 'K', 'K', nullptr, 23);
  addMenuDescription(1, 5, 0x4E, "Kestrin Documentation");
  endMenu('C', menuHorizontal, 0, 2, 0x4F, 0x4E, 0x4F, 0x30);
  const int choice = runMenu();
  takeMainMenuOffScreen();
  switch (choice) {
    case 'C': showCredits(); break;
    case 'P': showDocument("PELKO.DOC", "Pelko.Doc"); break;
    case 'K': showDocument("KESTRIN.DOC", "Kestrin.Doc"); break;
    default: break;
  }
}
