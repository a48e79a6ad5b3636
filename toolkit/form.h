// Data-entry forms: fixed-width text fields under format masks, edited in the active window.
// A caller begins a form, defines its fields over its own buffers, and reads it; toolkitStatus
// then says whether the user ended it (0, the buffers hold the texts) or pressed Esc (1).
#pragma once
#include <span>

#include "platform/platform.h"
#include "toolkit/field_mask.h"

enum EditMode { BlankField = 0, KeepText = 1 };

// What typed letters become; 9 stands for no conversion as well.
enum ConversionCode : char { NoConversion = 0, UpperCase = 'U', LowerCase = 'L', MixedCase = 'M' };

// Takes the field's text (width characters); 0 accepts it, a position from 1 rejects it and
// puts the cursor there (a position beyond the width means the first).
using FieldValidator = int (*)(const char* text);

void beginForm(TextAttribute fieldAttr, TextAttribute editAttr);
// The buffer must have room for the field's width and a NUL; a smaller one is refused with
// status 6 like an invalid mask.
void defineField(int row, int column, std::span<char> buffer, FieldMask mask, char conversion,
                 int editMode, FieldValidator validator, HelpCategory helpCategory);
void readForm();
