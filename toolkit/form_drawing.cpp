// Drawing a form's fields and placing its cursor.
#include <algorithm>

#include "toolkit/form_state.h"

namespace formParts {
namespace {
// Draws one cell of a field at a column relative to the window's inside; cells outside it stay.
void drawCell(const WindowGeometry& g, int row, int column, unsigned char c, TextAttribute attr) {
  const int screenRow = g.insideTop + row;
  const int screenColumn = g.insideLeft + column;
  if (screenRow <= g.insideBottom && screenColumn <= g.insideRight) putCell(screenRow, screenColumn, c, attr);
}

}  // namespace

// The window's geometry is asked for at each call and nothing is drawn without it, so the field's
// own row and column stay relative to the window.
void drawField(const InputField& field, TextAttribute attr) {
  WindowGeometry g{};
  if (!activeWindowGeometry(g)) return;
  for (const MaskLiteral& literal : field.mask.literals) {
    drawCell(g, field.row, field.column + literal.column, static_cast<unsigned char>(literal.character), attr);
  }
  for (int i = 0; i < field.width(); ++i) {
    const MaskPosition& position = field.mask.positions[static_cast<size_t>(i)];
    // Positions of class P are shown as blanks; the typed characters are still in field.text and
    // reach the buffer.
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
  // The cursor goes at most one column past the inside of the window: with inside columns 20 to
  // 59, a field column of 45 is cut to 40, which is screen column 60.
  setCursorPosition(g.insideTop + field.row, g.insideLeft + std::min(column, g.insideRight - g.insideLeft + 1));
}

// Flag and cursor shape change together here; setting form.insert directly would leave the cursor
// showing the other mode.
void setInsert(InputForm& form, bool on) {
  form.insert = on;
  setCursorShape(on ? CursorShape::Block : CursorShape::Underline);
}

// Uses the edit attribute, so it suits the current field alone; others are drawn with fieldAttr.
void redraw(InputForm& form) { drawField(currentField(form), form.editAttr); }
}  // namespace formParts
