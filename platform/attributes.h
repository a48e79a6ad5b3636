// PC text attributes: background in the high nibble, foreground in the low one,
// and the mapping the toolkit applies on a monochrome display.
#pragma once

using TextAttribute = unsigned char;

// Set at start when the terminal shows no colour (NO_COLOR, or a terminal without colours).
extern bool monochromeDisplay;

TextAttribute monochromeAttr(TextAttribute attr);
TextAttribute reverseAttr(TextAttribute attr);

// What the toolkit stores for an attribute it is given: unchanged in colour, mapped in monochrome.
inline TextAttribute displayAttr(TextAttribute attr) {
  return monochromeDisplay ? monochromeAttr(attr) : attr;
}
