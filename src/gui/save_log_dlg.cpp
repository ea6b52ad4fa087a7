/*
 * Takes one snapshot of the save log when the dialog is built and works from it until the dialog
 * closes. The raw lines stay in m_lines, and the view gets a readable rendering of them. An export
 * goes back to the raw lines, parsing them again for CSV and otherwise writing them as they stand,
 * so notices in the view never reach a file. A save recorded while the dialog is open shows up in
 * neither.
 */
#include "gui/save_log_dlg.h"

#include "core/unit_fields.h"
#include "gui/list_export.h"
#include "gui/message_box.h"
#include "platform/save_log_file.h"
#include "platform/string_table.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

QString ResultText(const SaveLogEntry& e) {
    switch (e.result) {
    case SaveLogResult::Confirmed:
        return LoadString(STR_LOG_CONFIRMED);
    case SaveLogResult::NoAnswer:
        return LoadString(STR_LOG_NO_ANSWER);
    // The differing fields are joined into the message's placeholder: two names A and B arrive
    // there as "A, B".
    case SaveLogResult::NotTaken: {
        QStringList fields;
        for (const std::string& f : e.differing)
            fields << QString::fromStdString(f);
        return LoadString(STR_LOG_NOT_TAKEN).arg(fields.join(QStringLiteral(", ")));
    }
    case SaveLogResult::FamilyChanged:
        return LoadString(STR_LOG_FAMILY_CHANGED);
    case SaveLogResult::WindowClosed:
        return LoadString(STR_LOG_WINDOW_CLOSED);
    case SaveLogResult::AnotherSave:
        return LoadString(STR_LOG_ANOTHER_SAVE);
    }
    // Reached only by a value without a case above; the entry's text then ends after its dash.
    return {};
}

// A button's label as a screen reader names it: "&Export..." and "내보내기(&E)..." read
// without their access key.
QString SpokenLabel(QString label) {
    // The bracketed key has to go first: removing the ampersand before it would leave "(E)"
    // behind, which the pattern no longer matches.
    return label.remove(QRegularExpression(QStringLiteral(R"(\(&.\))"))).remove(QLatin1Char('&'));
}

} // namespace

QString CSaveLogDlg::EntryText(const SaveLogEntry& e) {
    QStringList parts = {QString::fromStdString(e.time).replace(QLatin1Char('T'), QLatin1Char(' ')),
                         QString::fromStdString(std::string(FamilyName(e.family))),
                         QString::fromStdString(e.mac)};
    const std::string changes = ChangesText(e.changes, LoadString(STR_LOG_CHANGED).toStdString());
    // An entry without recorded changes gets no part at all, since an empty one would leave a
    // doubled separator.
    if (!changes.empty())
        parts << QString::fromStdString(changes);
    return parts.join(QStringLiteral("  ")) + QStringLiteral(" \u2014 ") + ResultText(e);
}

CSaveLogDlg::CSaveLogDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("saveLogDialog"));
    setWindowTitle(LoadString(STR_SAVE_LOG_TITLE));
    setSizeGripEnabled(true);

    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("saveLogEntries"));
    m_view->setReadOnly(true);
    // Read-only text still takes the focus and moves by keyboard; Tab goes on to the buttons.
    m_view->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_view->setTabChangesFocus(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setAccessibleName(LoadString(STR_SAVE_LOG_TITLE));

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("saveLogNote"));
    // The note contains a file path, which must appear literally and not be taken for markup.
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->hide();

    m_export = new QPushButton(LoadString(STR_SAVE_LOG_EXPORT), this);
    m_export->setObjectName(QStringLiteral("saveLogExport"));
    m_export->setAccessibleName(SpokenLabel(LoadString(STR_SAVE_LOG_EXPORT)));
    // Push buttons in a dialog are auto-default, so a focused Export would otherwise take over
    // Enter from Close.
    m_export->setAutoDefault(false);
    m_close = new QPushButton(LoadString(STR_SAVE_LOG_CLOSE), this);
    m_close->setObjectName(QStringLiteral("saveLogClose"));
    m_close->setAccessibleName(SpokenLabel(LoadString(STR_SAVE_LOG_CLOSE)));
    m_close->setDefault(true);
    connect(m_export, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    setTabOrder(m_view, m_export);
    setTabOrder(m_export, m_close);

    const SaveLogRead read = ReadSaveLog();
    m_lines = read.lines;
    QStringList shown;
    for (const QString& line : m_lines) {
        // A line this program did not write is shown as it stands.
        const auto entry = ParseSaveLogLine(line);
        shown << (entry ? EntryText(*entry) : line);
    }
    // A failed read adds its message below whatever lines did arrive. The text for an empty log
    // appears only after a read that succeeded.
    if (!read.read)
        shown << LoadString(MSG_SAVE_LOG_NOT_READ).arg(QDir::toNativeSeparators(SaveLogPath()), read.error);
    else if (m_lines.isEmpty())
        shown << LoadString(STR_SAVE_LOG_EMPTY);
    m_view->setPlainText(shown.join(QLatin1Char('\n')));
    // Goes by the raw lines, because the view is never blank: it holds a notice when there are no
    // entries.
    m_export->setEnabled(!m_lines.isEmpty());
    // Newest last, and in view.
    m_view->moveCursor(QTextCursor::End);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    m_view->setFocus();

    const QFontMetrics fm(m_view->font());
    resize(fm.averageCharWidth() * 110, fm.lineSpacing() * 18);
}

QString CSaveLogDlg::ShownText() const {
    return m_view->toPlainText();
}

void CSaveLogDlg::OnExport() {
    const QString path =
        AskExportPath(this, LoadString(STR_SAVE_LOG_EXPORT_TITLE), QStringLiteral("orvanta-save-log"),
                      LoadString(STR_EXPORT_CSV), LoadString(STR_SAVE_LOG_JSONL), QStringLiteral(".jsonl"));
    // An empty path ends the command without a file or a message.
    if (!path.isEmpty())
        ExportTo(path);
}

bool CSaveLogDlg::ExportTo(const QString& path) {
    QByteArray text;
    // This is the count the note reports. Of 10 lines with 2 that do not parse, a CSV export
    // reports 8 and a raw one 10.
    qsizetype count = m_lines.size();
    // Only the text after the last dot decides, in either case: "log.CSV" gives CSV, "log.csv.txt"
    // gives raw lines.
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
        std::vector<SaveLogEntry> entries;
        for (const QString& line : m_lines)
            if (const auto entry = ParseSaveLogLine(line))
                entries.push_back(*entry);
        count = static_cast<qsizetype>(entries.size());
        const std::string csv = SaveLogCsv(entries);
        text = QByteArray(csv.data(), static_cast<qsizetype>(csv.size()));
    } else {
        // The join only puts breaks between lines; the added one ends the last record as well.
        text = (m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    }
    const ExportOutcome outcome = WriteWholeFile(path, text);
    if (!outcome.written) {
        ShowMessage(MSG_SAVE_LOG_EXPORT_FAILED, this, {QDir::toNativeSeparators(path), outcome.error});
        return false;
    }
    // The path goes in last, so a "%1" within it is not mistaken for the count's placeholder.
    m_note->setText(LoadString(MSG_SAVE_LOG_EXPORTED).arg(count).arg(QDir::toNativeSeparators(path)));
    m_note->setAccessibleName(m_note->text());
    m_note->show();
    return true;
}

} // namespace orv
