// The help window, its page viewer and the cross-reference menu.
#include "toolkit/help.h"

#include <string>
#include <vector>

#include "platform/platform.h"
#include "toolkit/help_file.h"
#include "toolkit/palette.h"

namespace {
struct HelpSettings {
  std::string fileName;
  TextAttribute windowAttr = helpWindow, textAttr = helpText, selectAttr = helpReference, barAttr = helpSelectedReference;
  void (*openAction)() = nullptr;
} settings;

constexpr size_t maxReferenceLength = helpLineLimit;

struct CrossReference {
  int row, column;
  std::string text;
};

// The help file as read last, and its stamp: F1 reads it again only when it has changed.
HelpFile loadedFile;
FileStamp loadedStamp;

// The state of one showHelp: the cross-reference state lasts across lines and pages.
struct Viewer {
  HelpFile& file;
  unsigned char lineCharacter = 0xC4;
  bool inReference = false;
  int referenceColumn = 0;
  std::string referenceText{};
  std::vector<CrossReference> references{};
};

void waitForAnyKey() {
  flushKeyboard();
  readKey();
}

void writeMessage(const std::string& text) {
  setWindowTextAttr(settings.textAttr);
  windowWrite(text + "\nPress a key to continue.");
  waitForAnyKey();
}

// Writes one shown line; carets mark cross-references, two carets stand for one.
void showLine(Viewer& v, const std::string& line, int row) {
  int column = 0;
  std::string plain;
  auto flush = [&] {
    if (!plain.empty()) windowWrite(plain);
    plain.clear();
  };
  auto shown = [&](char c) {
    plain += c;
    if (c == '\n' || c == '\r') return;
    ++column;
    if (v.inReference && v.referenceText.size() < maxReferenceLength) v.referenceText += c;
  };
  auto mark = [&] {
    flush();
    v.inReference = !v.inReference;
    if (v.inReference) {
      v.referenceColumn = column;
      v.referenceText.clear();
    } else if (v.references.size() < helpReferencesPerPage) {
      v.references.push_back({row, v.referenceColumn, v.referenceText});
    }
  };
  scanHelpLine(line, shown, mark);
  flush();
}

// Shows the current page from the file's position; true when a page follows.
bool showPage(Viewer& v) {
  v.references.clear();
  setWindowTextAttr(settings.textAttr);
  std::string line;
  for (int row = 0; readHelpLine(v.file, line); ++row) {
    switch (helpLineKind(line)) {
      case HelpLineKind::PageEnd: return true;
      case HelpLineKind::CategoryEnd: return false;
      case HelpLineKind::Shown: showLine(v, line, row); break;
    }
  }
  return false;
}

void writePageMarker(const Viewer& v, int page, bool more) {
  const std::string line(5, static_cast<char>(v.lineCharacter));
  std::string marker = page == 0 ? (more ? line + "PgDn" : line + std::string(4, static_cast<char>(v.lineCharacter)))
                                 : (more ? "PgUp/PgDn" : line + "PgUp");
  windowBorderMessage(true, 52, marker, settings.windowAttr);
}

// A key binding of the cross-reference menu: it queues its keys and removes itself.
void bindQueuing(int key, std::initializer_list<int> queued) {
  const std::vector<int> keys(queued);
  bindHotKey(key, [key, keys] {
    for (int k : keys) queueKey(k);
    releaseHotKey(key);
  });
}

// The page's cross-references as a menu in the help window; the chosen one, or -1.
int chooseReference(const Viewer& v, bool firstPage, bool lastPage) {
  beginMenuInActiveWindow();
  for (size_t i = 0; i < v.references.size(); ++i) {
    const CrossReference& r = v.references[i];
    addMenuItem(r.row, r.column, r.text, r.text.empty() ? 0 : r.text[0], static_cast<int>(i) + 1, nullptr, currentHelpCategory);
  }
  endMenu(1, menuHorizontal, settings.selectAttr, settings.selectAttr, settings.barAttr);
  // The settings are mapped already; on a monochrome display the bar is the reversed select.
  if (monochromeDisplayInUse()) setMenuBarAttrAsGiven(reverseAttr(settings.selectAttr));
  if (!firstPage) bindQueuing(keyPgUp, {keyEsc, keyPgUp});
  if (!lastPage) bindQueuing(keyPgDn, {keyEsc, keyPgDn});
  bindQueuing(keyEsc, {keyEsc, keyEsc});
  const int chosen = runMenu();
  for (int key : {keyPgUp, keyPgDn, keyEsc}) releaseHotKey(key);
  return chosen > 0 ? chosen - 1 : -1;
}

// Shows a category from the file's position until the user leaves with Esc. The start of each
// page seen is kept, so a page up or down costs one page whatever page it is.
void viewCategory(Viewer& v) {
  size_t start = v.file.position;
  int page = 0;
  std::vector<size_t> pageStarts{start};
  for (;;) {
    const bool more = showPage(v);
    WindowGeometry afterPage{};
    activeWindowGeometry(afterPage);  // messages go below the page text, wherever the bar was
    bool redraw = false;
    while (!redraw) {
      writePageMarker(v, page, more);
      if (!v.references.empty()) {
        const int chosen = chooseReference(v, page == 0, !more);
        if (chosen >= 0) {
          const std::string name = v.references[static_cast<size_t>(chosen)].text;
          if (!findHelpCategory(v.file, std::string_view(name))) {
            windowGotoXY(afterPage.cursorRow, afterPage.cursorColumn);
            writeMessage("Help category not found:  " + name);
            v.file.position = start;
          }
          clearWindow();
          start = v.file.position;
          page = 0;
          pageStarts.assign(1, start);
          break;
        }
      }
      const int key = readKey();
      if (key == keyEsc) {
        clearKeyQueue();
        return;
      }
      if (key != keyPgUp && key != keyPgDn) continue;
      const int wanted = key == keyPgUp ? page - 1 : page + 1;
      const size_t here = v.file.position;
      if (wanted < 0) continue;
      int found = wanted;
      if (static_cast<size_t>(wanted) < pageStarts.size()) {
        v.file.position = pageStarts[static_cast<size_t>(wanted)];
      } else {
        found = page + findHelpPage(v.file, pageStarts[static_cast<size_t>(page)], 1);
        if (found > page) pageStarts.push_back(v.file.position);
      }
      if (found == page) {
        v.file.position = here;
        continue;
      }
      clearWindow();
      page = found;
      redraw = true;
    }
  }
}

// The help file in loadedFile: read again unless it is the one read last, unchanged.
bool helpFileLoaded() {
  const FileStamp stamp = fileStamp(settings.fileName);
  if (stamp.size >= 0 && stamp == loadedStamp) return true;
  loadedStamp = FileStamp{};
  if (!loadHelpFile(settings.fileName, loadedFile)) return false;
  loadedStamp = stamp;
  return true;
}

HelpCategory categoryToShow() {
  if (currentHelpCategory != 0) return currentHelpCategory;
  for (int i = helpStackDepth; i-- > 0;) {
    if (helpStack[static_cast<size_t>(i)] != 0) return helpStack[static_cast<size_t>(i)];
  }
  return 0;
}
}  // namespace

