// Byte strings from terminals to BIOS key codes.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_codes.h"

namespace {
// Each call starts with a fresh decoder, so no half-read sequence or mouse position carries over.
// The timeout stands for the delay passing after the last byte: it turns a pending Esc into a key
// and drops an unfinished sequence.
std::vector<int> decode(const std::string& bytes, bool timeout = true) {
  KeyDecoder decoder;
  std::vector<int> keys;
  decoderFeed(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), keys);
  if (timeout) decoderTimeout(decoder, keys);
  return keys;
}

struct Case {
  // Becomes part of the gtest test name, so it may hold only letters, digits and underscores and
  // must be unique within its table.
  const char* name;
  // Built from a literal, which ends at the first NUL; a case with a zero byte would need an
  // explicit length.
  std::string bytes;
  // The scan code is in the high byte and the character in the low one: 0x1E61 is scan code 0x1E
  // with 'a' (0x61). Keys without a character, such as F10 (0x4400), have a zero low byte.
  int key;
};

class DecodesOneKey : public testing::TestWithParam<Case> {};

// Compares the whole list, so a stray extra key fails the case just as a wrong one does. The
// lone_esc case passes only because decode() also runs the timeout.
TEST_P(DecodesOneKey, AsItsBiosCode) {
  const Case& c = GetParam();
  EXPECT_EQ(decode(c.bytes), std::vector<int>{c.key}) << c.name;
}

const Case legacyCases[] = {
    {"enter", "\r", keyEnter},
    {"ctrl_enter_lf", "\n", keyCtrlEnter},
    {"backspace_del", "\x7f", keyBackspace},
    {"ctrl_backspace_bs", "\x08", keyCtrlBackspace},
    {"tab", "\t", keyTab},
    {"shift_tab", "\x1b[Z", keyShiftTab},
    {"f1_ss3", "\x1bOP", keyF1}, {"f2_ss3", "\x1bOQ", keyF2},
    {"f3_ss3", "\x1bOR", keyF3}, {"f4_ss3", "\x1bOS", keyF4},
    {"f1_csi", "\x1b[11~", keyF1}, {"f2_csi", "\x1b[12~", keyF2},
    {"f1_linux_console", "\x1b[[A", keyF1}, {"f4_linux_console", "\x1b[[D", keyF4},
    {"f5_linux_console", "\x1b[[E", 0x3F00},
    {"f3_csi", "\x1b[13~", keyF3}, {"f4_csi", "\x1b[14~", keyF4},
    {"alt_f1", "\x1b[1;3P", keyAltF1},
    {"f10_csi", "\x1b[21~", 0x4400}, {"f11_csi", "\x1b[23~", 0x8500}, {"f12_csi", "\x1b[24~", 0x8600},
    {"shift_f11", "\x1b[23;2~", 0x8700}, {"ctrl_f12", "\x1b[24;5~", 0x8A00},
    {"up", "\x1b[A", keyUp}, {"down", "\x1b[B", keyDown},
    {"right", "\x1b[C", keyRight}, {"left", "\x1b[D", keyLeft},
    {"up_ss3", "\x1bOA", keyUp}, {"down_ss3", "\x1bOB", keyDown},
    {"right_ss3", "\x1bOC", keyRight}, {"left_ss3", "\x1bOD", keyLeft},
    {"home", "\x1b[H", keyHome}, {"end", "\x1b[F", keyEnd},
    {"home_tilde", "\x1b[1~", keyHome}, {"end_tilde", "\x1b[4~", keyEnd},
    {"ctrl_left", "\x1b[1;5D", keyCtrlLeft}, {"ctrl_right", "\x1b[1;5C", keyCtrlRight},
    {"ctrl_home", "\x1b[1;5H", keyCtrlHome}, {"ctrl_end", "\x1b[1;5F", keyCtrlEnd},
    {"alt_down", "\x1b[1;3B", keyAltDown},
    {"ins", "\x1b[2~", keyIns}, {"del", "\x1b[3~", keyDel},
    {"pgup", "\x1b[5~", keyPgUp}, {"pgdn", "\x1b[6~", keyPgDn},
    {"lone_esc", "\x1b", keyEsc},
    {"ctrl_c", "\x03", keyCtrlC}, {"ctrl_d", "\x04", keyCtrlD},
    {"ctrl_r", "\x12", keyCtrlR}, {"ctrl_t", "\x14", keyCtrlT},
    {"ctrl_u", "\x15", keyCtrlU}, {"ctrl_y", "\x19", keyCtrlY},
    {"printable_a", "a", 0x1E61}, {"printable_A", "A", 0x1E41},
    {"printable_space", " ", 0x3920}, {"printable_digit", "5", 0x0635},
    {"alt_m_is_ctrl_m", "\x1bm", keyCtrlM},
    {"utf8_box_char", "\xe2\x95\x90", 0xCD},
};
INSTANTIATE_TEST_SUITE_P(Legacy, DecodesOneKey, testing::ValuesIn(legacyCases),
                         [](const auto& test) { return std::string(test.param.name); });

