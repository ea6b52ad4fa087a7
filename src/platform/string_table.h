#pragma once
// The program's user messages and labels in English and Korean: ids 101-144 as the product
// has them, 150 and up for the texts of this program's own status line and messages.
#include "platform/ui_language.h"

#include <QString>

namespace orv {

// Messages added to the program's own table, with both languages like the rest.
enum MessageId : int {
    MSG_TEXT_NOT_STORABLE = 170,   // %1 field name, %2 code page
    MSG_TWO_ANSWERS = 171,         // tooltip and accessible description of a marked row
    MSG_TWO_ANSWERS_STATUS = 172,  // %1 MAC
    MSG_TWO_ANSWERS_CONFIRM = 173, // %1 MAC
    MSG_TABLE_FULL = 174,
};

// The text of `id` in the current interface language; empty for an unknown id.
QString LoadString(int id);
QString LoadString(int id, UiLanguage language);

} // namespace orv
