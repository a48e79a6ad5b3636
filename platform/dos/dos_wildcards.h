// DOS wildcard matching: a pattern becomes an 8 + 3 template in which "*" fills the rest of
// its part with "?", "?" matches any character or none at the end of a part, and the rest
// compares without case. So "*.*" matches everything and "*" only names without extension.
#pragma once
#include <string_view>

bool matchesDosPattern(std::string_view name, std::string_view pattern);
