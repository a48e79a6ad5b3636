#include "commands/demo_board.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_wildcards.h"
#include "settings.h"
#include "files/transcript.h"
#include "files/upload_list.h"

namespace {
std::map<std::string, std::string> readKeyValues(const std::string& hostPath) {
  std::map<std::string, std::string> values;
  std::ifstream in(hostPath);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

void pause() {
  const char* delay = std::getenv("PELKO_DELAY");
  const long milliseconds = delay != nullptr ? std::atol(delay) : 150;
  if (milliseconds > 0) usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

void sayAndPause(const std::string& line) {
  say(line);
  pause();
}

bool copyFile(const std::string& from, const std::string& to, long& bytes) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  out << in.rdbuf();
  bytes = static_cast<long>(out.tellp());
  return static_cast<bool>(out);
}

// The board's folder, its settings, and its call counter.
struct Board {
  std::string number;
  std::string dosFolder;
  std::string hostFolder;
  std::map<std::string, std::string> values;
};

// Counts this call; true while the board still answers busy.
bool answersBusy(const Board& board) {
  const int busyCalls = std::atoi(board.values.count("BUSY") ? board.values.at("BUSY").c_str() : "0");
  const std::string counter = board.hostFolder + "/CALLS";
  int calls = 0;
  std::ifstream(counter) >> calls;
  std::ofstream(counter, std::ios::trunc) << calls + 1 << "\n";
  return calls < busyCalls;
}

int getNewList(const Board& board, const Settings& settings) {
  const std::string list = board.values.count("LIST") ? board.values.at("LIST") : "NEWFILES.TXT";
  const std::string from = resolveExisting(board.dosFolder + list);
  const std::string dosTarget = withBackslash(settings.lists) + list;
  const std::string to = resolveForCreation(dosTarget);
  long bytes = 0;
  sayAndPause("Receiving the new-file list " + list + " ...");
  if (from.empty() || to.empty() || !copyFile(from, to, bytes)) {
    sayAndPause("Cannot write " + dosTarget + " - check the list directory (pelko config).");
    return exitCannotWrite;
  }
  sayAndPause(std::to_string(bytes) + " bytes received, saved as " + dosTarget);
  return exitSuccess;
}

int download(const Board& board, const Settings& settings, const std::string& pattern, bool& wrote) {
  const std::string filesDos = board.dosFolder + "FILES";
  const std::string filesHost = resolveExisting(filesDos);
  std::vector<std::string> matches;
  if (DIR* dir = filesHost.empty() ? nullptr : opendir(filesHost.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && matchesDosPattern(name, pattern)) matches.push_back(name);
    }
    closedir(dir);
  }
  if (matches.empty()) {
    sayAndPause("File not found on this board: " + pattern);
    return exitFileMissing;
  }
  for (const std::string& name : matches) {
    const std::string dosTarget = withBackslash(settings.downloads) + name;
    const std::string to = resolveForCreation(dosTarget);
    long bytes = 0;
    if (to.empty() || !copyFile(filesHost + "/" + name, to, bytes)) {
      sayAndPause("Cannot write " + dosTarget + " - check the download directory (pelko config).");
      return exitCannotWrite;
    }
    sayAndPause("Downloading " + name + " ... " + std::to_string(bytes) + " bytes, saved as " + dosTarget);
    wrote = true;
  }
  return exitSuccess;
}

int upload(const Board& board, const std::string& listDos) {
  std::vector<std::string> lines;
  if (!readUploadList(listDos, lines)) {
    sayAndPause("Upload list not found: " + listDos);
    return exitFileMissing;
  }
  const std::string uploads = board.hostFolder + "/UPLOADS";
  mkdir(uploads.c_str(), 0777);
  int result = exitSuccess;
  for (const std::string& line : lines) {
    const std::string from = resolveExisting(line);
    const size_t slash = line.rfind('\\');
    const std::string name = slash == std::string::npos ? line : line.substr(slash + 1);
    long bytes = 0;
    if (from.empty() || !copyFile(from, uploads + "/" + name, bytes)) {
      sayAndPause("Cannot send " + line);
      result = exitFileMissing;
      continue;
    }
    sayAndPause("Uploading " + line + " ... " + std::to_string(bytes) + " bytes sent");
  }
  return result;
}
}  // namespace

bool isDemoBoard(const Settings& settings, const std::string& number) {
  const std::string folder = resolveExisting(settings.boards + number + "\\");
  return !number.empty() && !folder.empty() && isDirectory(folder);
}

int callDemoBoard(const Settings& settings, const std::string& number, const std::vector<std::string>& requests) {
  sayAndPause("Pelko auto-downloader, calling a demo board");
  sayAndPause("Dialing " + number + " ...");
  Board board{number, withBackslash(settings.boards) + number + "\\", "", {}};
  board.hostFolder = resolveExisting(board.dosFolder);
  board.values = readKeyValues(board.hostFolder + "/BOARD.TXT");
  if (answersBusy(board)) {
    sayAndPause("BUSY");
    return exitBusy;
  }
  sayAndPause("CONNECT 14400/ARQ/V42BIS");
  sayAndPause("Logged in to " + (board.values.count("NAME") ? board.values.at("NAME") : number) + ".");
  int result = exitSuccess;
  bool wrote = false;
  for (const std::string& request : requests) {
    int r = 0;
    if (request == "*") {
      r = getNewList(board, settings);
    } else if (request.rfind("^@", 0) == 0) {
      r = upload(board, request.substr(2));
    } else if (!request.empty()) {
      r = download(board, settings, request, wrote);
    }
    if (r != 0 && result == 0) result = r;
  }
  sayAndPause("Logged off.  NO CARRIER");
  return result;
}
