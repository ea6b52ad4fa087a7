#pragma once
// The save log's viewer: every save and password change recorded, oldest first and
// scrolled to the newest, with Export (the lines as recorded, or CSV for spreadsheets) and
// Close. Opened from the main window's context menu or its shortcut.
#include "core/save_log.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orv {

class CSaveLogDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveLogDlg(QWidget* parent = nullptr);

    // What the viewer shows: one line per entry, or why there is none.
    QString ShownText() const;
    // An entry as the viewer shows it: time, family, MAC, changes, and the result.
    static QString EntryText(const SaveLogEntry& entry);

    // Writes the log to `path` whole or not at all: CSV when it ends in .csv, else the
    // lines as recorded. Says in the dialog how many entries went out, or in a message why
    // none did.
    bool ExportTo(const QString& path);

private:
    void OnExport();

    QStringList m_lines; // as recorded
    QPlainTextEdit* m_view = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace orv
