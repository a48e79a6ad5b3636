// The file picker: one directory's subdirectories and matching files in a pick list, walking
// into directories and up through "..\", until a file is chosen or the user presses Esc.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

constexpr int maxFileEntries = 500;
constexpr size_t maxPathLength = 80;

// The full path of the chosen file (toolkitStatus 0), or an empty text: 1 Esc, 2 no memory,
// 24 nothing matched in the first listing, 26 the directory cannot be entered, or the pick
// list's own status. The current drive and directories are the same afterwards.
std::string pickFile(int top, int left, int bottom, int right, BorderType border, TextAttribute borderAttr,
                     TextAttribute windowAttr, TextAttribute barAttr, int titleFlag, std::string_view fileSpec,
                     const std::function<void()>& openAction);

// The part of a mask after its last backslash, or after "X:", or the whole mask.
std::string filePatternOf(std::string_view fileSpec);
