// Credits, documents and the error box.
#include "files/documents.h"

#include <string>

#include "boards/config_file.h"
#include "files/credits_image.h"
#include "platform/platform.h"
#include "runs/command_runner.h"
#include "toolkit/cleared_screen.h"
#include "toolkit/error_box.h"
#include "toolkit/help_topics.h"
#include "toolkit/operation.h"
#include "toolkit/sub_menu.h"
#include "toolkit/text_length.h"

// Lets the user pick the credits or one of two documents from a sub-menu. A document goes to the
// viewer set in the configuration, while the credits are drawn directly and stay until a key is
// read. The file is looked for first, so a missing one ends in the error box and no viewer is
// started.
void showDocument(const char* fileName, const char* shownName) {
  if (!fileExists(fileName)) {
    showNotFound(shownName);
    return;
  }
  const std::string viewer(fieldText(configRecord.listUtility, sizeof configRecord.listUtility));
  runCommand(" " + viewer + " " + fileName, false);
}

void showCredits() {
  withClearedScreen([] {
    showCreditsImage();
    writeStandardOutput("Hit Key to Continue\n");
    readConsoleKey();
  });
}

void miscMenu() {
  static constexpr SubMenuItem items[] = {
      {1, "Credits", helpCredits, "Kestrin Credits"},
      {10, "Pelko Docs", helpPelkoDocumentation, "Pelko Documentation"},
      {22, "Kestrin Docs", helpKestrinDocumentation, "Kestrin Documentation"},
  };
  const int choice = runSubMenu(9, 22, 12, 58, items);
  takeMainMenuOffScreen();
  // The choice is matched against the first letters of the items, so any other value shows
  // nothing, with the main menu already off the screen.
  switch (choice) {
    case 'C': showCredits(); break;
    case 'P': showDocument("PELKO.DOC", "Pelko.Doc"); break;
    case 'K': showDocument("KESTRIN.DOC", "Kestrin.Doc"); break;
    default: break;
  }
}
