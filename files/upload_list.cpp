// Tagging files into the upload list.
#include "files/upload_list.h"

#include <string>

#include "boards/config_file.h"
#include "boards/text_length.h"
#include "platform/dos_files.h"

void tagFile(std::string_view path) {
  const std::string listName =
      std::string(fieldText(configRecord.listDirectory, sizeof configRecord.listDirectory)) + "up.lst";
  FileHandle list = openFile(listName, OpenMode::Append);
  const std::string line = std::string(path) + "\r\n";
  writeFile(list, line.data(), line.size());
  closeFile(list);
}
