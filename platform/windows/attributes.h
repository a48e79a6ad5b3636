// PC text attributes: background in the high nibble, foreground in the low one,
// and the mapping the toolkit applies on a monochrome display.
#pragma once

using TextAttribute = unsigned char;

// True when the display shows no colour (NO_COLOR): the toolkit maps every attribute.
bool monochromeDisplayInUse();
void setMonochromeDisplay(bool on);

TextAttribute monochromeAttr(TextAttribute attr);
TextAttribute reverseAttr(TextAttribute attr);

// What the toolkit stores for an attribute it is given: unchanged in colour, mapped in monochrome.
TextAttribute displayAttr(TextAttribute attr);
