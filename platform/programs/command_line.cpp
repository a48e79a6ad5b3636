// The command interpreter: a DOS-style command line split into words and stages, its
// words made into what the programs get, its redirections opened, and the pipeline run.
#include "platform/programs/programs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <strings.h>

#include "platform/terminal/console.h"
#include "platform/dos/dos_paths.h"
#include "platform/programs/process_runner.h"

namespace {
// An argument as the program gets it. DOS paths (a drive or a backslash) become host paths.
// Options (a leading "-" or "/") and words in lower case (written for the host program) pass
// unchanged. A name written as DOS shows it (no lower case) becomes the host path of the file
// it names where the program could not open it by that word: its case or alias differs.
std::string translateWord(const std::string& word) {
  if (isDosPathWord(word)) {
    const std::string host = resolveForCreation(word);
    return host.empty() ? word : host;
  }
  if (word.empty() || word[0] == '-' || word.find('/') != std::string::npos || word == "." || word == "..") return word;
  if (std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return word;
  struct stat info{};
  const std::string asTyped = hostCurrentDirectory() + "/" + word;
  if (lstat(asTyped.c_str(), &info) == 0) return word;
  const std::string host = resolveExisting(word);
  return !host.empty() && stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? host : word;
}

bool isCommandWord(const std::string& word) { return strcasecmp(word.c_str(), "COMMAND") == 0; }

int openRedirect(const CommandStage& stage, bool output) {
  const std::string host = output ? resolveForCreation(stage.output) : resolveExisting(stage.input);
  if (host.empty()) return -1;
  const int flags = output ? O_WRONLY | O_CREAT | (stage.append ? O_APPEND : O_TRUNC) : O_RDONLY;
  return open(host.c_str(), flags | O_CLOEXEC, 0666);
}

// Finds the programs and opens the redirections; false (with the message shown) on failure.
bool prepare(const std::vector<CommandStage>& stages, std::vector<PreparedStage>& prepared) {
  for (const CommandStage& stage : stages) {
    PreparedStage p;
    if (isCommandWord(stage.words[0]) && stage.words.size() == 1) {
      p.userShell = true;
    } else {
      p.program = findProgram(stage.words[0], false);
      if (p.program.empty()) {
        writeWhileSuspended(badCommand);
        return false;
      }
      p.arguments.push_back(stage.words[0]);
      for (size_t i = 1; i < stage.words.size(); ++i) p.arguments.push_back(translateWord(stage.words[i]));
    }
    if (!stage.input.empty() && (p.input = openRedirect(stage, false)) < 0) {
      writeWhileSuspended("File not found - " + stage.input + "\n");
      return false;
    }
    if (!stage.output.empty() && (p.output = openRedirect(stage, true)) < 0) {
      writeWhileSuspended("Access denied - " + stage.output + "\n");
      return false;
    }
    prepared.push_back(std::move(p));
  }
  return true;
}
}  // namespace

bool parseCommandLine(std::string_view line, std::vector<CommandStage>& stages) {
  stages.assign(1, CommandStage{});
  enum class Target { Word, Input, Output } target = Target::Word;
  std::string word;
  bool inWord = false, quoted = false;
  auto endWord = [&]() -> bool {
    if (!inWord) return true;
    CommandStage& stage = stages.back();
    if (target == Target::Word) {
      stage.words.push_back(word);
    } else if (target == Target::Input) {
      stage.input = word;
    } else {
      stage.output = word;
    }
    target = Target::Word;
    word.clear();
    inWord = false;
    return true;
  };
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t') {
      endWord();
    } else if (c == '|' || c == '<' || c == '>') {
      endWord();
      if (target != Target::Word) return false;  // a redirection without its file
      if (c == '|') {
        if (stages.back().words.empty()) return false;
        stages.emplace_back();
      } else if (c == '<') {
        target = Target::Input;
      } else {
        target = Target::Output;
        stages.back().append = i + 1 < line.size() && line[i + 1] == '>';
        if (stages.back().append) ++i;
      }
    } else {
      word += c;
      inWord = true;
    }
  }
  endWord();
  if (target != Target::Word) return false;
  return !stages.back().words.empty();
}

int runCommandLine(std::string_view line) {
  std::vector<CommandStage> stages;
  suspendConsole();
  int result = -1;
  const bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
  if (!blank && !parseCommandLine(line, stages)) {
    writeWhileSuspended("Syntax error\n");
  } else if (!blank) {
    std::vector<PreparedStage> prepared;
    if (prepare(stages, prepared)) {
      result = runPipeline(prepared);
      if (result < 0) writeWhileSuspended(badCommand);
    } else {
      closeStages(prepared);
    }
  }
  resumeConsole();
  return result;
}

