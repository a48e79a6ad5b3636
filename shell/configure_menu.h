// The "Configure Stuff" sub-menu of the main menu: BBS's, Things, Pelko.
#pragma once

void configureMenu();
