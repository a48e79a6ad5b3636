// Waiting for the board: the texts a step awaits and the standing "on" texts, matched as the
// screen shows them (script/screen_text.h) or, for a raw step or a text with control bytes in
// it, as bytes; and the sends, the on answers' among them.
#pragma once
#include <string>
#include <vector>

#include "script/call.h"

// How a wait matches and what a capture keeps: the text as shown, or the bytes as they came.
enum class Matching { shown, raw };

// Waits until one of the targets comes (its index in which), answering the standing "on"
// texts on the way. What is passed over goes to sink when there is one (a capture): the rows
// shown, each ended by CR LF, or with raw matching the bytes, never the "on" texts. A timeout
// names what was awaited: the first target, or `awaited` when it is given, and shows the screen.
int waitFor(Call& call, const std::vector<std::string>& targets, Matching matching, std::string* sink, int seconds,
            size_t& which, const std::string& awaited = "");
// Sends the text within the call's timeout; the exit code, having said what went wrong.
int sendToBoard(Call& call, std::string_view text);
// The text with {user}, {password}, {files} and {quotedfiles} filled in.
std::string expanded(const Call& call, std::string text);
// A transfer has drawn on the screen: what a wait sees starts afresh.
void screenAfterTransfer(Call& call);
