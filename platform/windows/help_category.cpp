// The current help category, shared by the windows and the toolkit components.
#include "platform/windows/help_category.h"

HelpCategory currentHelpCategory = 0;
