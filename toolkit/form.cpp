// Editing forms: the key table, moves between fields, typing, validation, end and cancel.
#include "toolkit/form.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "toolkit/text_length.h"

namespace {
struct InputField {
  int row = 0, column = 0;
  std::span<char> buffer;  // the caller's
  std::string text;        // the working copy, exactly width characters
  std::string original;    // the caller's buffer as defineField left it (Ctrl-R)
  ParsedMask mask;
  char conversion = NoConversion;
  FieldValidator validator = nullptr;
  HelpCategory helpCategory = 0;
  int width() const { return static_cast<int>(mask.positions.size()); }
};

struct InputForm {
  WindowHandle window = 0;
  TextAttribute fieldAttr = 0, editAttr = 0;
  std::vector<InputField> fields;
  int current = 0;
  int cursor = 0;  // input position in the current field
  bool insert = false;
};

// Forms that are pending, the newest last; each belongs to the window it was begun in.
std::vector<InputForm> forms;

InputForm* activeForm() {
  const WindowHandle window = activeWindow();
  for (auto f = forms.rbegin(); f != forms.rend(); ++f) {
    if (f->window == window) return &*f;
  }
  return nullptr;
}

// The active window's form, or none with toolkitStatus 4 (no window) or 19 (no form).
InputForm* formOfActiveWindow() {
  InputForm* form = activeWindow() == 0 ? nullptr : activeForm();
  if (form == nullptr) toolkitStatus = activeWindow() == 0 ? statusNoActiveWindow : statusNoFormBegin;
  return form;
}

void releaseForm(const InputForm* form) {
  forms.erase(std::find_if(forms.begin(), forms.end(), [form](const InputForm& f) { return &f == form; }));
}

// Draws one cell of a field at a column relative to the window's inside; cells outside it stay.
void drawCell(const WindowGeometry& g, int row, int column, unsigned char c, TextAttribute attr) {
  const int screenRow = g.insideTop + row;
  const int screenColumn = g.insideLeft + column;
  if (screenRow <= g.insideBottom && screenColumn <= g.insideRight) putCell(screenRow, screenColumn, c, attr);
}

void drawField(const InputField& field, TextAttribute attr) {
  WindowGeometry g{};
  if (!activeWindowGeometry(g)) return;
  for (const MaskLiteral& literal : field.mask.literals) {
    drawCell(g, field.row, field.column + literal.column, static_cast<unsigned char>(literal.character), attr);
  }
  for (int i = 0; i < field.width(); ++i) {
    const MaskPosition& position = field.mask.positions[static_cast<size_t>(i)];
    const bool password = position.kind == MaskPosition::Kind::Class && position.classLetter == 'P';
    drawCell(g, field.row, field.column + position.column,
             password ? ' ' : static_cast<unsigned char>(field.text[static_cast<size_t>(i)]), attr);
  }
}

void placeCursor(const InputForm& form) {
  WindowGeometry g{};
  if (!activeWindowGeometry(g)) return;
  const InputField& field = form.fields[static_cast<size_t>(form.current)];
  const int column = field.column + field.mask.positions[static_cast<size_t>(form.cursor)].column;
  setCursorPosition(g.insideTop + field.row, g.insideLeft + std::min(column, g.insideRight - g.insideLeft + 1));
}

void setInsert(InputForm& form, bool on) {
  form.insert = on;
  setCursorShape(on ? CursorShape::Block : CursorShape::Underline);
}

bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Validates the current field; on failure the cursor goes to the offending position.
bool validate(InputForm& form) {
  InputField& field = form.fields[static_cast<size_t>(form.current)];
  if (!std::all_of(field.text.begin(), field.text.end(), isWhiteSpace)) {
    for (int i = 0; i < field.width(); ++i) {
      if (!positionAccepts(field.mask.positions[static_cast<size_t>(i)], static_cast<unsigned char>(field.text[static_cast<size_t>(i)]))) {
        form.cursor = i;
        return false;
      }
    }
  }
  if (field.validator != nullptr) {
    const int rejected = field.validator(field.text.c_str());
    if (rejected != 0) {
      form.cursor = rejected >= 1 && rejected <= field.width() ? rejected - 1 : 0;
      return false;
    }
  }
  return true;
}

enum class Placement { First, Last, AsEnd, NearColumn };

int lastNonBlankEnd(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

// Where End puts the cursor in a field.
int endPosition(const InputField& field, int cursor) {
  const int width = field.width();
  const int after = lastNonBlankEnd(field.text);
  const bool blank = field.text.find_first_not_of(' ') == std::string::npos;
  if (blank || after >= width || cursor == after) return width - 1;
  return after;
}

// The field above (-1) or below (+1) the cursor's row, nearest in columns, the later-defined
// on a tie; -1 when there is none.
int fieldInDirection(const InputForm& form, int direction, int cursorColumn) {
  const int row = form.fields[static_cast<size_t>(form.current)].row;
  int targetRow = -1;
  for (const InputField& f : form.fields) {
    const bool beyond = direction < 0 ? f.row < row : f.row > row;
    if (beyond && (targetRow < 0 || (direction < 0 ? f.row > targetRow : f.row < targetRow))) targetRow = f.row;
  }
  if (targetRow < 0) return -1;
  int best = -1, bestDistance = 0;
  for (int i = 0; i < static_cast<int>(form.fields.size()); ++i) {
    const InputField& f = form.fields[static_cast<size_t>(i)];
    if (f.row != targetRow) continue;
    const int left = f.column, right = f.column + f.mask.displayLength - 1;
    const int distance = cursorColumn < left ? left - cursorColumn : cursorColumn > right ? cursorColumn - right : 0;
    if (best < 0 || distance <= bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// The first input position at or right of a column brought within the field's span.
int positionNearColumn(const InputField& field, int column) {
  column = std::clamp(column, field.column, field.column + field.mask.displayLength - 1);
  for (int i = 0; i < field.width(); ++i) {
    if (field.column + field.mask.positions[static_cast<size_t>(i)].column >= column) return i;
  }
  return field.width() - 1;
}

// The steps of every move to another field (or to the same one again). False when the
// current field fails validation and the move does not happen.
bool moveToField(InputForm& form, int target, Placement placement) {
  if (!validate(form)) return false;
  InputField& old = form.fields[static_cast<size_t>(form.current)];
  const int cursorColumn = old.column + old.mask.positions[static_cast<size_t>(form.cursor)].column;
  drawField(old, form.fieldAttr);
  setInsert(form, false);
  const bool stay = target < 0;
  if (!stay) form.current = target;
  InputField& field = form.fields[static_cast<size_t>(form.current)];
  currentHelpCategory = field.helpCategory;
  drawField(field, form.editAttr);
  switch (placement) {
    case Placement::First: form.cursor = 0; break;
    case Placement::Last: form.cursor = field.width() - 1; break;
    case Placement::AsEnd: form.cursor = endPosition(field, -1); break;
    case Placement::NearColumn:
      if (!stay) form.cursor = positionNearColumn(field, cursorColumn);
      break;
  }
  return true;
}

int fieldCount(const InputForm& form) { return static_cast<int>(form.fields.size()); }
int nextField(const InputForm& form) { return (form.current + 1) % fieldCount(form); }
int previousField(const InputForm& form) { return (form.current + fieldCount(form) - 1) % fieldCount(form); }

InputField& currentField(InputForm& form) { return form.fields[static_cast<size_t>(form.current)]; }

void redraw(InputForm& form) { drawField(currentField(form), form.editAttr); }

void deleteAt(InputField& field, int position) {
  field.text.erase(static_cast<size_t>(position), 1);
  field.text.push_back(' ');
}

// Backspace: one position left (from a field's start into the previous field as End places it),
// then the character under the cursor is erased.
void backspace(InputForm& form) {
  if (form.current == 0 && form.cursor == 0) return;
  if (form.cursor > 0) {
    --form.cursor;
  } else {
    moveToField(form, previousField(form), Placement::AsEnd);  // on failure: where validation put it
  }
  InputField& field = currentField(form);
  if (form.insert) {
    deleteAt(field, form.cursor);
  } else {
    field.text[static_cast<size_t>(form.cursor)] = ' ';
  }
  redraw(form);
}

void eraseWordBefore(InputForm& form) {
  if (form.cursor == 0) {
    backspace(form);
    return;
  }
  InputField& field = currentField(form);
  std::string& text = field.text;
  const int old = form.cursor;
  int q = old - 1;
  while (q >= 0 && text[static_cast<size_t>(q)] == ' ') --q;
  while (q >= 0 && text[static_cast<size_t>(q)] != ' ') text[static_cast<size_t>(q--)] = ' ';
  while (q >= 0 && text[static_cast<size_t>(q)] == ' ') --q;
  form.cursor = q + 1;
  if (form.insert) {
    const std::string tail = text.substr(static_cast<size_t>(old));
    text = text.substr(0, static_cast<size_t>(form.cursor)) + tail;
    text.resize(static_cast<size_t>(field.width()), ' ');
  }
  redraw(form);
}

void wordLeft(InputForm& form) {
  if (form.cursor == 0) {
    if (!moveToField(form, previousField(form), Placement::Last)) return;
  } else {
    --form.cursor;
  }
  const std::string& text = currentField(form).text;
  int p = form.cursor;
  while (p > 0 && text[static_cast<size_t>(p)] == ' ') --p;
  while (p > 0 && text[static_cast<size_t>(p)] != ' ') --p;
  if (p != 0) ++p;
  form.cursor = p;
}

void wordRight(InputForm& form) {
  if (form.cursor == currentField(form).width() - 1) {
    if (!moveToField(form, nextField(form), Placement::First)) return;
  } else {
    ++form.cursor;
  }
  const InputField& field = currentField(form);
  const std::string& text = field.text;
  const int last = field.width() - 1;
  int p = form.cursor;
  while (p < last && text[static_cast<size_t>(p)] != ' ') ++p;
  while (p < last && text[static_cast<size_t>(p)] == ' ') ++p;
  form.cursor = p;
  if (p == last) moveToField(form, nextField(form), Placement::First);
}

char convertCase(const InputForm& form, const MaskPosition& position, char c) {
  const InputField& field = form.fields[static_cast<size_t>(form.current)];
  const char letter = position.kind == MaskPosition::Kind::Class ? position.classLetter : 0;
  if (letter == 'M' || field.conversion == MixedCase) {
    const char before = form.cursor == 0 ? ' ' : field.text[static_cast<size_t>(form.cursor - 1)];
    const bool startsWord = form.cursor == 0 || std::strchr(" ,-./_", before) != nullptr;
    return startsWord ? asciiUpper(c) : asciiLower(c);
  }
  if (letter == 'U' || field.conversion == UpperCase) return asciiUpper(c);
  if (letter == 'L' || field.conversion == LowerCase) return asciiLower(c);
  return c;
}

void typeCharacter(InputForm& form, int key) {
  const int code = keyCharacter(key);
  if (code < 32 || code > 126) return;
  InputField& field = currentField(form);
  const MaskPosition& position = field.mask.positions[static_cast<size_t>(form.cursor)];
  const char c = convertCase(form, position, static_cast<char>(code));
  if (c != ' ' && !positionAccepts(position, static_cast<unsigned char>(c))) return;
  const bool lastOfAll = form.current == fieldCount(form) - 1 && form.cursor == field.width() - 1;
  if (form.insert && !lastOfAll) {
    field.text.insert(static_cast<size_t>(form.cursor), 1, c);
    field.text.pop_back();
  } else {
    field.text[static_cast<size_t>(form.cursor)] = c;
  }
  redraw(form);
  if (lastOfAll) return;
  if (form.cursor < field.width() - 1) {
    ++form.cursor;
  } else {
    moveToField(form, nextField(form), Placement::First);
  }
}

// The form has ended (status 0) or been cancelled (status 1): draw, copy back, release.
void finish(InputForm* form, bool completed) {
  drawField(currentField(*form), form->fieldAttr);
  setInsert(*form, false);
  for (InputField& field : form->fields) {
    if (completed) {
      std::memcpy(field.buffer.data(), field.text.data(), field.text.size());
      field.buffer[field.text.size()] = 0;
    } else {
      field.text.assign(field.buffer.data(), static_cast<size_t>(field.width()));
      drawField(field, form->fieldAttr);
    }
  }
  releaseForm(form);
  toolkitStatus = completed ? statusOk : statusEscape;
}
}  // namespace

void beginForm(TextAttribute fieldAttr, TextAttribute editAttr) {
  const WindowHandle window = activeWindow();
  if (window == 0) {
    toolkitStatus = statusNoActiveWindow;
    return;
  }
  InputForm form;
  form.window = window;
  form.editAttr = displayAttr(editAttr);
  form.fieldAttr = monochromeDisplayInUse() ? reverseAttr(form.editAttr) : fieldAttr;
  forms.push_back(std::move(form));
  toolkitStatus = statusOk;
}

void defineField(int row, int column, std::span<char> buffer, FieldMask mask, char conversion,
                 int editMode, FieldValidator validator, HelpCategory helpCategory) {
  InputForm* form = formOfActiveWindow();
  if (form == nullptr) return;
  windowGotoXY(row, column);
  if (toolkitStatus != statusOk) return;
  InputField field;
  if (mask == nullptr || !parseMask(mask, field.mask) || buffer.size() < field.mask.positions.size() + 1) {
    toolkitStatus = statusBadFormat;
    return;
  }
  const size_t width = field.mask.positions.size();
  if (editMode == BlankField) {
    std::memset(buffer.data(), ' ', width);
  } else {
    const size_t length = fieldText(buffer.data(), width).size();
    std::memset(buffer.data() + length, ' ', width - length);
  }
  buffer[width] = 0;
  field.row = row;
  field.column = column;
  field.buffer = buffer;
  field.text.assign(buffer.data(), width);
  field.original = field.text;
  field.conversion = conversion == 9 ? static_cast<char>(NoConversion) : conversion;
  field.validator = validator;
  field.helpCategory = helpCategory;
  drawField(field, form->fieldAttr);
  form->fields.push_back(std::move(field));
  form->current = static_cast<int>(form->fields.size()) - 1;
  toolkitStatus = statusOk;
}

void readForm() {
  InputForm* form = formOfActiveWindow();
  if (form == nullptr) return;
  if (form->fields.empty()) {
    toolkitStatus = statusNoFields;
    return;
  }
  form->current = 0;
  form->cursor = 0;
  currentHelpCategory = form->fields[0].helpCategory;
  setInsert(*form, false);
  redraw(*form);
  for (;;) {
    placeCursor(*form);
    const int key = readKey();
    form = activeForm();  // a hot-key action may have opened and closed windows meanwhile
    if (form == nullptr) return;
    InputField& field = currentField(*form);
    const int last = field.width() - 1;
    switch (key) {
      case keyEsc:
        finish(form, false);
        return;
      case keyEnter:
        if (form->current != fieldCount(*form) - 1) {
          moveToField(*form, nextField(*form), Placement::First);
          break;
        }
        [[fallthrough]];
      case keyCtrlEnter:
        if (validate(*form)) {
          finish(form, true);
          return;
        }
        break;
      case keyTab: moveToField(*form, nextField(*form), Placement::First); break;
      case keyShiftTab: moveToField(*form, previousField(*form), Placement::First); break;
      case keyUp:
      case keyDown: {
        const int cursorColumn = field.column + field.mask.positions[static_cast<size_t>(form->cursor)].column;
        moveToField(*form, fieldInDirection(*form, key == keyUp ? -1 : 1, cursorColumn), Placement::NearColumn);
        break;
      }
      case keyLeft:
        if (form->cursor > 0) {
          --form->cursor;
        } else {
          moveToField(*form, previousField(*form), Placement::Last);
        }
        break;
      case keyRight:
        if (form->cursor < last) {
          ++form->cursor;
        } else {
          moveToField(*form, nextField(*form), Placement::First);
        }
        break;
      case keyHome: form->cursor = 0; break;
      case keyEnd: form->cursor = endPosition(field, form->cursor); break;
      case keyCtrlHome: moveToField(*form, 0, Placement::First); break;
      case keyCtrlEnd: moveToField(*form, fieldCount(*form) - 1, Placement::Last); break;
      case keyCtrlLeft: wordLeft(*form); break;
      case keyCtrlRight: wordRight(*form); break;
      case keyIns: setInsert(*form, !form->insert); break;
      case keyDel:
        deleteAt(field, form->cursor);
        redraw(*form);
        break;
      case keyBackspace: backspace(*form); break;
      case keyCtrlBackspace: eraseWordBefore(*form); break;
      case keyCtrlT: {
        size_t end = static_cast<size_t>(form->cursor);
        while (end < field.text.size() && field.text[end] != ' ') ++end;
        while (end < field.text.size() && field.text[end] == ' ') ++end;
        field.text.erase(static_cast<size_t>(form->cursor), end - static_cast<size_t>(form->cursor));
        field.text.resize(static_cast<size_t>(field.width()), ' ');
        redraw(*form);
        break;
      }
      case keyCtrlU:
      case keyCtrlY:
        std::fill(field.text.begin() + form->cursor, field.text.end(), ' ');
        redraw(*form);
        if (key == keyCtrlY) {
          for (size_t i = static_cast<size_t>(form->current) + 1; i < form->fields.size(); ++i) {
            std::fill(form->fields[i].text.begin(), form->fields[i].text.end(), ' ');
            drawField(form->fields[i], form->fieldAttr);
          }
        }
        break;
      case keyCtrlR:
        field.text = field.original;
        redraw(*form);
        break;
      default: typeCharacter(*form, key); break;
    }
  }
}
