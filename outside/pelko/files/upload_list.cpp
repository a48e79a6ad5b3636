#include "files/upload_list.h"

#include "platform/dos/dos_paths.h"
#include "files/text_file.h"

bool readUploadList(const std::string& listDos, std::vector<std::string>& paths) {
  const std::string listHost = resolveExisting(listDos);
  std::string text, why;
  if (listHost.empty() || !readText(listHost, text, why)) return false;
  for (std::string& line : textLines(text)) {
    if (!line.empty()) paths.push_back(std::move(line));
  }
  return true;
}
