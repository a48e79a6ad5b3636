// The help category that F1 shows: menus, fields, pickers and windows keep it current.
#pragma once

using HelpCategory = int;

// 0 means none.
extern HelpCategory currentHelpCategory;