void defineHelp(std::string_view fileName, int hotKey, TextAttribute windowAttr, TextAttribute textAttr,
                TextAttribute selectAttr, TextAttribute barAttr, void (*openAction)()) {
  settings.fileName = asciiUpperCase(fileName);
  settings.windowAttr = displayAttr(windowAttr);
  settings.textAttr = displayAttr(textAttr);
  settings.selectAttr = displayAttr(selectAttr);
  settings.barAttr = displayAttr(barAttr);
  settings.openAction = openAction;
  bindHotKey(hotKey, showHelp);
  helpDefined = true;
  toolkitStatus = statusOk;
}

void showHelp() {
  const HelpCategory remembered = currentHelpCategory;
  const CursorShape shape = screenCursorState().shape;
  HotKeyTable table = suspendHotKeys();
  if (openWindow(3, 8, 21, 71, singleLine, settings.windowAttr, settings.windowAttr) != 0) {
    setWindowTitle("[ Help ]", titleCentred, settings.windowAttr);
    if (settings.openAction != nullptr) settings.openAction();
    Viewer viewer{loadedFile};
    viewer.lineCharacter = borderBottomLine(0);
    setCursorShape(CursorShape::Hidden);
    const HelpCategory category = categoryToShow();
    if (category == 0) {
      writeMessage("No help category defined.");
    } else if (!helpFileLoaded()) {
      writeMessage("Help file not found:  " + settings.fileName);
    } else if (!findHelpCategory(viewer.file, category)) {
      writeMessage("Help category not found:  " + std::to_string(category));
    } else {
      viewCategory(viewer);
    }
    closeWindow();
  }
  setCursorShape(shape);
  resumeHotKeys(std::move(table));
  currentHelpCategory = remembered;
}
