// The one interface between the program and the operating system: the 80 x 25 screen and its
// windows, menus and pick lists, the key reader and the clock, the console's standard output
// and outside programs, DOS files, paths and directory searches. Everything in shell/, boards/,
// runs/, files/ and toolkit/ reaches the system through this header alone; the state behind it
// (the cells, the terminal, the drive table) stays inside platform/.
#pragma once

#include "platform/ascii.h"
#include "platform/attributes.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/dos_search.h"
#include "platform/help_category.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/menu.h"
#include "platform/pick_list.h"
#include "platform/programs.h"
#include "platform/screen.h"
#include "platform/status.h"
#include "platform/user_shell.h"
#include "platform/utf8.h"
#include "platform/window.h"
