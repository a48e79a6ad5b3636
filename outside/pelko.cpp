// A stand-in for the Pelko auto-downloader: it simulates the boards that live as folders of
// the demo directory (BBS\<phone number>\), so that every Kestrin operation does real work.
//
//   pelko NUMBER *            dial, and put the board's new-file list into the list directory
//   pelko NUMBER NAMES...     download the named files (DOS wildcards allowed)
//   pelko NUMBER ^@LIST ...   upload every file that the list names (with downloads or alone)
//   pelko config              change Pelko's own settings (PELKO.CFG)
//
// A board folder holds BOARD.TXT (NAME=, LIST=, BUSY= the number of first calls answered
// busy), its new-file list, FILES\ with what can be downloaded, and UPLOADS\ for what comes in.
// Exit codes: 0 success, 1 busy, 2 usage, 3 no carrier, 4 a requested file was not there,
// 5 a file could not be written.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_paths.h"
#include "platform/dos_wildcards.h"

namespace {
// Plays a dial-up session on folders: call() finds the board's folder, lets answersBusy() decide
// whether the caller gets through, then works off the requests in the order given as list fetches,
// uploads or downloads. The transfers are plain file copies, with DOS paths resolved to host paths
// before a file is opened. Board carries the folder and its settings through a session, while
// Settings tells where received files go and where boards are looked for. configure() edits those
// same settings, which every call reads afresh.
constexpr const char* settingsFile = "PELKO.CFG";

// These defaults hold for each key that the settings file lacks or leaves empty.
struct Settings {
  std::string lists = "C:\\PELKO\\";
  std::string downloads = "C:\\PELKO\\FILES\\";
  std::string boards = "C:\\BBS\\";
};

// Splits at the first equals sign, so "NAME=A=B" gives NAME the value "A=B". Lines without one are
// skipped, a repeated key keeps its last value, and a file that cannot be opened gives an empty
// map.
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

Settings loadSettings() {
  Settings s;
  const std::string host = resolveExisting(settingsFile);
  if (host.empty()) return s;
  auto values = readKeyValues(host);
  // Looking up a missing key with [] adds it as an empty string, so a missing and an empty value
  // both keep the default.
  if (!values["LISTS"].empty()) s.lists = values["LISTS"];
  if (!values["DOWNLOADS"].empty()) s.downloads = values["DOWNLOADS"];
  if (!values["BOARDS"].empty()) s.boards = values["BOARDS"];
  return s;
}

// An empty directory stays empty, as a lone backslash would turn it into the root.
std::string withBackslash(std::string directory) {
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  return directory;
}

void pause() {
  const char* delay = std::getenv("PELKO_DELAY");
  // Unset means 150 ms; zero, a negative number or text without leading digits gives no wait. The
  // flush comes first so that the line is visible during the wait.
  const long milliseconds = delay != nullptr ? std::atol(delay) : 150;
  std::cout.flush();
  if (milliseconds > 0) usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

void say(const std::string& line) {
  std::cout << line << "\n";
  pause();
}

// Binary mode on both sides keeps the bytes unchanged, and an existing target is replaced. The
// count is the final write position and means something only when the result is true.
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
  // Ends with a backslash, so names are appended to it directly; hostFolder is joined with a slash
  // instead.
  std::string dosFolder;
  std::string hostFolder;
  std::map<std::string, std::string> values;
};

// Counts this call; true while the board still answers busy.
bool answersBusy(const Board& board) {
  const int busyCalls = std::atoi(board.values.count("BUSY") ? board.values.at("BUSY").c_str() : "0");
  const std::string counter = board.hostFolder + "/CALLS";
  int calls = 0;
  // With no counter file yet, calls stays 0. With BUSY=2 the first two calls read 0 and 1 and are
  // busy, and the third reads 2 and gets through. The reading stream closes at the end of its
  // statement, before the file is truncated for the new count.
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
  say("Receiving the new-file list " + list + " ...");
  if (from.empty() || to.empty() || !copyFile(from, to, bytes)) {
    say("Cannot write " + dosTarget + " - check the list directory (pelko config).");
    return 5;
  }
  say(std::to_string(bytes) + " bytes received, saved as " + dosTarget);
  return 0;
}

int download(const Board& board, const Settings& settings, const std::string& pattern, bool& wrote) {
  const std::string filesDos = board.dosFolder + "FILES";
  const std::string filesHost = resolveExisting(filesDos);
  std::vector<std::string> matches;
  // A board without a FILES folder is treated like one with nothing that matches, which ends in
  // code 4.
  if (DIR* dir = filesHost.empty() ? nullptr : opendir(filesHost.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && matchesDosPattern(name, pattern)) matches.push_back(name);
    }
    closedir(dir);
  }
  if (matches.empty()) {
    say("File not found on this board: " + pattern);
    return 4;
  }
  for (const std::string& name : matches) {
    const std::string dosTarget = withBackslash(settings.downloads) + name;
    const std::string to = resolveForCreation(dosTarget);
    long bytes = 0;
    if (to.empty() || !copyFile(filesHost + "/" + name, to, bytes)) {
      say("Cannot write " + dosTarget + " - check the download directory (pelko config).");
      // The first target that fails ends this pattern; the remaining matches are not tried.
      return 5;
    }
    say("Downloading " + name + " ... " + std::to_string(bytes) + " bytes, saved as " + dosTarget);
    wrote = true;
  }
  return 0;
}

