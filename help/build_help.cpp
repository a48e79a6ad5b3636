// Builds KESTRIN.HLP from the help source, and checks the source on the way: every category
// 1 to 33 present and with text, numbers 1 to 65535, every cross-reference naming a category,
// no line wider than the help window (62 characters) or longer than 79 bytes as stored, no
// page taller (17 lines) or with more than 30 cross-references, only printable ASCII (no tab,
// control byte or byte above 0x7E, which would garble the window), and no unknown directive.
// Any failed check fails the build.
//
// Source: "@topic NUMBER NAME" starts a category, "@page" starts its next page, lines beginning
// with "#" are comments; ^Name^ in a line is a cross-reference, ^^ a caret.
//
// With a third argument it also writes a C++ header naming every category (helpFileListPicker
// for "File list picker"), so that a category the program names and the source lacks, or
// numbers otherwise, fails the program's build.
//
// usage: build_help SOURCE OUTPUT [HEADER]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "toolkit/help_format.h"

namespace {
constexpr int firstCategory = 1, lastCategory = 33;
constexpr size_t lineWidth = 62, pageHeight = 17;
constexpr size_t storedLineLength = helpLineLimit, nameLength = helpNameLength, pageReferences = helpReferencesPerPage;
constexpr long lastNumber = 65535;

struct Topic {
  int number = 0;
  std::string name;
  std::vector<std::vector<std::string>> pages{1};
  std::vector<size_t> pageReferenceCounts = std::vector<size_t>(1);
  int sourceLine = 0;
};

struct Problems {
  int count = 0;
  void add(int line, const std::string& what) {
    std::cerr << "help source line " << line << ": " << what << "\n";
    ++count;
  }
};

// The width of a line as shown (carets of cross-references take no column) and its references.
size_t shownWidth(const std::string& line, std::vector<std::string>& references, bool& unclosed) {
  size_t width = 0;
  bool inReference = false;
  std::string reference;
  auto shown = [&](char c) {
    ++width;
    if (inReference) reference += c;
  };
  auto mark = [&] {
    if (inReference) references.push_back(reference);
    reference.clear();
    inReference = !inReference;
  };
  scanHelpLine(line, shown, mark);
  unclosed = inReference;
  return width;
}

// "File list picker" -> "helpFileListPicker", "Tag U/L" -> "helpTagUL".
std::string constantName(const std::string& name) {
  std::string out = "help";
  bool wordStart = true;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'), digit = c >= '0' && c <= '9';
    if (!letter && !digit) {
      wordStart = true;
      continue;
    }
    out += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : !wordStart && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    wordStart = false;
  }
  return out;
}

bool writeConstants(const char* path, const std::vector<Topic>& topics) {
  std::ofstream out(path, std::ios::trunc);
  out << "// Written by build_help from the help source: every help category by its name.\n"
         "#pragma once\n\n#include \"platform/windows/help_category.h\"\n\n";
  for (const Topic& topic : topics) out << "constexpr HelpCategory " << constantName(topic.name) << " = " << topic.number << ";\n";
  return static_cast<bool>(out);
}

// The first byte that is no printable ASCII, described; empty when there is none.
std::string unprintable(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c <= 0x7E) continue;
    char what[64];
    std::snprintf(what, sizeof what, "%s 0x%02X at column %zu", c == '\t' ? "a tab" : c > 0x7E ? "a byte above 0x7E" : "a control byte", c, i + 1);
    return what;
  }
  return {};
}

// "@topic NUMBER NAME": the number 1 to 65535, written in digits alone, then a blank and the name.
bool parseTopicLine(const std::string& rest, Topic& topic) {
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0 || digits > 5 || (digits < rest.size() && rest[digits] != ' ')) return false;
  const long number = std::stol(rest.substr(0, digits));
  if (number < 1 || number > lastNumber) return false;
  topic.number = static_cast<int>(number);
  const size_t name = rest.find_first_not_of(' ', digits);
  topic.name = name == std::string::npos ? std::string() : rest.substr(name);
  return true;
}

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

