// The one interface between the program and the operating system: the 80 x 25 screen and its
// windows, menus and pick lists, the key reader and the clock, the console's standard output
// and outside programs, DOS files, paths and directory searches. Everything in shell/, boards/,
// runs/, files/ and toolkit/ reaches the system through this header alone; the state behind it
// (the cells, the terminal, the drive table) stays inside platform/.
#pragma once

#include "platform/dos/ascii.h"
#include "platform/windows/attributes.h"
#include "platform/terminal/clock.h"
#include "platform/terminal/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_search.h"
#include "platform/windows/help_category.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/menu.h"
#include "platform/windows/pick_list.h"
#include "platform/programs/programs.h"
#include "platform/windows/screen.h"
#include "platform/windows/status.h"
#include "platform/programs/user_shell.h"
#include "platform/terminal/utf8.h"
#include "platform/windows/window.h"
