// Forms: beginning one in a window, defining its fields, and reading it with the editing keys
// until it ends or is cancelled. Drawing, moving and editing are in form_drawing.cpp,
// form_moving.cpp and form_editing.cpp.
#include "toolkit/form.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "toolkit/form_state.h"
#include "toolkit/text_length.h"

using namespace formParts;

namespace {
// Forms that are pending, the newest last; each belongs to the window it was begun in.
std::vector<InputForm> forms;

// The search runs from the newest form, so a second form begun in the same window hides the first
// until it is released.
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

// The form is found by its address and must be an element of forms. Erasing it shifts the later
// ones, so pointers into forms must not be used afterwards.
void releaseForm(const InputForm* form) {
  forms.erase(std::find_if(forms.begin(), forms.end(), [form](const InputForm& f) { return &f == form; }));
}

// The form has ended (status 0) or been cancelled (status 1): draw, copy back, release.
void finish(InputForm* form, bool completed) {
  drawField(currentField(*form), form->fieldAttr);
  setInsert(*form, false);
  for (InputField& field : form->fields) {
    if (completed) {
      // The texts reach the caller's buffers here and nowhere earlier, which is why cancelling can
      // reload them from there. Editing keeps each text at the field's width, so the NUL falls on
      // the extra byte that defineField asked for.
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
  // On a monochrome display the caller's fieldAttr is dropped, and the fields not being edited get
  // the reverse of the edit attribute.
  form.fieldAttr = monochromeDisplayInUse() ? reverseAttr(form.editAttr) : fieldAttr;
  forms.push_back(std::move(form));
  toolkitStatus = statusOk;
}

void defineField(int row, int column, std::span<char> buffer, FieldMask mask, char conversion,
                 int editMode, FieldValidator validator, HelpCategory helpCategory) {
  InputForm* form = formOfActiveWindow();
  if (form == nullptr) return;
  // The move serves as a test of the position: unless toolkitStatus is ok afterwards, the field is
  // not added and the caller finds the reason there.
  windowGotoXY(row, column);
  if (toolkitStatus != statusOk) return;
  InputField field;
  // The order of the tests matters: parseMask must not see a null mask, and the size test needs
  // the positions it has just filled in. Literals are not stored, so ##"/"## needs 5 bytes, 4
  // characters and the NUL.
  if (mask == nullptr || !parseMask(mask, field.mask) || buffer.size() < field.mask.positions.size() + 1) {
    toolkitStatus = statusBadFormat;
    return;
  }
  const size_t width = field.mask.positions.size();
  // The caller's buffer is changed already at this point, so pressing Esc later brings back the
  // blanked or padded text and not what the buffer held before.
  if (editMode == BlankField) {
    std::memset(buffer.data(), ' ', width);
  } else {
    const size_t length = fieldText(buffer.data(), width).size();
    // Kept text is filled up with blanks: with a length of 2 in a field of 4, two blanks are
    // written from offset 2.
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

// Edits the form in a loop, one key at a time. The keys change field.text and the cursor, moves
// between fields go through moveToField, which may refuse them, and finish ends the loop and sets
// toolkitStatus.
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
    // Forms begun or released during readKey can also move the elements of forms, so the earlier
    // pointer may no longer be valid.
    form = activeForm();  // a hot-key action may have opened and closed windows meanwhile
    if (form == nullptr) return;
    InputField& field = currentField(*form);
    const int last = field.width() - 1;
    switch (key) {
      case keyEsc:
        finish(form, false);
        return;
      case keyEnter:
        // Enter works as a move to the next field until the last one, where it falls through and
        // ends the form like Ctrl-Enter.
        if (form->current != fieldCount(*form) - 1) {
          moveToField(*form, nextField(*form), Placement::First);
          break;
        }
        [[fallthrough]];
      case keyCtrlEnter:
        // This checks the current field. Fields left earlier passed validate in moveToField;
        // fields not yet visited are taken as they stand, for example when Ctrl-Enter is pressed
        // in the first one.
        if (validate(*form)) {
          finish(form, true);
          return;
        }
        break;
      case keyTab: moveToField(*form, nextField(*form), Placement::First); break;
      case keyShiftTab: moveToField(*form, previousField(*form), Placement::First); break;
      case keyUp:
      case keyDown: {
        // The column is counted from the window's inside, like the columns that fieldInDirection
        // compares it with. With no field further up or down the target is -1, and moveToField
        // keeps the field and the cursor.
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
      // Erases from the cursor to the start of the next word: "AB CD" with the cursor at 0 becomes
      // "CD" and three blanks. On a blank, just the run of blanks goes.
      case keyCtrlT: {
        size_t end = static_cast<size_t>(form->cursor);
        while (end < field.text.size() && field.text[end] != ' ') ++end;
        while (end < field.text.size() && field.text[end] == ' ') ++end;
        field.text.erase(static_cast<size_t>(form->cursor), end - static_cast<size_t>(form->cursor));
        // The text must get its full width back, because drawing and validation read one character
        // for each mask position.
        field.text.resize(static_cast<size_t>(field.width()), ' ');
        redraw(*form);
        break;
      }
      case keyCtrlU:
      case keyCtrlY:
        std::fill(field.text.begin() + form->cursor, field.text.end(), ' ');
        redraw(*form);
        if (key == keyCtrlY) {
          // Ctrl-Y also blanks the fields defined after this one, in full. They are drawn in
          // fieldAttr, as they are not the field being edited.
          for (size_t i = static_cast<size_t>(form->current) + 1; i < form->fields.size(); ++i) {
            std::fill(form->fields[i].text.begin(), form->fields[i].text.end(), ' ');
            drawField(form->fields[i], form->fieldAttr);
          }
        }
        break;
      case keyCtrlR:
        // This is the text from defineField, so edits from earlier visits to the field are undone
        // too.
        field.text = field.original;
        redraw(*form);
        break;
      default: typeCharacter(*form, key); break;
    }
  }
}
