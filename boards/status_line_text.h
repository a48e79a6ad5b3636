// The two status lines over the background window's border rows: the function-key names and
// the viewer on row 0, the list directory and the clock's place on row 24, from KESTRIN.CFG.
#pragma once

#include "platform/platform.h"
#include "toolkit/palette.h"

constexpr TextAttribute statusLineAttr = whiteOnRed;

// Reads KESTRIN.CFG afresh and draws rows 0 and 24.
void drawStatusLines();
// Draws them from the record in memory.
void paintStatusLines();
