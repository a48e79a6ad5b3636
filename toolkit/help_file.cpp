// Parsing the help file's header, index, lines and pages.
#include "toolkit/help_file.h"

#include <cstring>

#include "platform/platform.h"
#include "toolkit/text_length.h"

namespace {
// Reads a help file into memory and moves one position through its bytes. findHelpCategory checks
// the header, walks the index and leaves the position at a category's text; readHelpLine takes
// lines from there, and helpLineKind tells text from the ends of pages and categories. The
// position is shared, so each search or read decides where the next line comes from.
constexpr size_t largestHelpFile = 4 << 20;  // more is no help file

// A control line: its mark ("*I", "*P", "*E") in either case.
bool startsWith(std::string_view line, std::string_view mark) {
  // Just the first two characters are compared, so a line such as "*Page 2" ends a page too.
  return line.size() >= 2 && line[0] == mark[0] && asciiLower(line[1]) == asciiLower(mark[1]);
}

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

template <typename Matches>
bool findCategory(HelpFile& file, Matches matches) {
  file.position = 0;
  std::string header;
  // The index starts right after the header's line feed, so a header cut off at the line limit is
  // refused: records would be read from the wrong place.
  if (!readHelpLine(file, header) || !startsWith(header, helpHeaderMark) || header.back() != '\n') return false;
  while (file.position + sizeof(HelpIndexEntry) <= file.bytes.size()) {
    HelpIndexEntry entry;
    // The header can have any length, so a record may lie unaligned; it is copied out instead of
    // being read in place.
    std::memcpy(&entry, file.bytes.data() + file.position, sizeof entry);
    file.position += sizeof entry;
    if (entry.textOffset == -1) return false;
    if (matches(entry)) {
      // An offset outside the file leads to its end: an empty text, never outside the bytes.
      file.position = entry.textOffset < 0 ? file.bytes.size()
                                           : std::min(static_cast<size_t>(entry.textOffset), file.bytes.size());
      return true;
    }
  }
  return false;
}
}  // namespace

bool loadHelpFile(std::string_view dosName, HelpFile& file) {
  FileHandle handle = openFile(dosName, OpenMode::ReadOnly);
  if (handle == noFile) return false;
  // Cleared only once the file is open, so a failed open leaves the earlier contents as they were.
  file = HelpFile{};
  char buffer[65536];
  // A longer file is cut, not refused. The size is tested before each read, so the copy can pass
  // the limit by less than one buffer.
  while (file.bytes.size() < largestHelpFile) {
    const size_t n = readFile(handle, buffer, sizeof buffer);
    if (n == 0) break;
    file.bytes.append(buffer, n);
  }
  closeFile(handle);
  return true;
}

bool readHelpLine(HelpFile& file, std::string& line) {
  line.clear();
  if (file.position >= file.bytes.size()) return false;
  const size_t end = std::min(file.bytes.size(), file.position + helpLineLimit);
  const size_t feed = file.bytes.find('\n', file.position);
  // A line over the limit comes back in pieces: 100 bytes give 79, then 21, and the second piece
  // counts as a line of its own.
  const size_t stop = feed != std::string::npos && feed < end ? feed + 1 : end;
  line.assign(file.bytes, file.position, stop - file.position);
  file.position = stop;
  return true;
}

bool findHelpCategory(HelpFile& file, int number) {
  return findCategory(file, [number](const HelpIndexEntry& e) { return e.number != 0 && e.number == number; });
}

bool findHelpCategory(HelpFile& file, std::string_view name) {
  return findCategory(file, [name](const HelpIndexEntry& e) {
    return equalNoCase(fieldText(e.name, sizeof e.name), name);
  });
}

HelpLineKind helpLineKind(std::string_view line) {
  if (startsWith(line, helpPageEnd)) return HelpLineKind::PageEnd;
  if (startsWith(line, helpCategoryEnd)) return HelpLineKind::CategoryEnd;
  return HelpLineKind::Shown;
}

int findHelpPage(HelpFile& file, size_t start, int n) {
  file.position = start;
  size_t lastPageStart = start;
  int page = 0;
  std::string line;
  while (page < n) {
    if (!readHelpLine(file, line) || helpLineKind(line) == HelpLineKind::CategoryEnd) {
      // The category has fewer pages than asked for. With two pages and n = 5, the single page end
      // makes page 1, and the position returns to the start of that page.
      file.position = lastPageStart;
      return page;
    }
    if (helpLineKind(line) == HelpLineKind::PageEnd) {
      ++page;
      lastPageStart = file.position;
    }
  }
  return page;
}
