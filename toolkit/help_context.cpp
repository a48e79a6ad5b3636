// The help-category stack that pickers and operations use to set what F1 shows.
#include "toolkit/help_context.h"

#include "platform/platform.h"

// Keeps the help category that F1 shows, with a stack for callers that change it for a while. The
// operations report through toolkitStatus, and a push onto a full stack saves and sets nothing, so
// a pop after it would take an older caller's entry.
std::array<HelpCategory, helpStackSize> helpStack{};
int helpStackDepth = 0;
bool helpDefined = false;

void setHelpCategory(HelpCategory category) {
  if (!helpDefined) {
    toolkitStatus = statusNoHelp;
    return;
  }
  currentHelpCategory = category;
  setWindowHelpCategory(category);
  toolkitStatus = statusOk;
}

void pushHelpCategory(HelpCategory category) {
  if (!helpDefined) {
    toolkitStatus = statusNoHelp;
    return;
  }
  if (helpStackDepth == helpStackSize) {
    toolkitStatus = statusHelpOverflow;
    return;
  }
  // The depth is also the index of the next free slot: at depth 2 the category goes into slot 2
  // and the depth becomes 3.
  helpStack[static_cast<size_t>(helpStackDepth++)] = currentHelpCategory;
  setHelpCategory(category);
}

void popHelpCategory() {
  if (!helpDefined) {
    toolkitStatus = statusNoHelp;
    return;
  }
  if (helpStackDepth == 0) {
    toolkitStatus = statusHelpUnderflow;
    return;
  }
  currentHelpCategory = helpStack[static_cast<size_t>(--helpStackDepth)];
  toolkitStatus = statusOk;
}

void resetHelpContext() {
  helpStack = {};
  helpStackDepth = 0;
  helpDefined = false;
}
