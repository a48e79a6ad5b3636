// The two status lines, drawn from the configuration record.
#include "boards/status_line_text.h"

#include <algorithm>
#include <string>

#include "boards/config_file.h"
#include "platform/platform.h"
#include "toolkit/text_length.h"

namespace {
constexpr size_t lineLength = 78;  // columns 1 to 78, between the border's corners

// Padding to the minimum keeps the labels after a short value in their columns; a longer value is
// not cut here.
std::string part(const char* prefix, const char* field, size_t width, size_t minimum) {
  std::string text(fieldText(field, width));
  padRight(text, minimum);
  return prefix + text;
}

void drawLine(int row, std::string line) {
  // Taking the smaller size means the line is only ever cut; a plain resize to 78 would fill a
  // shorter one with zero characters.
  line.resize(std::min(line.size(), lineLength));
  printAt(row, 1, line, statusLineAttr);
}
}  // namespace

// Loading replaces the record in memory, so values that could not be saved need paintStatusLines
// instead.
void drawStatusLines() {
  loadConfigRecord();
  paintStatusLines();
}

void paintStatusLines() {
  const ConfigRecord& c = configRecord;
  const std::string a = part("List Utility: ", c.listUtility, sizeof c.listUtility, 8);
  const std::string b = part("F2> ", c.keyDescription[0], sizeof c.keyDescription[0], 8);
  const std::string d3 = part("F3> ", c.keyDescription[1], sizeof c.keyDescription[1], 8);
  const std::string d4 = part("F4> ", c.keyDescription[2], sizeof c.keyDescription[2], 8);
  const std::string e = part("Default Directory> ", c.listDirectory, sizeof c.listDirectory, 35);
  // At the minimum widths this row is 14 + 3 * 12 + 3 * 2 + 22 = 78 columns, so any longer value
  // pushes the end of the line off.
  drawLine(0, " [F1 = HELP]  " + b + "  " + d3 + "  " + d4 + "  " + a);
  drawLine(24, " " + e + "       TIME:           ");
}

