// Moving in a form: validation before a move, from field to field, and by words.
#include <algorithm>
#include <cstdlib>

#include "toolkit/form_state.h"

namespace formParts {
namespace {
bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Gives the position after the last character that is not a blank: 2 for "AB" followed by blanks,
// 0 for a blank text.
int lastNonBlankEnd(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}
}  // namespace

bool validate(InputForm& form) {
  InputField& field = form.fields[static_cast<size_t>(form.current)];
  // A blank field skips the mask, so it may be left empty unless its validator objects. Otherwise
  // each position is tested again, since inserting and deleting shift characters to positions they
  // were not typed at. A 5 and a blank under ## fail at position 1.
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
      // Validators count from 1 and the cursor from 0, so a result of 3 puts the cursor at 2.
      form.cursor = rejected >= 1 && rejected <= field.width() ? rejected - 1 : 0;
      return false;
    }
  }
  return true;
}

// Makes End alternate: in a field of 4 holding "AB" the first press goes to 2, just after the
// text, and the next to 3. A blank or full field goes straight to the last position. A cursor of
// -1, as moveToField passes, matches no position and so gives the place after the text.
int endPosition(const InputField& field, int cursor) {
  const int width = field.width();
  const int after = lastNonBlankEnd(field.text);
  const bool blank = field.text.find_first_not_of(' ') == std::string::npos;
  if (blank || after >= width || cursor == after) return width - 1;
  return after;
}

int fieldInDirection(const InputForm& form, int direction, int cursorColumn) {
  const int row = form.fields[static_cast<size_t>(form.current)].row;
  int targetRow = -1;
  for (const InputField& f : form.fields) {
    const bool beyond = direction < 0 ? f.row < row : f.row > row;
    // Keeps the nearest row in the direction asked for, whatever order the fields were defined in.
    if (beyond && (targetRow < 0 || (direction < 0 ? f.row > targetRow : f.row < targetRow))) targetRow = f.row;
  }
  if (targetRow < 0) return -1;
  int best = -1, bestDistance = 0;
  for (int i = 0; i < static_cast<int>(form.fields.size()); ++i) {
    const InputField& f = form.fields[static_cast<size_t>(i)];
    if (f.row != targetRow) continue;
    const int left = f.column, right = f.column + f.mask.displayLength - 1;
    const int distance = cursorColumn < left ? left - cursorColumn : cursorColumn > right ? cursorColumn - right : 0;
    // Distance is 0 inside a field's span. With fields at columns 2 to 5 and 12 to 15, column 9 is
    // 4 from the first and 3 from the second, which wins. On a tie the field defined later is
    // taken.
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
  // Reached when the column lies on literals after the last position, such as the closing bracket
  // of ##")".
  return field.width() - 1;
}

// Nothing changes but the cursor, which validate puts on the rejected position, when the current
// field fails; callers must then leave the cursor alone.
bool moveToField(InputForm& form, int target, Placement placement) {
  if (!validate(form)) return false;
  InputField& old = form.fields[static_cast<size_t>(form.current)];
  // The column has to be worked out before form.current changes, as it belongs to the field being
  // left.
  const int cursorColumn = old.column + old.mask.positions[static_cast<size_t>(form.cursor)].column;
  drawField(old, form.fieldAttr);
  setInsert(form, false);
  // A negative target keeps the field, which is still validated and redrawn with insert off;
  // First, Last and AsEnd then move the cursor within it.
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

void wordLeft(InputForm& form) {
  if (form.cursor == 0) {
    if (!moveToField(form, previousField(form), Placement::Last)) return;
  } else {
    --form.cursor;
  }
  // The text is taken after the possible move, which may have changed the current field.
  const std::string& text = currentField(form).text;
  int p = form.cursor;
  while (p > 0 && text[static_cast<size_t>(p)] == ' ') --p;
  while (p > 0 && text[static_cast<size_t>(p)] != ' ') --p;
  // The scan stops on the blank before the word, so one step forward reaches its first letter:
  // from D in "AB CD" it stops at 2 and the cursor goes to 3.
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
  // Ending on the last position counts as having no further word here, so the cursor goes on to
  // the next field if validation allows it.
  if (p == last) moveToField(form, nextField(form), Placement::First);
}
}  // namespace formParts
