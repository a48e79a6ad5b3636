// "pelko trust NUMBER": shows an SSH board's host key and, when the user says so, adds it to
// the HOSTKEYS file. No key is ever accepted without this.
#pragma once
#include <string>

// The exit code: 0 when the key was added (or was known already), 11 when it was not trusted.
int trustBoard(const std::string& number);
