// Forms driven by scripted keys: edit modes, field order, every editing key, validation.
#include "toolkit/form.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/help_category.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"
#include "platform/windows/status.h"
#include "platform/windows/window.h"
#include "support/headless.h"
#include "support/screen_text.h"

namespace {
// A window whose inside starts at screen row 6, column 6.
struct Forms : HeadlessTest {
  // The form writes its results into these buffers when readForm ends, long after defineField was
  // called, so the vector must keep its size while a form is in use.
  std::vector<std::array<char, 128>> buffers = std::vector<std::array<char, 128>>(6);

  void SetUp() override {
    HeadlessTest::SetUp();
    EXPECT_NE(openWindow(5, 5, 15, 74, 3, 0x6E, 0x1F), 0);
    beginForm(0x30, 0x4F);
  }
  void field(int i, int row, int column, const char* mask, const char* text, int mode = KeepText,
             char conversion = NoConversion, FieldValidator validator = nullptr) {
    std::strcpy(buffers[static_cast<size_t>(i)].data(), text);
    defineField(row, column, buffers[static_cast<size_t>(i)], mask, conversion, mode, validator, 40 + i);
  }
  std::string text(int i) const { return buffers[static_cast<size_t>(i)].data(); }
  void keys(std::initializer_list<int> k) { headlessKeys(k); }
  void type(const char* t) { headlessType(t); }
};

// s must not be longer than n: the subtraction is unsigned and would wrap to a huge count.
std::string padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

TEST_F(Forms, EditModesPrepareTheBufferToTheFieldWidth) {
  field(0, 0, 0, "?????", "longer text", BlankField);
  field(1, 1, 0, "?????", "longer text", KeepText);
  field(2, 2, 0, "?????", "ab", KeepText);
  EXPECT_EQ(text(0), "     ");
  EXPECT_EQ(text(1), "longe");
  EXPECT_EQ(text(2), "ab   ");
  // defineField has already drawn the field; readForm has not been called yet.
  EXPECT_EQ(screenText(7, 6, 10), "longe");
  EXPECT_TRUE(allAttr(6, 6, 8, 10, 0x30));
}

TEST_F(Forms, EnterOnTheLastFieldEndsAndHandsBackEveryText) {
  field(0, 0, 0, "?????", "one");
  field(1, 1, 0, "?????", "two");
  type("X");
  keys({keyEnter});  // acts as Tab on the first field
  type("Y");
  keys({keyEnter});
  readForm();
  EXPECT_EQ(toolkitStatus, statusOk);
  EXPECT_EQ(text(0), "Xne  ");
  EXPECT_EQ(text(1), "Ywo  ");
  EXPECT_TRUE(allAttr(6, 6, 7, 10, 0x30));
  EXPECT_EQ(screenCursor.shape, CursorShape::Underline);
  EXPECT_EQ(currentHelpCategory, 41);
}

TEST_F(Forms, EscAfterEditsLeavesTheBuffersAsDefineFieldLeftThem) {
  field(0, 0, 0, "?????", "one");
  field(1, 1, 0, "?????", "two", BlankField);
  type("abc");
  keys({keyTab});
  type("xyz");
  keys({keyEsc});
  readForm();
  EXPECT_EQ(toolkitStatus, statusEscape);
  EXPECT_EQ(text(0), "one  ");
  // Esc drops the typed "xyz" but does not bring back "two": BlankField had emptied the buffer
  // when the field was defined.
  EXPECT_EQ(text(1), "     ");
  EXPECT_EQ(screenText(6, 6, 10), "one  ");
  EXPECT_EQ(screenText(7, 6, 10), "     ");
  EXPECT_TRUE(allAttr(6, 6, 7, 10, 0x30));
}

TEST_F(Forms, TabShiftTabLeftAndRightWrapThroughTheFields) {
  field(0, 0, 0, "???", "");
  field(1, 1, 0, "???", "");
  field(2, 2, 0, "???", "");
  keys({keyShiftTab});  // first to last
  type("a");
  keys({keyTab});  // last to first
  type("b");
  keys({keyLeft, keyLeft});  // first position of the first field: to the last position of the last
  type("c");
  keys({keyRight});  // from the last position of the last field to the first field
  type("d");
  keys({keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(0), "d  ");
  EXPECT_EQ(text(1), "   ");
  // "a" went to the first position. The second Left wrapped from the first field to the last
  // position here, where "c" was typed and the cursor stayed, so that Right could wrap to the
  // first field and "d" could replace "b".
  EXPECT_EQ(text(2), "a c");
}

TEST_F(Forms, UpAndDownTakeTheNearestSpanAndTheLaterFieldOnATie) {
  //   row 0: A at 0-3, B at 10-13          row 2: C at 5-8
  field(0, 0, 0, "????", "");
  field(1, 0, 10, "????", "");
  field(2, 2, 5, "????", "");
  keys({keyCtrlEnd, keyHome, keyUp});  // from C's column 5: A ends 2 away, B starts 5 away
  type("a");                           // column 5 brought within A's span: its last position
  // Typing on A's last position has moved the cursor on to B, so Ctrl-Home brings it back to A
  // before Down is tried.
  keys({keyCtrlHome, keyDown});        // from A's column 0: C, on its first position
  type("c");
  keys({keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(0), "   a");
  EXPECT_EQ(text(1), "    ");
  EXPECT_EQ(text(2), "c   ");
}

TEST_F(Forms, UpFromBetweenTwoEqualFieldsTakesTheOneDefinedLater) {
  field(0, 0, 0, "???", "");   // columns 0 to 2
  field(1, 0, 8, "???", "");   // columns 8 to 10
  field(2, 2, 4, "???", "");   // column 5 is 3 from each
  keys({keyCtrlEnd, keyHome, keyRight, keyUp});
  type("x");
  keys({keyUp});  // already on the top row: stays
  type("y");
  keys({keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(1), "xy ");
  EXPECT_EQ(text(0), "   ");
}

// Backspace at the start of a field other than the first goes back into the field before it,
// to its end, and takes the character there.
TEST_F(Forms, BackspaceAtTheStartOfALaterFieldTakesTheEndOfTheOneBefore) {
  field(0, 0, 0, "???", "abc");
  field(1, 1, 0, "???", "xyz");
  keys({keyTab, keyBackspace});
  type("q");
  keys({keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(0), "abq");
  EXPECT_EQ(text(1), "xyz");
}

// One row of the key table: the keys are pressed in a single 15-position field that starts with
// the initial text, and the expected text is padded with blanks before the comparison.
struct EditCase {
  const char* name;
  const char* initial;
  std::vector<int> keys;
  const char* expected;
};

class EditingKeys : public Forms, public testing::WithParamInterface<EditCase> {};

TEST_P(EditingKeys, ChangeTheTextAsTheKeyTableSays) {
  const EditCase& c = GetParam();
  field(0, 0, 0, "???????????????", c.initial);
  for (int k : c.keys) headlessKeys({k});
  headlessKeys({keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(0), padded(c.expected, 15)) << c.name;
}

constexpr int a = 0x1E61, x = 0x2D78;
const EditCase editCases[] = {
    {"del_overwrite", "abcdef", {keyRight, keyDel}, "acdef"},
    {"del_insert", "abcdef", {keyIns, keyRight, keyDel}, "acdef"},
    {"backspace_overwrite", "abcdef", {keyRight, keyRight, keyBackspace}, "a cdef"},
    {"backspace_insert", "abcdef", {keyIns, keyRight, keyRight, keyBackspace}, "acdef"},
    {"backspace_at_first_position_of_first_field", "abc", {keyBackspace}, "abc"},
    {"ctrl_backspace_overwrite", "hello world xyz", {keyEnd, keyLeft, keyLeft, keyLeft, keyCtrlBackspace, x}, "hellox      xyz"},
    {"ctrl_backspace_insert", "hello world xyz", {keyIns, keyHome, keyCtrlRight, keyCtrlRight, keyCtrlBackspace, x}, "helloxxyz"},
    {"ctrl_backspace_first_word", "hello world", {keyHome, keyCtrlRight, keyLeft, keyCtrlBackspace, x}, "x     world"},
    {"ctrl_t", "one two three", {keyCtrlT}, "two three"},
    {"ctrl_t_mid_word", "one two three", {keyRight, keyCtrlT}, "otwo three"},
    {"ctrl_u", "abcdef", {keyRight, keyRight, keyCtrlU}, "ab"},
    {"ctrl_r", "abc", {x, x, keyCtrlU, keyCtrlR}, "abc"},
    {"insert_typing", "abc", {keyIns, x}, "xabc"},
    {"overwrite_typing", "abc", {x}, "xbc"},
    {"insert_full_field_drops_last", "abcdefghijklmno", {keyIns, keyRight, x}, "axbcdefghijklmn"},
    {"end_after_last_non_blank", "ab  cd", {keyEnd, x}, "ab  cdx"},
    {"end_twice_goes_to_last", "ab", {keyEnd, keyEnd, x}, "ab            x"},
    {"end_on_blank_field", "", {keyEnd, x}, "              x"},
    {"home", "abc", {keyEnd, keyHome, x}, "xbc"},
    {"ctrl_left_previous_word", "one two three", {keyEnd, keyCtrlLeft, x}, "one two xhree"},
    {"ctrl_left_twice", "one two three", {keyEnd, keyCtrlLeft, keyCtrlLeft, x}, "one xwo three"},
    {"ctrl_right_next_word", "one two three", {keyCtrlRight, x}, "one xwo three"},
    {"left_right", "abc", {keyRight, keyRight, keyLeft, x}, "axc"},
    {"non_printable_ignored", "abc", {keyF4, 0x3B00, 0x0000, 0x1E00}, "abc"},
    {"typed_a", "", {a}, "a"},
};
INSTANTIATE_TEST_SUITE_P(Keys, EditingKeys, testing::ValuesIn(editCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Forms, InsertShowsTheTallCursorAndAMoveTurnsItOff) {
  field(0, 0, 0, "???", "");
  field(1, 1, 0, "???", "");
  static CursorShape seen[2];
  bindHotKey(keyF2, [] { seen[0] = screenCursor.shape; });
  bindHotKey(keyF3, [] { seen[1] = screenCursor.shape; });
  // The hot-key action sees the shape the form set (the reader saves it around the action).
  keys({keyIns, keyF2, keyTab, keyF3, keyCtrlEnter});
  readForm();
  EXPECT_EQ(seen[0], CursorShape::Block);
  // Tab to another field is what ends insert mode here. Moves inside a field keep it, as the
  // backspace_insert row of the key table shows.
  EXPECT_EQ(seen[1], CursorShape::Underline);
}

TEST_F(Forms, CtrlYBlanksTheRestAndEveryLaterField) {
  field(0, 0, 0, "?????", "abcde");
  field(1, 1, 0, "?????", "fghij");
  field(2, 2, 0, "?????", "klmno");
  // The cursor stands on position 1 of the middle field, so "f" and the whole field before it are
  // kept.
  keys({keyTab, keyRight, keyCtrlY, keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(0), "abcde");
  EXPECT_EQ(text(1), "f    ");
  EXPECT_EQ(text(2), "     ");
}

TEST_F(Forms, TypingAtTheLastPositionOfTheLastFieldStaysThere) {
  field(0, 0, 0, "???", "");
  type("abcd");
  keys({keyCtrlEnter});
  readForm();
  // The third position is filled by "c" and then overwritten by "d", since there is no later field
  // to move to.
  EXPECT_EQ(text(0), "abd");
}

TEST_F(Forms, TypingAtTheEndOfAFieldMovesToTheNext) {
  field(0, 0, 0, "??", "");
  field(1, 1, 0, "??", "");
  type("abc");
  keys({keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(0), "ab");
  EXPECT_EQ(text(1), "c ");
}

TEST_F(Forms, MixedCaseFollowsTheSeparators) {
  field(0, 0, 0, "??????????????????????", "", BlankField, MixedCase);
  type("john o'hara-smith");
  keys({keyEnter});
  readForm();
  // A blank and a hyphen start a new word, an apostrophe does not: hence "O'hara" but "-Smith".
  EXPECT_EQ(text(0), padded("John O'hara-Smith", 22));
}

TEST_F(Forms, ClassCaseRulesAndTheirPrecedence) {
  field(0, 0, 0, "UUU", "", BlankField);
  field(1, 1, 0, "LLL", "", BlankField, UpperCase);  // upper case wins over nothing, lower over...
  field(2, 2, 0, "???", "", BlankField, LowerCase);
  // Three characters fill a field exactly and move the cursor on, so each string goes into a field
  // of its own.
  type("abc");
  type("ABC");
  type("XYZ");
  keys({keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(0), "ABC");
  EXPECT_EQ(text(1), "ABC");  // the conversion's upper case comes before the element's lower case
  EXPECT_EQ(text(2), "xyz");
}

TEST_F(Forms, ThreeDigitFieldRefusesToBeLeftWithABlankBetweenDigits) {
  field(0, 0, 0, "###", "", BlankField);
  field(1, 1, 0, "??", "", BlankField);
  type("12 ");  // all three are taken; leaving the field is refused
  keys({keyTab});
  type("3");  // the cursor stands on the third position
  keys({keyCtrlEnter});
  readForm();
  EXPECT_EQ(text(0), "123");
  // Had Tab or the automatic move after the third character succeeded, the "3" would have landed
  // here.
  EXPECT_EQ(text(1), "  ");
}

TEST_F(Forms, RefusedCharactersChangeNothingAndABlankFieldPasses) {
  // Each bracketed list is one position and names the characters it takes. The blank is in the
  // list, so "5 3" may be left as it is, whereas a ### field holding "12 " is refused. A ### field
  // that is blank throughout passes.
  field(0, 0, 0, "< 1234567890>< 1234567890>< 1234567890>", "1", KeepText);
  field(1, 1, 0, "###", "", BlankField);
  type("a5 3");  // the letter is ignored
  keys({keyEnter, keyEnter});
  readForm();
  EXPECT_EQ(toolkitStatus, statusOk);
  EXPECT_EQ(text(0), "5 3");
  EXPECT_EQ(text(1), "   ");
}

TEST_F(Forms, ValidatorRejectionPutsTheCursorOnItsPosition) {
  // A validator returns 0 to accept the text, or the position to correct, counted from 1. For
  // "abcd" it returns 2, the cursor goes to index 1, and the x typed there makes "axcd", which the
  // second Enter gets accepted.
  field(0, 0, 0, "????", "abcd", KeepText, NoConversion, [](const char* t) { return t[1] == 'b' ? 2 : 0; });
  keys({keyEnter, x, keyEnter});  // the first Enter is refused and leaves the cursor on "b"
  readForm();
  EXPECT_EQ(text(0), "axcd");
}

TEST_F(Forms, KeysFromTheKeyQueueAreTypedIntoTheField) {
  field(0, 0, 0, "??????????", "", BlankField);
  bindHotKey(keyCtrlM, [] {
    // The queued keys are read before the scripted "b" that is still waiting, so they land between
    // "a" and "b".
    for (char c : std::string("^@UP")) queueKey(keyForCharacter(static_cast<unsigned char>(c)));
  });
  type("a");
  keys({keyCtrlM});
  type("b");
  keys({keyEnter});
  readForm();
  EXPECT_EQ(text(0), padded("a^@UPb", 10));
}

TEST_F(Forms, HotKeyReturnsToTheFormWithItsTextAndCursor) {
  field(0, 0, 0, "??????????", "", BlankField);
  bindHotKey(keyF3, [] {
    EXPECT_NE(openWindow(0, 0, 3, 3, 0, 0x07, 0x07), 0);
    setCursorPosition(0, 0);
    closeWindow();
  });
  type("ab");
  keys({keyF3});
  type("c");
  keys({keyEnter});
  readForm();
  EXPECT_EQ(text(0), padded("abc", 10));
}

TEST_F(Forms, LiteralsPointAndPasswordPositionsOnTheScreen) {
  // The mask has six input positions, so the 7 is dropped. Quoted text and the point are drawn but
  // take no character: "(" at column 16, 123, ")", 45, the point and 6 end at column 24. The
  // blanks between the parts of the mask are not drawn.
  field(0, 2, 10, "'(' ### ')' ##.#", "1234567");
  field(1, 3, 10, "PPPP", "word");
  EXPECT_EQ(screenText(8, 16, 27), "(123)45.6   ");
  EXPECT_EQ(screenText(9, 16, 19), "    ");
  EXPECT_TRUE(allAttr(8, 16, 8, 24, 0x30));
  EXPECT_THROW(readForm(), HeadlessKeysExhausted);  // look at the screen while it waits
  EXPECT_TRUE(allAttr(8, 16, 8, 24, 0x4F));
  EXPECT_TRUE(allAttr(9, 16, 9, 19, 0x30));
  EXPECT_EQ(screenCursor.row, 8);
  EXPECT_EQ(screenCursor.column, 17);  // the first input position, after "("
  EXPECT_EQ(currentHelpCategory, 40);
}

TEST_F(Forms, FieldsOutsideTheInsideAreNotDrawnButWork) {
  // Inside column 65 is screen column 71, and the inside ends at column 73. The field is cut on
  // the screen but still takes all its characters.
  field(0, 0, 65, "??????????", "", BlankField);  // the inside is 68 wide: 3 positions show
  type("abcdefg");
  keys({keyEnter});
  readForm();
  EXPECT_EQ(text(0), padded("abcdefg", 10));
  EXPECT_EQ(screenText(6, 71, 73), "abc");
  EXPECT_EQ(charAt(6, 74), 0xB3);  // the border is untouched
}

TEST_F(Forms, StatusesForMisuse) {
  std::array<char, 8> buffer{};
  defineField(0, 0, buffer, "##x", NoConversion, KeepText, nullptr, 0);
  EXPECT_EQ(toolkitStatus, statusBadFormat);
  defineField(20, 0, buffer, "###", NoConversion, KeepText, nullptr, 0);
  EXPECT_EQ(toolkitStatus, statusBadCoordinates);
  std::array<char, 3> small{};
  defineField(0, 0, small, "###", NoConversion, KeepText, nullptr, 0);
  EXPECT_EQ(toolkitStatus, statusBadFormat);
  readForm();
  EXPECT_EQ(toolkitStatus, statusNoFields);
  closeWindow();
  EXPECT_NE(openWindow(0, 0, 5, 20, 0, 0x07, 0x07), 0);
  defineField(0, 0, buffer, "###", NoConversion, KeepText, nullptr, 0);
  EXPECT_EQ(toolkitStatus, statusNoFormBegin);
  readForm();
  EXPECT_EQ(toolkitStatus, statusNoFormBegin);
  closeAllWindows();
  beginForm(0x30, 0x4F);
  EXPECT_EQ(toolkitStatus, statusNoActiveWindow);
}
}  // namespace
