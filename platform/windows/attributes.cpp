// Monochrome mapping and colour swapping of text attributes.
#include "platform/windows/attributes.h"

namespace {
bool monochromeDisplay = false;
}  // namespace

bool monochromeDisplayInUse() { return monochromeDisplay; }

void setMonochromeDisplay(bool on) { monochromeDisplay = on; }

TextAttribute displayAttr(TextAttribute attr) { return monochromeDisplay ? monochromeAttr(attr) : attr; }

TextAttribute monochromeAttr(TextAttribute attr) {
  const TextAttribute blink = attr & 0x80;
  const int background = (attr >> 4) & 0x07;
  if (background == 2 || background == 3 || background == 6 || background == 7) return blink | 0x70;
  const int foreground = attr & 0x0F;
  if (foreground != 0x08 && (foreground & 0x08)) return blink | 0x0F;
  return blink | 0x07;
}

TextAttribute reverseAttr(TextAttribute attr) {
  const int foreground = attr & 0x07;
  const int background = (attr >> 4) & 0x07;
  return static_cast<TextAttribute>((attr & 0x88) | (foreground << 4) | background);
}
