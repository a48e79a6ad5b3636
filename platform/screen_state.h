// The video memory and the cursor themselves, for the platform layer and for tests that read
// or compare whole screens. The program reaches them through platform/screen.h.
#pragma once

#include "platform/screen.h"

extern ScreenCells screenCells;
extern CursorState screenCursor;
