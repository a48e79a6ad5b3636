// What Pelko's exit codes mean, as its documentation gives them.
#pragma once
#include <string>

// A few words for the code ("the script timed out"); for a code Pelko does not document, or
// the end by a signal (256 plus its number), what is known of it.
std::string pelkoExitMeaning(int code);
