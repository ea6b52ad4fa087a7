#pragma once
// The program's user messages and labels in English and Korean: ids 101-144 as the product
// has them, 150 and up for the texts of this program's own status line and messages.
#include "core/message_ids.h"
#include "platform/ui_language.h"

#include <QString>

namespace orv {

// The text of `id` in the current interface language; empty for an id without a text.
QString LoadString(MessageId id);
QString LoadString(MessageId id, UiLanguage language);

} // namespace orv
