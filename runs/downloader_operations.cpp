// Building Pelko's command lines for a picked board and running them.
#include "runs/downloader_operations.h"

#include <optional>
#include <string>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "boards/config_file.h"
#include "platform/platform.h"
#include "runs/attempts.h"
#include "toolkit/error_box.h"
#include "toolkit/form.h"
#include "toolkit/help_topics.h"
#include "toolkit/operation.h"
#include "toolkit/palette.h"
#include "toolkit/text_length.h"
#include "toolkit/window_open.h"

namespace {
// Turns a picked board into a pelko command line and runs it. The three menu operations first call
// readBoardToDial, which loads the entry into the shared boardRecord; pelkoCommand takes the
// number from there, so it needs a successful read before it. The finished line goes to
// runAttempts once askAttempts is done. Number 5-12 and request A.ZIP give "pelko 5-12 A.ZIP".
std::string pelkoCommand(std::string_view what) {
  return "pelko " + std::string(fieldText(boardRecord.number, sizeof boardRecord.number)) + " " + std::string(what);
}

// Reads the entry picked for a call. False, reported, when nothing can be dialed: nothing was
// picked, the file cannot be read, or the entry has no number (blank, or past the end).
bool readBoardToDial(std::optional<int> picked) {
  // picked is tested first, so a picker left without a choice ends here before the dereference.
  if (!picked || !readBoard(*picked)) return false;
  if (fieldText(boardRecord.number, sizeof boardRecord.number).find_first_not_of(' ') != std::string_view::npos) return true;
  showErrorBox("Entry " + std::to_string(*picked), "Has no number to dial.");
  return false;
}

void openRequestWindow(const char* title) {
  goOnUnlessOpened(openWindow(12, 0, 14, 79, doubleTopAndBottom, dialogFrame, windowText));
  setWindowTitle(title, titleCentred, dialogTitle);
  beginForm(hiddenField, hiddenFieldEditing);
}

constexpr const char* requestMask =
    "??????????????????????????????????????????????????????????????????????????????????????????????????";
}  // namespace

void getNewList() {
  if (!readBoardToDial(pickBoard(BoardPickKind::GetList))) return;
  const std::string commandLine = pelkoCommand("*");
  askAttempts();
  runAttempts(commandLine);
}

void fetchNamedFiles() {
  if (!readBoardToDial(pickBoard(BoardPickKind::FetchFiles))) return;
  openRequestWindow("[ Enter File(s) to Pelko ]");
  char request[99] = "";
  {
    // The inner block limits Ctrl-M to the typing: the binding's scope ends before the attempts
    // are asked for.
    const ScopedHotKey ctrlM(keyCtrlM, insertUploadReference);
    defineField(0, 0, request, requestMask, NoConversion, BlankField, nullptr, helpFileRequest);
    readForm();
  }
  setCursorShape(CursorShape::Hidden);
  trimTrailingBlanks(request, sizeof request);
  if (toolkitStatus == statusOk && request[0] != '\0') {  // a blank request fetches nothing
    const std::string commandLine = pelkoCommand(request);
    copyToField(boardRecord.lastRequest, sizeof boardRecord.lastRequest, request);
    // Saved before the run, so the request can be retried even when the attempts fail.
    writeBoard();
    askAttempts();
    runAttempts(commandLine);
  }
}

void retryLastRequest() {
  if (!readBoardToDial(pickRetryBoard())) return;
  openRequestWindow("[ Edit Last Try [C/R] to keep [ESC] to abort]");
  defineField(0, 0, boardRecord.lastRequest, requestMask, NoConversion, KeepText, nullptr, helpRetryRequest);
  readForm();
  if (toolkitStatus == statusOk) {
    // The form edits boardRecord in place, and the record is saved before the check for an empty
    // request: a cleared one is stored but runs nothing. Without statusOk the file is not written.
    writeBoard();
    trimTrailingBlanks(boardRecord.lastRequest, sizeof boardRecord.lastRequest);
    const std::string request(fieldText(boardRecord.lastRequest, sizeof boardRecord.lastRequest));
    if (!request.empty()) {
      const std::string commandLine = pelkoCommand(request);
      askAttempts();
      runAttempts(commandLine);
    }
  }
}

void insertUploadReference() {
  const std::string reference =
      "^@" + std::string(fieldText(configRecord.listDirectory, sizeof configRecord.listDirectory)) + "UP.LST ";
  writeStandardOutput(reference + "\n");
  readConsoleKey();
  // Queued as key presses, so the text reaches the form as if typed; unsigned char keeps bytes
  // above 127 from turning negative.
  for (unsigned char c : reference) queueKey(keyForCharacter(c));
}
