// The configuration record, its defaults, its form and the Configure sub-menu.
#include "boards/config_file.h"

#include "boards/status_line_text.h"


#include "platform/platform.h"
#include "toolkit/error_box.h"
#include "toolkit/form.h"
#include "toolkit/help_topics.h"
#include "toolkit/palette.h"
#include "toolkit/text_length.h"
#include "toolkit/window_open.h"

// Keeps the configuration in one record in memory that the form edits in place and the status
// lines are painted from. createMissingConfigFile settles the file's existence and, for a new one,
// goes straight into the form. An accepted form is saved, after which the status lines are redrawn
// from the file; an abandoned one is undone by that same reload. Only a failed save skips the
// reload, since it would replace the typed values.
ConfigRecord configRecord{};
FileHandle configFile = noFile;

namespace {
constexpr const char* shownConfigName = "KESTRIN.CFG";

void setDefaultConfig() {
  // Clearing first leaves no bytes of an earlier record behind the shorter default texts.
  configRecord = ConfigRecord{};
  copyToField(configRecord.listUtility, sizeof configRecord.listUtility, "List");
  copyToField(configRecord.listDirectory, sizeof configRecord.listDirectory, "C:\\PELKO\\");
  for (int i = 0; i < 3; ++i) {
    copyToField(configRecord.keyCommand[i], sizeof configRecord.keyCommand[i], "Empty");
    copyToField(configRecord.keyDescription[i], sizeof configRecord.keyDescription[i], "Empty");
  }
}

// Stores the record: over the one in the file, or as a new file, whole or not at all.
bool saveConfigRecord() {
  // Only a name not yet taken goes to createWholeFile; an existing entry is opened and its record
  // overwritten from offset 0.
  if (!entryExists(configFileName)) return createWholeFile(configFileName, &configRecord, sizeof configRecord);
  configFile = openFile(configFileName, OpenMode::ReadWrite);
  const bool saved = writeRecord(configFile, 0, &configRecord, sizeof configRecord);
  closeFile(configFile);
  return saved;
}
}  // namespace

// The read's result is not passed on, so the record should already hold usable values;
// createMissingConfigFile sets the defaults when the file exists but cannot be read.
void loadConfigRecord() {
  configFile = openFile(configFileName, OpenMode::ReadOnly);
  readFile(configFile, &configRecord, sizeof configRecord);
  closeFile(configFile);
}

// A readable file is left alone and not loaded here; the record is filled by a later
// loadConfigRecord.
void createMissingConfigFile() {
  if (entryExists(configFileName)) {
    if (!fileExists(configFileName)) {
      setDefaultConfig();  // what this run goes on with
      showErrorBox(shownConfigName, "Could not be read.");
    }
    return;
  }
  setDefaultConfig();
  // A failure here does not stop the form from opening. If the name is still free when the form is
  // accepted, saveConfigRecord tries to create the file once more.
  if (!createWholeFile(configFileName, &configRecord, sizeof configRecord)) {
    showErrorBox(shownConfigName, "Could not be written.");
  }
  editConfiguration();
}

void editConfiguration() {
  goOnUnlessOpened(openWindow(7, 8, 18, 69, doubleTopAndBottom, dialogFrame, windowText));
  addShadow();
  beginForm(formField, formFieldEditing);
  setWindowTitle("[ F1 = HELP ]", titleCentred, dialogTitle);
  struct Line {
    const char* label;
    char* field;
    size_t size;
    FieldMask mask;
    HelpCategory help;
  };
  ConfigRecord& c = configRecord;
  const Line lines[] = {
      {"LIST UTILITY>", c.listUtility, sizeof c.listUtility, "WWWWWWWW", helpListUtility},
      {"DEF. LIST DIR>", c.listDirectory, sizeof c.listDirectory, "???????????????????????????????????", helpListDirectory},
      {"F2>", c.keyCommand[0], sizeof c.keyCommand[0], "????????????????????????", helpUserCommands},
      {"Description for F2>", c.keyDescription[0], sizeof c.keyDescription[0], "MMMMMMMM", helpKeyDescriptions},
      {"F3>", c.keyCommand[1], sizeof c.keyCommand[1], "????????????????????????", helpUserCommands},
      {"Description for F3>", c.keyDescription[1], sizeof c.keyDescription[1], "MMMMMMMM", helpKeyDescriptions},
      {"F4>", c.keyCommand[2], sizeof c.keyCommand[2], "????????????????????????", helpUserCommands},
      {"Description for F4>", c.keyDescription[2], sizeof c.keyDescription[2], "MMMMMMMM", helpKeyDescriptions},
  };
  int row = 1;
  for (const Line& line : lines) {
    windowPrint(row, 3, line.label, windowText);
    defineField(row++, 23, std::span<char>(line.field, line.size), line.mask, NoConversion, KeepText, nullptr, line.help);
  }
  readForm();
  trimTrailingBlanks(c.listUtility, sizeof c.listUtility);
  trimTrailingBlanks(c.listDirectory, sizeof c.listDirectory);
  for (auto& command : c.keyCommand) trimTrailingBlanks(command, sizeof command);
  // A save that fails keeps the typed values for this run; the box says they are not kept.
  const bool unsaved = toolkitStatus == statusOk && !saveConfigRecord();
  if (unsaved) showErrorBox(shownConfigName, "Could not be written.");
  closeWindow();
  setCursorShape(CursorShape::Hidden);
  if (unsaved) {
    paintStatusLines();
  } else {
    drawStatusLines();
  }
}

void resetConfigFile() {
  configRecord = ConfigRecord{};
  closeFile(configFile);
}
