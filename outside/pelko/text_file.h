// Small text helpers for the readers of PELKO.CFG and the board scripts.
#pragma once
#include <string>

// The text without blanks, tabs and CRs around it.
std::string trimmed(const std::string& text);
// The whole file; false when it cannot be read.
bool readText(const std::string& hostPath, std::string& text);
