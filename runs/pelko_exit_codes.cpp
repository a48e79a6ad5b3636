// Pelko's documented exit codes in words.
#include "runs/pelko_exit_codes.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "outside/pelko/exit_codes.h"

std::string pelkoExitMeaning(int code) {
  // Sized by Pelko's list of its codes: a code added there and not here fails the build.
  static constexpr std::array<std::string_view, exitCodeCount> meanings = {
      "success",
      "the board was busy",
      "a wrong command line",
      "no connection, or it dropped",
      "a requested file was missing",
      "a file could not be written",
      "the login was refused",
      "the script timed out",
      "a transfer failed",
      "a configuration error",
      "no such board",
      "the host key is not trusted",
      "the board sent more than allowed",
      "too large for ZMODEM: no retry can help",
  };
  static_assert(std::none_of(meanings.begin(), meanings.end(), [](std::string_view m) { return m.empty(); }));
  if (code >= 0 && code < static_cast<int>(meanings.size())) return std::string(meanings[static_cast<size_t>(code)]);
  if (code > 256) return "ended by signal " + std::to_string(code - 256);
  return "not one of Pelko's exit codes";
}
