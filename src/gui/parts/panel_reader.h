#pragma once
// Between the window's controls and the core's checks: the panels read once into plain
// values, and a check's message shown the way the window shows every message.
#include "core/field_table.h"
#include "core/panel_values.h"
#include "core/save_checks.h"

namespace orv {

class CDialogBase;

// The control that shows a field: in the main window, or the new password's box of the
// change-password dialog for Password; 0 for a field no control shows.
int ControlOf(FieldId field);

// The detail panel and the Wi-Fi panel of the main window as they stand.
PanelValues ReadPanel(const CDialogBase& window);
// Shows `message` over `dialog`; a message about a field names it by the accessible name
// of the field's control in this dialog.
void ShowCheckMessage(CDialogBase& dialog, const CheckMessage& message);
// Asks `question` (yes/no, no by default) the same way; true for yes.
bool AskCheckQuestion(CDialogBase& dialog, const CheckMessage& question);

} // namespace orv
