#include "script/script.h"

#include <cctype>

#include "files/text_file.h"

namespace {
// The words of a line: bare words, and quoted texts with their escapes decoded.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted, std::string& why) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
      words.push_back(word);
      quoted.push_back(false);
      continue;
    }
    for (++i;; ++i) {
      if (i >= line.size()) {
        why = "a text has no closing quote";
        return false;
      }
      if (line[i] == '"') break;
      if (line[i] != '\\') {
        word += line[i];
        continue;
      }
      if (++i >= line.size()) continue;
      switch (line[i]) {
        case 'r': word += '\r'; break;
        case 'n': word += '\n'; break;
        case 't': word += '\t'; break;
        case '\\': word += '\\'; break;
        case '"': word += '"'; break;
        case 'x':
          if (i + 2 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
              std::isxdigit(static_cast<unsigned char>(line[i + 2]))) {
            word += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
          }
          why = "\\x needs two hex digits";
          return false;
        default:
          why = std::string("unknown escape \\") + line[i];
          return false;
      }
    }
    ++i;
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      why = "a blank must follow a closing quote";
      return false;
    }
    words.push_back(word);
    quoted.push_back(true);
  }
  return true;
}

bool secondsWord(const std::string& word, int& seconds) {
  if (word.empty() || word.size() > 4 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  seconds = std::stoi(word);
  return seconds >= 1 && seconds <= 3600;
}

// Each step's words, as a form: "t" a text, "T" an optional text, "n" seconds, "s" optional
// seconds, "-" a word already read (on's send or fail), "f" a failure kind. A new step is a row.
// "raw" after wait or capture (unquoted) matches and keeps the bytes as they came.
struct StepForm {
  std::string_view verb, second;  // second: the unquoted word that tells a form apart
  size_t secondAt;                // where that word stands
  StepKind kind;
  std::string_view form;
  bool raw;
};
constexpr StepForm stepForms[] = {
    {"timeout", "", 0, StepKind::timeout, "n", false},       {"wait", "", 0, StepKind::wait, "ts", false},
    {"wait", "raw", 1, StepKind::wait, "-ts", true},         {"send", "", 0, StepKind::send, "t", false},
    {"capture", "", 0, StepKind::capture, "tts", false},     {"capture", "raw", 1, StepKind::capture, "-tts", true},
    {"zreceive", "", 0, StepKind::zreceive, "T", false},     {"zsend", "", 0, StepKind::zsend, "", false},
    {"on", "send", 2, StepKind::onSend, "t-t", false},       {"on", "fail", 2, StepKind::onFail, "t-f", false},
};

// Checks a step's words against its form.
bool parseStep(const std::vector<std::string>& words, const std::vector<bool>& quoted, Step& step, std::string& why) {
  const std::string& verb = words[0];
  const StepForm* found = nullptr;
  for (const StepForm& row : stepForms) {
    const bool second = row.secondAt < words.size() && !quoted[row.secondAt] && words[row.secondAt] == row.second;
    if (verb == row.verb && (row.second.empty() || second)) found = &row;  // a form with its word, after the one without
  }
  if (found == nullptr) {
    why = verb == "on" ? "on needs: on \"TEXT\" send \"REPLY\", or on \"TEXT\" fail busy|refused|missing"
                       : "unknown step \"" + quotedPart(verb) + "\"";
    return false;
  }
  step.kind = found->kind;
  step.raw = found->raw;
  const std::string_view form = found->form;
  size_t w = 1;
  int texts = 0;
  for (const char part : form) {
    const bool present = w < words.size();
    switch (part) {
      case 't':
      case 'T':
        if (present && quoted[w]) {
          if (words[w].empty()) {
            why = verb + ": an empty text never matches";
            return false;
          }
          (texts++ == 0 ? step.text : step.kind == StepKind::capture ? step.until : step.reply) = words[w++];
        } else if (part == 't') {
          why = verb + " needs a text in double quotes";
          return false;
        }
        break;
      case 'n':
      case 's':
        if (present && !secondsWord(words[w], step.seconds)) {
          why = verb + ": \"" + quotedPart(words[w]) + "\" is not 1 to 3600 seconds";
          return false;
        }
        if (present) ++w;
        else if (part == 'n') {
          why = verb + " needs a number of seconds";
          return false;
        }
        break;
      case '-':
        ++w;
        break;
      case 'f':
        for (const Failure failure : {Failure::busy, Failure::refused, Failure::missing}) {
          if (present && words[w] == failureWords[static_cast<int>(failure)]) step.failure = failure;
        }
        if (step.failure == Failure::none) {
          why = "on ... fail needs busy, refused or missing";
          return false;
        }
        ++w;
        break;
    }
  }
  if (w < words.size()) {
    why = verb + ": too many words";
    return false;
  }
  if (step.kind == StepKind::capture && step.until.empty()) {
    why = "capture needs a text to start at and a text to stop at";
    return false;
  }
  return true;
}
}  // namespace

bool parseScript(const std::string& text, Script& script, std::vector<std::string>& errors) {
  int lineNumber = 0;
  int section = openingSteps;
  const size_t errorsBefore = errors.size();
  for (const std::string& raw : textLines(text)) {
    ++lineNumber;
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = std::to_string(lineNumber) + ": ";
    if (line[0] == '[') {
      int found = -1;
      for (int s = loginSteps; s <= logoffSteps; ++s) {
        if (line == "[" + std::string(sectionNames[s]) + "]") found = s;
      }
      if (found < 0) errors.push_back(where + "unknown section " + quotedPart(line) + " (login, list, download, upload, logoff)");
      else if (found < section || (found == section && !script.sections[found].empty()))
        errors.push_back(where + "section " + line + " is out of order or repeated");
      else section = found;
      continue;
    }
    std::vector<std::string> words;
    std::vector<bool> quoted;
    std::string why;
    Step step{};
    if (!splitWords(line, words, quoted, why) || quoted[0] || !parseStep(words, quoted, step, why)) {
      errors.push_back(where + (why.empty() ? "a step must start with its name" : why));
      continue;
    }
    step.line = lineNumber;
    step.source = line;
    script.sections[section].push_back(step);
  }
  return errors.size() == errorsBefore;
}

bool usesPlaceholder(const Script& script, const std::string& placeholder) {
  for (const auto& section : script.sections) {
    for (const Step& step : section) {
      if (step.kind == StepKind::send && step.text.find(placeholder) != std::string::npos) return true;
      if (step.kind == StepKind::onSend && step.reply.find(placeholder) != std::string::npos) return true;
    }
  }
  return false;
}

bool sectionHas(const Script& script, ScriptSection section, StepKind kind) {
  for (const Step& step : script.sections[section]) {
    if (step.kind == kind) return true;
  }
  return false;
}