const Case extendedCases[] = {
    {"ctrl_m_u", "\x1b[109;5u", keyCtrlM}, {"ctrl_m_tilde", "\x1b[27;5;109~", keyCtrlM},
    {"ctrl_enter_u", "\x1b[13;5u", keyCtrlEnter}, {"ctrl_enter_tilde", "\x1b[27;5;13~", keyCtrlEnter},
    {"enter_u", "\x1b[13u", keyEnter}, {"enter_tilde", "\x1b[27;1;13~", keyEnter},
    {"ctrl_backspace_u", "\x1b[127;5u", keyCtrlBackspace},
    {"ctrl_backspace_tilde", "\x1b[27;5;127~", keyCtrlBackspace},
    {"backspace_u", "\x1b[127u", keyBackspace},
    {"shift_tab_u", "\x1b[9;2u", keyShiftTab}, {"shift_tab_tilde", "\x1b[27;2;9~", keyShiftTab},
    {"tab_u", "\x1b[9u", keyTab},
    {"esc_u", "\x1b[27u", keyEsc}, {"esc_tilde", "\x1b[27;1;27~", keyEsc},
    {"ctrl_c_u", "\x1b[99;5u", keyCtrlC}, {"ctrl_c_tilde", "\x1b[27;5;99~", keyCtrlC},
    {"ctrl_d_u", "\x1b[100;5u", keyCtrlD}, {"ctrl_r_u", "\x1b[114;5u", keyCtrlR},
    {"ctrl_t_u", "\x1b[116;5u", keyCtrlT}, {"ctrl_u_u", "\x1b[117;5u", keyCtrlU},
    {"ctrl_y_u", "\x1b[121;5u", keyCtrlY}, {"ctrl_y_tilde", "\x1b[27;5;121~", keyCtrlY},
    {"ctrl_with_lock_bits", "\x1b[99;69u", keyCtrlC},
    {"alt_m_u", "\x1b[109;3u", keyCtrlM},
    {"shifted_letter_u", "\x1b[97;2u", 0x1E41},
    {"kitty_subparameters", "\x1b[97:65;5u", ctrlLetterKey('a')},
};
INSTANTIATE_TEST_SUITE_P(Extended, DecodesOneKey, testing::ValuesIn(extendedCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(KeyDecoder, LoneEscWaitsForTheDelayBeforeItCounts) {
  KeyDecoder decoder;
  std::vector<int> keys;
  const unsigned char esc = 0x1B;
  decoderFeed(decoder, &esc, 1, keys);
  // Esc may be the first byte of a longer sequence, so it is held back, and decoderWaiting()
  // reports that a timeout is still needed to settle it.
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoderWaiting(decoder));
  decoderTimeout(decoder, keys);
  EXPECT_EQ(keys, std::vector<int>{keyEsc});
  EXPECT_FALSE(decoderWaiting(decoder));
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsJoined) {
  KeyDecoder decoder;
  std::vector<int> keys;
  // The cut falls inside the parameters. The x after the final C shows that the decoder has
  // returned to plain characters once the sequence is complete.
  const std::string first = "\x1b[1;", second = "5Cx";
  decoderFeed(decoder, reinterpret_cast<const unsigned char*>(first.data()), first.size(), keys);
  EXPECT_TRUE(keys.empty());
  decoderFeed(decoder, reinterpret_cast<const unsigned char*>(second.data()), second.size(), keys);
  EXPECT_EQ(keys, (std::vector<int>{keyCtrlRight, 0x2D78}));
}

TEST(KeyDecoder, TheSameBytesGiveTheSameKeysAtEverySplit) {
  // CSI sequences around the longest accepted length, then a key after them.
  for (size_t digits : {44u, 45u, 46u, 47u, 48u, 52u, 60u}) {
    // With ESC, [ and A the sequence is digits + 3 bytes long, so the lengths run from 47 to 63.
    const std::string bytes = "\x1b[" + std::string(digits, '1') + "Ax";
    const std::vector<int> whole = decode(bytes);
    // Whether the sequence is accepted or dropped, the x after it must come out as the last key.
    EXPECT_EQ(whole.back(), keyForCharacter('x')) << digits;
    // Runs from 1 to size - 1, so neither part is empty. Each split needs its own decoder, and the
    // result must equal that of the single feed.
    for (size_t split = 1; split < bytes.size(); ++split) {
      KeyDecoder decoder;
      std::vector<int> keys;
      decoderFeed(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), split, keys);
      decoderFeed(decoder, reinterpret_cast<const unsigned char*>(bytes.data()) + split, bytes.size() - split, keys);
      decoderTimeout(decoder, keys);
      EXPECT_EQ(keys, whole) << digits << " digits split at " << split;
    }
  }
}

