// Board scripts: a board's steps in a small expect/send language.
//
//   # a comment                      (a line whose first non-blank is #)
//   [login]  [list]  [download]  [upload]  [logoff]      the sections
//   timeout SECONDS                  the default wait from here on (30 at the start)
//   wait "TEXT" [SECONDS]            wait until the board's screen shows TEXT (colour codes and
//                                    cursor moves are not text; any line end is \n or \r\n)
//   wait raw "TEXT" [SECONDS]        wait until the board sends the bytes TEXT
//   send "TEXT"                      send TEXT; {user}, {password} and {files} are filled in
//                                    ({quotedfiles}: the names quoted for a Unix shell)
//   capture "FROM" "TO" [SECONDS]    what the board shows between FROM and TO is the new-file
//                                    list, kept as text with CR LF line ends
//   capture raw "FROM" "TO" [SECONDS]   the same, the bytes kept as they came
//   zreceive ["NOTHING"]             receive files by ZMODEM; NOTHING ends the step when the
//                                    board says it has nothing to send
//   zsend                            send the upload list's files by ZMODEM
//   on "TEXT" send "REPLY"           from here on, whenever TEXT comes, send REPLY
//   on "TEXT" fail busy|refused|missing   from here on, TEXT ends the call with that result
//
// Texts are in double quotes with \r, \n, \t, \\, \" and \xHH; one that holds a control
// byte besides CR, LF and TAB (\x1b, say) is matched as bytes. Lines before the first section
// run at the start of every call; then [login], then [list] for "*", [download] for file
// names, [upload] for an upload list, and [logoff].
#pragma once
#include <string>
#include <vector>

enum class StepKind { timeout, wait, send, capture, zreceive, zsend, onSend, onFail };

// What an "on ... fail" step ends the call with, by its word in the script.
enum class Failure { none, busy, refused, missing };
constexpr const char* failureWords[] = {"", "busy", "refused", "missing"};

struct Step {
  StepKind kind;
  // The texts of the step, escapes decoded: what it waits for, sends or captures from (an on
  // step's text to answer); an on step's reply; a capture's end.
  std::string text, reply, until;
  Failure failure = Failure::none;  // an on ... fail step's
  bool raw = false;          // wait raw, capture raw: the bytes as they came
  int seconds = 0;           // a timeout, 0 for the default
  int line = 0;              // where it was written
  std::string source;        // the line as written, for the transcript
};

struct Script {
  // Steps by section: the opening lines, then login, list, download, upload, logoff.
  std::vector<Step> sections[6];
};

enum ScriptSection { openingSteps, loginSteps, listSteps, downloadSteps, uploadSteps, logoffSteps };
// Names for the transcript: "start" for the opening lines, then the names in brackets.
constexpr const char* sectionNames[] = {"start", "login", "list", "download", "upload", "logoff"};

// Reads a script; each fault is appended to errors as "LINE: what is wrong".
bool parseScript(const std::string& text, Script& script, std::vector<std::string>& errors);
// True when some send step or reply uses the placeholder.
bool usesPlaceholder(const Script& script, const std::string& placeholder);
// True when a section holds a step of the kind.
bool sectionHas(const Script& script, ScriptSection section, StepKind kind);
