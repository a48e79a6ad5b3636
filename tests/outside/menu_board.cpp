// A menu board as callers meet them, for the tests of Pelko's screen matching: run as an
// account's login shell behind a real telnetd or sshd, it talks to its terminal the way BBS
// software does. It clears the screen and draws coloured menus with a colour code between each
// hot letter and the rest of its word, takes single keys without Enter, pauses with
// "[Hit a key]" and "--More--" prompts that it erases with CR ESC[K once answered, draws one
// prompt with a cursor move for its gap, and ends lines with CR LF through a tty that makes
// them CR CR LF. N lists NEWFILES.TXT (the first word of each line green), D asks for names
// (wildcards allowed) and sends what they match by sz, G logs off.
//
//   menu_board     (in the directory of NEWFILES.TXT and the files it offers)
#include <glob.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
termios keys{};  // single keys, no echo; output through the tty as it is (CR LF becomes CR CR LF)

void show(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + at, text.size() - at);
    if (n <= 0) _exit(0);
    at += static_cast<size_t>(n);
  }
}

char key() {
  char c = 0;
  if (read(STDIN_FILENO, &c, 1) != 1) _exit(0);
  return c;
}

// A hot letter in yellow, the rest of its word in the menu's colour.
std::string hot(const std::string& word) { return "\x1b[1;33m" + word.substr(0, 1) + "\x1b[0;36m" + word.substr(1); }

void hitAKey() {
  show("\x1b[1;33m[Hit a key]\x1b[0m");
  key();
  show("\r\x1b[K");
}

void menu() {
  show("\x1b[2J\x1b[H\x1b[1;44;37m  The Menu Board  \x1b[0m\r\n\r\n");
  show("  " + hot("New files") + "   " + hot("Download") + "   " + hot("Goodbye") + "\x1b[0m\r\n\r\n");
  show(hot("Files") + " " + hot("Command") + ": \x1b[0m");
}

void listNewFiles() {
  show("\r\n\x1b[1;37m--- New files ---\x1b[0m\r\n");
  std::ifstream in("NEWFILES.TXT", std::ios::binary);
  std::string line;
  for (int shown = 1; std::getline(in, line); ++shown) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t name = line.find(' ');
    show("\x1b[1;32m" + line.substr(0, name) + "\x1b[0;33m" + (name == std::string::npos ? "" : line.substr(name)) + "\x1b[0m\r\n");
    if (shown % 5 == 0) {
      show("\x1b[7m--More--\x1b[0m");
      key();
      show("\r\x1b[K");
    }
  }
  show("End of list.\r\n");
  hitAKey();
}

// A line typed with its echo, ended by CR or LF.
std::string typedLine() {
  std::string line;
  for (char c = key(); c != '\r' && c != '\n'; c = key()) {
    line += c;
    show(std::string(1, c));
  }
  show("\r\n");
  return line;
}

void download() {
  show("\r\nFile\x1b[Cname(s): ");
  std::istringstream names(typedLine());
  std::vector<std::string> files;
  for (std::string name; names >> name;) {
    glob_t found{};
    if (glob(name.c_str(), 0, nullptr, &found) == 0) {
      for (size_t i = 0; i < found.gl_pathc; ++i) files.emplace_back(found.gl_pathv[i]);
    }
    globfree(&found);
  }
  if (files.empty()) {
    show("No such file.\r\n");
    hitAKey();
    return;
  }
  show("Start your ZMODEM receive now.\r\n");
  termios raw = keys;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  if (const pid_t child = fork(); child == 0) {
    std::vector<char*> argv{const_cast<char*>("sz"), const_cast<char*>("-b")};
    for (std::string& file : files) argv.push_back(file.data());
    argv.push_back(nullptr);
    execvp("sz", argv.data());
    _exit(127);
  } else if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &keys);
  show("\r\n");
  hitAKey();
}
}  // namespace

int main() {
  tcgetattr(STDIN_FILENO, &keys);
  keys.c_lflag &= ~(ICANON | ECHO);
  keys.c_iflag &= ~(ICRNL | ISTRIP | IXON);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &keys);
  show("\x1b[2J\x1b[H\x1b[1;37mWelcome to the Menu Board.\x1b[0m\r\n\r\n");
  hitAKey();
  for (;;) {
    menu();
    switch (key()) {
      case 'N':
      case 'n': listNewFiles(); break;
      case 'D':
      case 'd': download(); break;
      case 'G':
      case 'g': show("\r\nGoodbye\r\n"); return 0;
      default: break;  // a key with no use: the menu again
    }
  }
}
