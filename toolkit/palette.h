// The program's colours: PC text attributes (background in the high nibble, foreground in the
// low), named by how they look.
#pragma once

#include "platform/platform.h"

constexpr TextAttribute greyOnBlack = 0x07;
constexpr TextAttribute yellowOnBlue = 0x1E;
constexpr TextAttribute whiteOnBlue = 0x1F;
constexpr TextAttribute blackOnCyan = 0x30;
constexpr TextAttribute blackOnRed = 0x40;
constexpr TextAttribute yellowOnRed = 0x4E;
constexpr TextAttribute whiteOnRed = 0x4F;
constexpr TextAttribute yellowOnBrown = 0x6E;
constexpr TextAttribute whiteOnBrown = 0x6F;
constexpr TextAttribute blueOnGrey = 0x71;
// The invisible input field (black on black) that the file request and the attempts use.
constexpr TextAttribute blackOnBlack = 0x00;
