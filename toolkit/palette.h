// The program's colours: PC text attributes (background in the high nibble, foreground in the
// low), named by how they look, then by the role they play. Callers use the roles: a change of
// a role here recolours it everywhere.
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

// The main screen's frame, and the text of the main screen and of the windows on it.
constexpr TextAttribute screenFrame = blueOnGrey;
constexpr TextAttribute windowText = whiteOnBlue;
// The windows of forms, menus, prompts and pickers: frame, title (and border messages), and a
// heading inside a form.
constexpr TextAttribute dialogFrame = yellowOnBrown;
constexpr TextAttribute dialogTitle = yellowOnRed;
constexpr TextAttribute dialogHeading = yellowOnBlue;
// Menus: the items, their hot letters and descriptions, and the bar; pickers and lists share
// the bar.
constexpr TextAttribute menuText = whiteOnRed;
constexpr TextAttribute menuHotLetter = yellowOnRed;
constexpr TextAttribute selectionBar = blackOnCyan;
// Form fields: as they stand and while one is edited; the invisible kind of the file request,
// the file mask and the attempts.
constexpr TextAttribute formField = blackOnCyan;
constexpr TextAttribute formFieldEditing = whiteOnRed;
constexpr TextAttribute hiddenField = blackOnBlack;
constexpr TextAttribute hiddenFieldEditing = blackOnCyan;
// The attempts question, the shutdown countdown's groups, the error box.
constexpr TextAttribute questionWindow = whiteOnBrown;
constexpr TextAttribute countdownText = whiteOnRed;
constexpr TextAttribute errorFrame = yellowOnRed;
constexpr TextAttribute errorText = whiteOnRed;
// Help: its window, its text, a cross-reference, and the bar on the selected one.
constexpr TextAttribute helpWindow = yellowOnRed;
constexpr TextAttribute helpText = blackOnRed;
constexpr TextAttribute helpReference = whiteOnRed;
constexpr TextAttribute helpSelectedReference = whiteOnBlue;
// What a cleared screen falls back to when the DOS screen's colours would hide its text.
constexpr TextAttribute plainText = greyOnBlack;
