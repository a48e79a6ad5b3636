// The working state of a form and the steps that the form's parts share: drawing, moving
// between fields and positions, and editing. Internal to the toolkit's forms.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "toolkit/field_mask.h"
#include "toolkit/form.h"

namespace formParts {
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

enum class Placement { First, Last, AsEnd, NearColumn };

inline int fieldCount(const InputForm& form) { return static_cast<int>(form.fields.size()); }
inline int nextField(const InputForm& form) { return (form.current + 1) % fieldCount(form); }
inline int previousField(const InputForm& form) { return (form.current + fieldCount(form) - 1) % fieldCount(form); }
inline InputField& currentField(InputForm& form) { return form.fields[static_cast<size_t>(form.current)]; }

// Drawing (form_drawing.cpp).
void drawField(const InputField& field, TextAttribute attr);
// The current field in the edit colour.
void redraw(InputForm& form);
void placeCursor(const InputForm& form);
// Insert (a tall cursor) or overwrite.
void setInsert(InputForm& form, bool on);

// Moving (form_moving.cpp).
// Validates the current field; on failure the cursor goes to the offending position.
bool validate(InputForm& form);
// Where End puts the cursor in a field.
int endPosition(const InputField& field, int cursor);
// The field above (-1) or below (+1) the cursor's row, nearest in columns, the later-defined
// on a tie; -1 when there is none.
int fieldInDirection(const InputForm& form, int direction, int cursorColumn);
// The steps of every move to another field (or to the same one again). False when the
// current field fails validation and the move does not happen.
bool moveToField(InputForm& form, int target, Placement placement);
void wordLeft(InputForm& form);
void wordRight(InputForm& form);

// Editing (form_editing.cpp).
void deleteAt(InputField& field, int position);
// Backspace: one position left (from a field's start into the previous field as End places
// it), then the character under the cursor is erased (blanked when overwriting).
void backspace(InputForm& form);
void eraseWordBefore(InputForm& form);
void typeCharacter(InputForm& form, int key);
}  // namespace formParts
