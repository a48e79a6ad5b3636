// Editing in a form: typing (with its case conversion), deleting and erasing.
#include <cstring>

#include "toolkit/form_state.h"

namespace formParts {
namespace {
// The tests are in order of precedence: mixed case, then upper, then lower, each from the
// position's letter or the field's conversion. A position L in a field with UpperCase therefore
// gives capitals.
char convertCase(const InputForm& form, const MaskPosition& position, char c) {
  const InputField& field = form.fields[static_cast<size_t>(form.current)];
  const char letter = position.kind == MaskPosition::Kind::Class ? position.classLetter : 0;
  if (letter == 'M' || field.conversion == MixedCase) {
    const char before = form.cursor == 0 ? ' ' : field.text[static_cast<size_t>(form.cursor - 1)];
    // A letter after one of these characters is a capital and the rest are small, so "anna-marie"
    // typed into a field with MixedCase and a mask of * becomes "Anna-Marie".
    const bool startsWord = form.cursor == 0 || std::strchr(" ,-./_", before) != nullptr;
    return startsWord ? asciiUpper(c) : asciiLower(c);
  }
  if (letter == 'U' || field.conversion == UpperCase) return asciiUpper(c);
  if (letter == 'L' || field.conversion == LowerCase) return asciiLower(c);
  return c;
}

}  // namespace

// A blank is added at the end to keep the width: deleting at 1 turns "ABCD" into "ACD" and a
// blank.
void deleteAt(InputField& field, int position) {
  field.text.erase(static_cast<size_t>(position), 1);
  field.text.push_back(' ');
}

void backspace(InputForm& form) {
  if (form.current == 0 && form.cursor == 0) return;
  if (form.cursor > 0) {
    --form.cursor;
  } else {
    moveToField(form, previousField(form), Placement::AsEnd);  // on failure: where validation put it
  }
  InputField& field = currentField(form);
  // After a successful move to the previous field insert is off, because moveToField clears it, so
  // the character is blanked in place.
  if (form.insert) {
    deleteAt(field, form.cursor);
  } else {
    field.text[static_cast<size_t>(form.cursor)] = ' ';
  }
  redraw(form);
}

// Erases the word before the cursor with the blanks on both sides of it. In "AB CD EF" with the
// cursor on E, the cursor goes to 2; overwriting leaves "AB    EF", while insert mode pulls the
// rest up to "ABEF".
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

void typeCharacter(InputForm& form, int key) {
  const int code = keyCharacter(key);
  if (code < 32 || code > 126) return;
  InputField& field = currentField(form);
  const MaskPosition& position = field.mask.positions[static_cast<size_t>(form.cursor)];
  // Conversion comes before the test, so a set of capitals can be filled by typing small letters.
  const char c = convertCase(form, position, static_cast<char>(code));
  // A blank is let in at any position so that a character can be wiped out by typing over it;
  // validate may still refuse it when the field is left.
  if (c != ' ' && !positionAccepts(position, static_cast<unsigned char>(c))) return;
  const bool lastOfAll = form.current == fieldCount(form) - 1 && form.cursor == field.width() - 1;
  // Inserting drops the field's last character: X typed at 1 in "ABCD" gives "AXBC". The last
  // position of the last field is overwritten instead, and the cursor stays there.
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
}  // namespace formParts
