// The Pelko operations of the main menu: get a board's new-file list, fetch named files, and
// retry the last request.
#pragma once

void getNewList();