void appendLittleEndian(std::string& out, int64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: build_help SOURCE OUTPUT [HEADER]\n";
    return 2;
  }
  std::ifstream source(argv[1]);
  if (!source) {
    std::cerr << "build_help: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<Topic> topics;
  std::vector<std::pair<int, std::string>> references;  // source line, name
  Problems problems;
  std::string line;
  for (int number = 1; std::getline(source, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (const std::string bad = unprintable(line); !bad.empty()) problems.add(number, bad);
    if (line.rfind("@topic ", 0) == 0) {
      Topic topic;
      topic.sourceLine = number;
      if (!parseTopicLine(line.substr(7), topic)) problems.add(number, "a topic needs a number from 1 to 65535, a blank and its name");
      if (topic.name.empty() || topic.name.size() > nameLength) problems.add(number, "a topic needs a name of 1 to 29 characters");
      topics.push_back(std::move(topic));
      continue;
    }
    if (!line.empty() && line[0] == '@' && line != "@page") {
      problems.add(number, "unknown directive: " + line.substr(0, line.find(' ')));
      continue;
    }
    if (topics.empty()) {
      if (!line.empty()) problems.add(number, "text before the first @topic");
      continue;
    }
    if (line == "@page") {
      topics.back().pages.emplace_back();
      topics.back().pageReferenceCounts.push_back(0);
      continue;
    }
    if (line.size() >= 2 && line[0] == '*') problems.add(number, "a shown line may not begin with '*'");
    std::vector<std::string> names;
    bool unclosed = false;
    if (shownWidth(line, names, unclosed) > lineWidth) problems.add(number, "line wider than 62 characters");
    if (line.size() > storedLineLength) problems.add(number, "line longer than 79 bytes with its carets");
    if (unclosed) problems.add(number, "a cross-reference is not closed on its line");
    size_t& onPage = topics.back().pageReferenceCounts.back();
    onPage += names.size();
    if (onPage > pageReferences && onPage - names.size() <= pageReferences) {
      problems.add(number, "more than 30 cross-references on one page");
    }
    for (const std::string& name : names) references.emplace_back(number, name);
    topics.back().pages.back().push_back(line);
  }

  std::set<int> numbers;
  std::set<std::string> names;
  for (Topic& topic : topics) {
    // Blank lines at the end of a page are left out.
    for (auto& page : topic.pages) {
      while (!page.empty() && page.back().empty()) page.pop_back();
      if (page.size() > pageHeight) problems.add(topic.sourceLine, "a page of '" + topic.name + "' is longer than 17 lines");
    }
    if (!numbers.insert(topic.number).second) problems.add(topic.sourceLine, "category number used twice");
    if (!names.insert(lower(topic.name)).second) problems.add(topic.sourceLine, "category name used twice");
  }
  for (int n = firstCategory; n <= lastCategory; ++n) {
    if (numbers.count(n) == 0) problems.add(0, "category " + std::to_string(n) + " is missing");
  }
  for (const Topic& topic : topics) {
    const bool empty = std::all_of(topic.pages.begin(), topic.pages.end(), [](const auto& page) { return page.empty(); });
    if (empty && topic.number >= firstCategory && topic.number <= lastCategory) {
      problems.add(topic.sourceLine, "category " + std::to_string(topic.number) + " has no text");
    }
  }
  for (const auto& [number, name] : references) {
    if (names.count(lower(name)) == 0) problems.add(number, "cross-reference to no category: " + name);
  }
  if (problems.count != 0) {
    std::cerr << "build_help: " << problems.count << " problem(s) in " << argv[1] << "\n";
    return 1;
  }

  const std::string header = std::string(helpHeaderMark) + " Kestrin help file, built from the help source\n";
  std::string texts;
  std::vector<size_t> offsets;
  const size_t textStart = header.size() + (topics.size() + 1) * sizeof(HelpIndexEntry);
  for (const Topic& topic : topics) {
    offsets.push_back(textStart + texts.size());
    for (size_t p = 0; p < topic.pages.size(); ++p) {
      if (p > 0) texts += std::string(helpPageEnd) + "\n";
      for (const std::string& shown : topic.pages[p]) texts += shown + "\n";
    }
    texts += std::string(helpCategoryEnd) + "\n";
  }
  std::string out = header;
  auto appendEntry = [&out](int number, const std::string& name, int64_t offset) {
    HelpIndexEntry entry{};
    appendLittleEndian(out, number, sizeof entry.number);
    std::string field = name;
    field.resize(sizeof entry.name, '\0');
    out += field;
    appendLittleEndian(out, offset, sizeof entry.textOffset);
  };
  for (size_t i = 0; i < topics.size(); ++i) appendEntry(topics[i].number, topics[i].name, static_cast<int64_t>(offsets[i]));
  appendEntry(0, "", -1);
  out += texts;
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output << out;
  if (!output) {
    std::cerr << "build_help: cannot write " << argv[2] << "\n";
    return 1;
  }
  if (argc == 4 && !writeConstants(argv[3], topics)) {
    std::cerr << "build_help: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
