// The video memory and the cursor themselves, for the platform layer and for tests that read
// or compare whole screens. The program reaches them through platform/windows/screen.h.
#pragma once

#include "platform/windows/screen.h"

extern ScreenCells screenCells;
extern CursorState screenCursor;
