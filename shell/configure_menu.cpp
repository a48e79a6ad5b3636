// The Configure Stuff sub-menu: the board editor, Kestrin's configuration form, and Pelko's own
// configuration dialogue.
#include "shell/configure_menu.h"

#include "boards/board_editor.h"
#include "boards/config_file.h"
#include "runs/command_runner.h"
#include "toolkit/help_topics.h"
#include "toolkit/sub_menu.h"

void configureMenu() {
  static constexpr SubMenuItem items[] = {
      {1, "BBS's", helpBbsEntries, nullptr},
      {8, "Things", helpConfigurationForm, nullptr},
      {16, "Pelko", helpPelkoConfiguration, nullptr},
  };
  switch (runSubMenu(9, 28, 11, 51, items)) {
    case 'B': editBoards(); break;
    case 'T': editConfiguration(); break;
    case 'P': runCommand("pelko config", false); break;
    default: break;
  }
}