int upload(const Board& board, const std::string& listDos) {
  const std::string listHost = resolveExisting(listDos);
  std::ifstream list(listHost);
  if (listHost.empty() || !list) {
    say("Upload list not found: " + listDos);
    return 4;
  }
  const std::string uploads = board.hostFolder + "/UPLOADS";
  // The result is not checked because the folder usually exists already; if it could not be made,
  // the copies below fail and are reported one by one.
  mkdir(uploads.c_str(), 0777);
  int result = 0;
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string from = resolveExisting(line);
    const size_t slash = line.rfind('\\');
    // Only the part after the last backslash names the copy: "C:\WORK\A.ZIP" arrives as A.ZIP, and
    // a later line with the same file name replaces it.
    const std::string name = slash == std::string::npos ? line : line.substr(slash + 1);
    long bytes = 0;
    if (from.empty() || !copyFile(from, uploads + "/" + name, bytes)) {
      say("Cannot send " + line);
      // One bad line does not stop the upload: the rest are still sent, and the 4 is returned at
      // the end.
      result = 4;
      continue;
    }
    say("Uploading " + line + " ... " + std::to_string(bytes) + " bytes sent");
  }
  return result;
}

int call(const std::string& number, const std::vector<std::string>& requests) {
  const Settings settings = loadSettings();
  say("Pelko auto-downloader (demo stand-in)");
  say("Dialing " + number + " ...");
  Board board{number, withBackslash(settings.boards) + number + "\\", "", {}};
  board.hostFolder = resolveExisting(board.dosFolder);
  // This check precedes the busy test, so the call counter is touched only in a folder that
  // exists. An empty number is refused because its path would lead to the boards directory itself.
  if (number.empty() || board.hostFolder.empty() || !isDirectory(board.hostFolder)) {
    say("NO CARRIER");
    return 3;
  }
  board.values = readKeyValues(board.hostFolder + "/BOARD.TXT");
  if (answersBusy(board)) {
    say("BUSY");
    return 1;
  }
  say("CONNECT 14400/ARQ/V42BIS");
  say("Logged in to " + (board.values.count("NAME") ? board.values.at("NAME") : number) + ".");
  int result = 0;
  bool wrote = false;
  for (const std::string& request : requests) {
    int r = 0;
    // Only a lone "*" asks for the list; "*.*" falls through to the download branch as a pattern.
    if (request == "*") {
      r = getNewList(board, settings);
    } else if (request.rfind("^@", 0) == 0) {
      r = upload(board, request.substr(2));
    } else if (!request.empty()) {
      r = download(board, settings, request, wrote);
    }
    // The first failure becomes the exit code, and later requests still run: results 0, 4, 5 give
    // 4.
    if (r != 0 && result == 0) result = r;
  }
  say("Logged off.  NO CARRIER");
  return result;
}

// End of input sets ended and returns the current value, which the caller could not otherwise tell
// from a plain Enter. An answer of blanks alone also keeps the current value.
std::string ask(const std::string& question, const std::string& current, bool& ended) {
  std::cout << question << " [" << current << "]: " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) {
    ended = true;
    return current;
  }
  while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
  return answer.empty() ? current : answer;
}

int configure() {
  Settings s = loadSettings();
  std::cout << "Pelko configuration (Enter keeps a value)\n\n";
  bool ended = false;
  s.lists = withBackslash(ask("Directory for new-file lists", s.lists, ended));
  // Once input has ended, the remaining questions are skipped and nothing is written, so a
  // half-answered dialog leaves the settings file as it was.
  if (!ended) s.downloads = withBackslash(ask("Directory for downloads    ", s.downloads, ended));
  if (!ended) s.boards = withBackslash(ask("Directory of the boards    ", s.boards, ended));
  if (ended) {
    std::cout << "\nConfiguration unchanged.\n";
    return 0;
  }
  const std::string host = resolveForCreation(settingsFile);
  std::ofstream out(host, std::ios::trunc);
  out << "LISTS=" << s.lists << "\r\nDOWNLOADS=" << s.downloads << "\r\nBOARDS=" << s.boards << "\r\n";
  if (!out) {
    std::cout << "\nCannot write " << settingsFile << ".\n";
    return 5;
  }
  std::cout << "\nSaved " << settingsFile << ".  Press Enter to return." << std::flush;
  std::string line;
  std::getline(std::cin, line);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Taken as the command only when it stands alone; with more arguments "config" is dialled like
  // any number.
  if (args.size() == 1 && (args[0] == "config" || args[0] == "CONFIG")) return configure();
  if (args.size() < 2) {
    std::cout << "usage: pelko NUMBER * | pelko NUMBER FILES... [^@LIST] | pelko config\n";
    return 2;
  }
  return call(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
}
