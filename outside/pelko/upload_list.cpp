#include "upload_list.h"

#include <fstream>

#include "platform/dos_paths.h"

bool readUploadList(const std::string& listDos, std::vector<std::string>& paths) {
  const std::string listHost = resolveExisting(listDos);
  std::ifstream list(listHost);
  if (listHost.empty() || !list) return false;
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
  }
  return true;
}
