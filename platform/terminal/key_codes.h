// BIOS key codes: scan code x 256 + character code (0 for keys without a character).
#pragma once

constexpr int keyEnter = 0x1C0D;
constexpr int keyCtrlEnter = 0x1C0A;
constexpr int keyEsc = 0x011B;
constexpr int keyTab = 0x0F09;
constexpr int keyShiftTab = 0x0F00;
constexpr int keyBackspace = 0x0E08;
constexpr int keyCtrlBackspace = 0x0E7F;
constexpr int keyUp = 0x4800;
constexpr int keyDown = 0x5000;
constexpr int keyLeft = 0x4B00;
constexpr int keyRight = 0x4D00;
constexpr int keyHome = 0x4700;
constexpr int keyEnd = 0x4F00;
constexpr int keyPgUp = 0x4900;
constexpr int keyPgDn = 0x5100;
constexpr int keyIns = 0x5200;
constexpr int keyDel = 0x5300;
constexpr int keyCtrlLeft = 0x7300;
constexpr int keyCtrlRight = 0x7400;
constexpr int keyCtrlHome = 0x7700;
constexpr int keyCtrlEnd = 0x7500;
constexpr int keyF1 = 0x3B00;
constexpr int keyF2 = 0x3C00;
constexpr int keyF3 = 0x3D00;
constexpr int keyF4 = 0x3E00;
constexpr int keyAltF1 = 0x6800;
constexpr int keyAltDown = 0xA000;
constexpr int keyCtrlC = 0x2E03;
constexpr int keyCtrlD = 0x2004;
constexpr int keyCtrlM = 0x320D;
constexpr int keyCtrlR = 0x1312;
constexpr int keyCtrlT = 0x1414;
constexpr int keyCtrlU = 0x1615;
constexpr int keyCtrlY = 0x1519;

// Set on arrow keys that mouse movement produced: they move bars but do not count as key presses.
constexpr int keyMouseMotion = 0x10000;

// The character code of a key (its low byte).
constexpr int keyCharacter(int key) { return key & 0xFF; }

// The key code that typing an ASCII character gives on a US keyboard (0 when there is none).
int keyForCharacter(unsigned char character);
// Ctrl with a letter, 'a' to 'z' in either case.
int ctrlLetterKey(unsigned char letter);
