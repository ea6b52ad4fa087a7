#pragma once
// What screen readers are told about our radio buttons, check boxes and drop-down lists.
//
// The dialog builder keeps radio buttons out of Qt's auto-exclusivity (their groups decide), so
// Qt would report them as check boxes; Qt's accessible toggle action also flips a button without
// the click its handler waits for; on Linux Qt names a drop-down list by its current item, and
// marks that item selected in the list that drops down only while it is open. These interfaces
// report the real role and checked state, let the toggle action click like the user does, name a
// drop-down list by its label, and keep its chosen entry selected and readable as its text.
namespace orv {

// Installs the interfaces for the whole program; later calls do nothing. Call it once a
// QApplication exists, so that these come before Qt's own.
void InstallAccessibleWidgets();

} // namespace orv
