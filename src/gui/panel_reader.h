#pragma once
// Between the window's controls and the core's checks: the panels read once into plain
// values, and a check's message shown the way the window shows every message.
#include "core/panel_values.h"
#include "core/save_checks.h"

namespace orv {

class CDialogBase;

// The detail panel and the Wi-Fi panel of the main window as they stand.
PanelValues ReadPanel(const CDialogBase& window);
// Shows `message` over `dialog`; a message about a field names it by the accessible name
// of control `message.field` of this dialog.
void ShowCheckMessage(CDialogBase& dialog, const CheckMessage& message);
// Asks `question` (yes/no, no by default) the same way; true for yes.
bool AskCheckQuestion(CDialogBase& dialog, const CheckMessage& question);

} // namespace orv
