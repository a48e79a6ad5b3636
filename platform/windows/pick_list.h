// The toolkit pick list: strings in as many columns as fit, a bar to move, Enter to choose.
#pragma once
#include <functional>
#include <span>
#include <string_view>

#include "platform/windows/attributes.h"
#include "platform/windows/window.h"

// Opens its own window over the rectangle (right column -1: just wide enough for the longest
// string), runs openAction once the window is open, and returns the index chosen with Enter
// (toolkitStatus 0) or -1: Esc (1), a window narrower than the longest string (8), a window that
// cannot be opened, or endPickList. The screen under the window is put back either way.
int pickList(int top, int left, int bottom, int right, BorderType border, TextAttribute borderAttr,
             TextAttribute windowAttr, TextAttribute barAttr, std::span<const std::string_view> strings,
             int initial, const std::function<void()>& openAction);

// Called by a hot-key action: the pick list that is up ends without a choice.
void endPickList();