TEST(KeyDecoder, EscEscGivesEscThenTheNextKey) {
  // The second Esc settles the first as a key of its own and then opens the sequence for Up.
  EXPECT_EQ(decode("\x1b\x1b[A"), (std::vector<int>{keyEsc, keyUp}));
  // Esc and Space in one read are both kept (Alt-Space has no key of its own to be).
  EXPECT_EQ(decode("\x1b "), (std::vector<int>{keyEsc, keyForCharacter(' ')}));
}

TEST(KeyDecoder, MouseButtonsAreEnterAndEsc) {
  // Only the press, ending in M, gives a key; the release, ending in m, gives none, so a click is
  // not counted twice.
  EXPECT_EQ(decode("\x1b[<0;10;5M\x1b[<0;10;5m"), std::vector<int>{keyEnter});
  EXPECT_EQ(decode("\x1b[<2;10;5M\x1b[<2;10;5m"), std::vector<int>{keyEsc});
  EXPECT_TRUE(decode("\x1b[<1;10;5M").empty());   // middle button
  EXPECT_EQ(decode("\x1b[<64;10;5M\x1b[<65;10;5M"),
            (std::vector<int>{keyUp | keyMouseMotion, keyDown | keyMouseMotion}));  // the wheel
}

// The first report only sets the starting cell and gives no key. From column 10, row 5 to column
// 12, row 4 gives one Up and then two Rights, rows before columns; going back to column 11 gives
// one Left. The motion flag keeps these apart from real arrow keys.
TEST(KeyDecoder, MouseMovementIsOneArrowPerCellMarkedAsMotion) {
  const std::vector<int> keys = decode("\x1b[<35;10;5M\x1b[<35;12;4M\x1b[<35;11;4M");
  EXPECT_EQ(keys, (std::vector<int>{keyUp | keyMouseMotion, keyRight | keyMouseMotion,
                                    keyRight | keyMouseMotion, keyLeft | keyMouseMotion}));
}

// A letter follows most of the sequences to show that dropping ends exactly at the final byte:
// nothing of the sequence leaks out as typed characters, and the next key is not lost.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  EXPECT_EQ(decode("\x1b[99~a"), std::vector<int>{0x1E61});
  EXPECT_EQ(decode("\x1b[?62;c" "b"), std::vector<int>{0x3062});
  EXPECT_EQ(decode("\x1b[I\x1b[Oz"), std::vector<int>{0x2C7A});  // focus reports
  EXPECT_EQ(decode("\x1bOZq"), std::vector<int>{0x1071});
  EXPECT_EQ(decode("\x1b[57399u"), std::vector<int>{});  // kitty key with no BIOS code
}

TEST(KeyDecoder, BrokenSequencesNeverSwallowTheKeysAfterThem) {
  // A control byte inside a sequence ends it; the control byte is a key of its own.
  EXPECT_EQ(decode("\x1b[1;\r"), std::vector<int>{keyEnter});
  // A truncated sequence is dropped when the delay passes.
  EXPECT_TRUE(decode("\x1b[1;5").empty());
  // ESC O could still become a function key, so it waits too; at the timeout it gives neither Esc
  // nor a letter.
  EXPECT_TRUE(decode("\x1bO").empty());
  // A sequence that never ends is dropped once it is longer than any real one.
  std::string endless = "\x1b[" + std::string(200, '1') + "A";
  // Only the x may come out: the surplus digits and the closing A are discarded with the sequence,
  // not passed on as typing.
  EXPECT_EQ(decode(endless + "x"), std::vector<int>{0x2D78});
  // Bytes that are no UTF-8 are dropped.
  EXPECT_EQ(decode("\xff\x80q"), std::vector<int>{0x1071});
  // Two bytes of a three-byte character, then q in place of the third: the incomplete character is
  // dropped and q is still read as a key.
  EXPECT_EQ(decode("\xe2\x95" "q"), std::vector<int>{0x1071});
}
}  // namespace
