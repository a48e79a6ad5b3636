// The headless console that tests drive: scripted keys in, the cell array out, a fake clock.
// A key may come a number of milliseconds after the key before it was read; keys without a
// pause are typed at once (and a flush of the keyboard drops them).
#pragma once
#include <initializer_list>

#include "platform/windows/screen.h"
#include <string>
#include <string_view>

// Thrown when the program waits for a key and the script has none left.
struct HeadlessKeysExhausted {};
// Thrown by endProcess on the headless console.
struct ProgramEnded {
  int status;
};

// Starts a fresh headless console: blank screen, no keys, the fake clock at the given second.
void startHeadlessConsole(int secondOfDay = 12 * 3600);
// Keys typed at once, one after another.
void headlessKeys(std::initializer_list<int> keys);
// The key codes of the characters of a text, typed at once.
void headlessType(std::string_view text);
// The next key comes this many milliseconds after the one before it is read (or after now).
void headlessPause(long long milliseconds);
size_t headlessKeysLeft();
// When the script runs out, keys come from this source, typed at once (-1: none left).
void setHeadlessKeySource(int (*source)());
// Sees every frame the program presents, as a terminal would be sent it (none: nullptr).
void setHeadlessFrameHook(void (*hook)(const ScreenCells& cells, const CursorState& cursor));
// Everything written to standard output (and the bells), in order.
const std::string& headlessOutput();
void clearHeadlessOutput();
// How many times the console has been handed to outside programs.
int headlessChildRuns();
// The screen as it was handed to the last outside program.
const ScreenCells& headlessScreenAtChild();


