// The Pelko operations of the main menu: get a board's new-file list, fetch named files, and
// retry the last request.
#pragma once

void getNewList();
void fetchNamedFiles();
void retryLastRequest();
// Bound to Ctrl-M while a file request is typed: types "^@" + list directory + "UP.LST ".
void insertUploadReference();
