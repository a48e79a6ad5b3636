// Fuzzes the two command-line splitters: the downloader's argument vector and the command
// interpreter's parser (words, quotes, pipes and redirections). Nothing is run.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/programs/programs.h"
#include "runs/attempts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = splitCommandLine(line);
  size_t total = 0;
  for (const std::string& w : words) total += w.size();
  if (words.empty() || total + words.size() - 1 > std::min<size_t>(line.size(), 159)) abort();
  std::vector<CommandStage> stages;
  if (parseCommandLine(line, stages)) {
    for (const CommandStage& s : stages) {
      if (s.words.empty()) abort();
    }
  }
  return 0;
}
