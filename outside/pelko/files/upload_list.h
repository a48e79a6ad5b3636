// Upload lists as Kestrin's tagging writes them: one DOS path a line, CR LF.
#pragma once
#include <string>
#include <vector>

// The paths the list names, blank lines left out; false when the list cannot be read.
bool readUploadList(const std::string& listDos, std::vector<std::string>& paths);
