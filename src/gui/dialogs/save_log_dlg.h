#pragma once
// The save log's viewer: the saves and password changes recorded, oldest first and
// scrolled to the newest, with Export (the lines as recorded, or CSV for spreadsheets) and
// Close. Opened from the main window's context menu or its shortcut. The log is read on a
// thread of its own, from the end, so a long log never holds the window; closing the viewer
// stops the reading.
#include "core/save_log.h"
#include "platform/save_log_file.h"

#include <QDialog>
#include <QStringList>
#include <atomic>
#include <thread>

class QLabel;
class QListView;
class QPushButton;

namespace orv {

class CSaveLogModel;

class CSaveLogDlg : public QDialog {
    Q_OBJECT
public:
    // The most of the log the viewer reads: all that rotation keeps, or the newest part of a
    // larger log written before it rotated.
    static constexpr qint64 MAX_BYTES = (SAVE_LOG_KEPT + 1) * SAVE_LOG_ROTATE_BYTES;

    explicit CSaveLogDlg(QWidget* parent = nullptr);
    ~CSaveLogDlg() override;

    // What the viewer shows: one line per entry, or why there is none.
    QString ShownText() const;
    // The reading has ended and what it found is shown.
    bool Loaded() const { return m_loaded; }
    // An entry as the viewer shows it: time, family, MAC, changes, and the result.
    static QString EntryText(const SaveLogEntry& entry);

    // Writes the entries read to `path` whole or not at all: CSV when it ends in .csv, else
    // the lines as recorded. Says in the dialog how many entries went out, or in a message
    // why none did.
    bool ExportTo(const QString& path);

    void done(int result) override;

signals:
    void loaded();

private:
    void OnLoaded(SaveLogTail tail);
    void OnExport();
    void OnCopy();

    CSaveLogModel* m_model = nullptr;
    QListView* m_view = nullptr;
    QLabel* m_limit = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_close = nullptr;
    bool m_loaded = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_reader;
};

} // namespace orv
