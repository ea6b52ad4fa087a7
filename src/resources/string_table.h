#pragma once
// The program's user messages and labels (ids 101-144) in English and Korean.
#include "platform/ui_language.h"

#include <QString>

namespace orv {

// Messages added to the program's own table, with both languages like the rest.
enum MessageId : int {
    MSG_TEXT_NOT_STORABLE = 170, // %1 field name, %2 code page
};

// The text of `id` in the current interface language; empty for an unknown id.
QString LoadString(int id);
QString LoadString(int id, UiLanguage language);

} // namespace orv
