#include "resources/string_table.h"

namespace orv {

QString LoadString(int id) { return LoadString(id, CurrentUiLanguage()); }

QString LoadString(int, UiLanguage) { return {}; } // filled in with the table

} // namespace orv
