// DOS wildcard rules.
#include "platform/dos/dos_wildcards.h"

#include <gtest/gtest.h>

namespace {
// Name and pattern are matched as 8 name places plus 3 extension places. A ? also accepts an empty
// place, so NE.TXT fits NE?.TXT, but NEWS.TXT has one letter too many. A pattern without a dot
// asks for an empty extension, so * takes README and refuses PELKO.EXE. TOOLONGNAME.TXT exceeds 8
// places and fails even *.*.
TEST(DosWildcards, TemplateRules) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"PELKO.EXE", "*.*", true},     {"README", "*.*", true},        {"README", "*", true},
      {"PELKO.EXE", "*", false},      {"PELKO.EXE", "PELKO*.*", true}, {"PELKOLST.TXT", "PELKO*.*", true},
      {"PELK.EXE", "PELKO*.*", false}, {"new.txt", "NEW.TXT", true},   {"NEW.TXT", "n?w.t?t", true},
      {"NE.TXT", "NE?.TXT", true},    {"NEW.TX", "NEW.TX?", true},     {"NEWS.TXT", "NE?.TXT", false},
      {"A.LST", "*.LST", true},       {"A.LSX", "*.LST", false},       {"A.B", "*.", false},
      {"AB", "*.", true},             {"TOOLONGNAME.TXT", "*.*", false}, {"X.ZIP", "?.Z*", true},
      {"A1.TXT", "A?.TXT", true},     {"A.TXT", "A?.TXT", true},       {"AB1.TXT", "A?.TXT", false},
      {"X.TX", "*.T?", true},         {"X.T", "*.T?", true},           {"X.TXT", "*.T?", false},
      {"LONGNAME.TXT", "LONGNAMEXYZ.TXTQ", true},  // a longer pattern is cut to 8 + 3
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
  for (const Case& c : cases) EXPECT_EQ(matchesDosPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}
}  // namespace
