/*
 * Shows the end of the save log as a list, newest entry last, and lets the user copy rows or
 * export them. The constructor builds the widgets with a single "reading" row and then starts a
 * thread that reads the log, so a long file does not block the window. The result is posted back
 * to OnLoaded, which measures it, hands it to the model and turns the export on. From then on the
 * model owns the raw lines, and display, copying and exporting all draw on them. Closing or
 * destroying the dialog sets a shared cancel flag that the reading thread checks.
 */
#include "gui/dialogs/save_log_dlg.h"

#include "core/unit_fields.h"
#include "gui/base/message_box.h"
#include "gui/parts/list_export.h"
#include "platform/save_log_file.h"
#include "platform/string_table.h"

#include <QAbstractListModel>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

namespace orv {

namespace {

// Only NotTaken needs more than the result itself: its differing fields, say "ip" and "port", go
// into the message as "ip, port".
QString ResultText(const SaveLogEntry& e) {
    switch (e.result) {
    case SaveLogResult::Confirmed:
        return LoadString(STR_LOG_CONFIRMED);
    case SaveLogResult::NoAnswer:
        return LoadString(STR_LOG_NO_ANSWER);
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
    case SaveLogResult::Unchanged:
        return LoadString(STR_LOG_UNCHANGED);
    case SaveLogResult::WrongPassword:
        return LoadString(STR_LOG_WRONG_PASSWORD);
    case SaveLogResult::Cancelled:
        return LoadString(STR_LOG_CANCELLED);
    }
    // Reached only by a value outside the cases above; the entry's text then ends after its dash.
    return {};
}

// A button's label as a screen reader names it: "&Export..." and "내보내기(&E)..." read
// without their access key.
QString SpokenLabel(QString label) {
    // The bracketed key goes first, as a whole. Were the ampersand removed first, the pattern
    // would no longer match and "(E)" would stay in the spoken name.
    return label.remove(QRegularExpression(QStringLiteral(R"(\(&.\))"))).remove(QLatin1Char('&'));
}

} // namespace

QString CSaveLogDlg::EntryText(const SaveLogEntry& e) {
    // The T between date and clock becomes a space, so a stamp ending in T12:30:05 reads with a
    // gap before the time.
    QStringList parts = {QString::fromStdString(e.time).replace(QLatin1Char('T'), QLatin1Char(' ')),
                         QString::fromStdString(std::string(FamilyName(e.family))),
                         QString::fromStdString(e.mac)};
    const std::string changes = ChangesText(e.changes, LoadString(STR_LOG_CHANGED).toStdString());
    // An entry without changes leaves the part out, so no empty column shows between the MAC and
    // the dash.
    if (!changes.empty())
        parts << QString::fromStdString(changes);
    return parts.join(QStringLiteral("  ")) + QStringLiteral(" \u2014 ") + ResultText(e);
}

// The entries as read (raw lines, oldest first) and, after them, any line that says why there
// is none. An entry's text is made when it is shown, so a long log costs its bytes only.
class CSaveLogModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset makes the view drop its selection and current row, so a caller that wants a
    // current row must set it afterwards. The previous tail is replaced here, which ends the life
    // of views taken from Lines() earlier.
    void SetRows(SaveLogTail tail, QStringList notes) {
        beginResetModel();
        m_tail = std::move(tail);
        m_notes = std::move(notes);
        endResetModel();
    }
    // Every row is as tall as a line and as wide as the widest entry, so the view lays out
    // thousands of rows without asking each for its size.
    void SetRowSize(QSize size) { m_rowSize = size; }

    const std::vector<QByteArrayView>& Lines() const { return m_tail.lines; }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A list has no children, hence 0 below a valid parent. Three lines and one note give four
        // rows.
        return parent.isValid() ? 0 : static_cast<int>(Lines().size()) + static_cast<int>(m_notes.size());
    }
    QString Text(int row) const {
        const auto r = static_cast<std::size_t>(row);
        // Rows past the lines are notes: with three lines, row 3 is note 0. A negative row turns
        // into a huge unsigned number, lands here too and yields an empty string, since value()
        // checks its range.
        if (r >= Lines().size())
            return m_notes.value(row - static_cast<int>(Lines().size()));
        // A line this program did not write is shown as it stands.
        const auto entry = ParseSaveLogLine(Lines()[r]);
        return entry ? CSaveLogDlg::EntryText(*entry) : QString::fromUtf8(Lines()[r]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return Text(index.row());
        // Until SetRowSize is called the size is invalid and the view measures the row itself, as
        // it does for the "reading" row.
        if (role == Qt::SizeHintRole && m_rowSize.isValid())
            return m_rowSize;
        return {};
    }

private:
    SaveLogTail m_tail; // the lines point into its buffers
    QStringList m_notes;
    QSize m_rowSize;
};

CSaveLogDlg::CSaveLogDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("saveLogDialog"));
    setWindowTitle(LoadString(STR_SAVE_LOG_TITLE));
    setSizeGripEnabled(true);

    m_model = new CSaveLogModel(this);
    m_model->SetRows({}, {LoadString(STR_SAVE_LOG_READING)});
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("saveLogEntries"));
    m_view->setModel(m_model);
    // The view takes one row's size for all of them, which holds because the model reports the
    // same size for each row.
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Long entries are not cut with dots; the user reaches their end by scrolling sideways.
    m_view->setTextElideMode(Qt::ElideNone);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setAccessibleName(LoadString(STR_SAVE_LOG_TITLE));
    // Ctrl+C copies the selected entries as shown, as it copied selected text before.
    auto* copy = new QAction(m_view);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut acts only while the list itself has the focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    m_view->addAction(copy);
    connect(copy, &QAction::triggered, this, [this] { OnCopy(); });

    m_limit = new QLabel(this);
    m_limit->setObjectName(QStringLiteral("saveLogLimit"));
    m_limit->setTextFormat(Qt::PlainText);
    m_limit->setWordWrap(true);
    m_limit->hide();
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("saveLogNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->hide();

    m_export = new QPushButton(LoadString(STR_SAVE_LOG_EXPORT), this);
    m_export->setObjectName(QStringLiteral("saveLogExport"));
    m_export->setAccessibleName(SpokenLabel(LoadString(STR_SAVE_LOG_EXPORT)));
    // Push buttons in a dialog are auto-default; without this, Export would take over Enter from
    // Close when it has the focus.
    m_export->setAutoDefault(false);
    m_export->setEnabled(false); // until there is something read to export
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
    layout->addWidget(m_limit);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    setTabOrder(m_view, m_export);
    setTabOrder(m_export, m_close);
    m_view->setFocus();

    const QFontMetrics fm(m_view->font());
    resize(fm.averageCharWidth() * 110, fm.lineSpacing() * 18);

    // The reading posts its result back to this thread; once the viewer is gone the posted
    // call is dropped with it, and the destructor waits for the thread (it stops at the next
    // block once asked to).
    m_reader = std::thread([this] {
        SaveLogTail tail = ReadSaveLogTail(MAX_BYTES, &m_cancel);
        if (m_cancel.load())
            return;
        // The queued call runs OnLoaded on the dialog's thread, the only one that may touch
        // widgets. The lambda is mutable so that the captured tail can be moved on instead of
        // copied.
        QMetaObject::invokeMethod(
            this, [this, tail = std::move(tail)]() mutable { OnLoaded(std::move(tail)); },
            Qt::QueuedConnection);
    });
}

// The flag must be set before the join, or the wait would last for the whole reading. The join
// itself is required: the thread uses this object's members, and destroying a joinable std::thread
// ends the program.
CSaveLogDlg::~CSaveLogDlg() {
    m_cancel.store(true);
    if (m_reader.joinable())
        m_reader.join();
}

// Accepting and rejecting both come through here, so the reading is told to stop at closing, even
// if the dialog object lives on for a while.
void CSaveLogDlg::done(int result) {
    m_cancel.store(true);
    QDialog::done(result);
}

void CSaveLogDlg::OnLoaded(SaveLogTail tail) {
    QStringList notes;
    if (tail.notice.messageId)
        notes << ProblemText(tail.notice);
    // The two-argument arg() fills both places in one pass, so a percent sign in the path is not
    // taken for the error's place. The "empty" note appears only when no other note explains the
    // missing entries.
    if (!tail.read)
        notes << LoadString(MSG_SAVE_LOG_NOT_READ).arg(QDir::toNativeSeparators(SaveLogPath()), tail.error);
    else if (tail.lines.empty() && notes.isEmpty())
        notes << LoadString(STR_SAVE_LOG_EMPTY);
    // As wide as the widest of the longest lines' texts (the shown text grows with its line).
    std::vector<std::size_t> longest(tail.lines.size());
    for (std::size_t i = 0; i < longest.size(); ++i)
        longest[i] = i;
    // Parsing and measuring text is the costly part, so at most 32 entries are measured: 5000
    // lines cost 32 measurements, 10 lines cost 10. The sort orders indices, leaving the lines in
    // their place.
    const std::size_t measured = std::min<std::size_t>(longest.size(), 32);
    std::partial_sort(
        longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(measured), longest.end(),
        [&](std::size_t a, std::size_t b) { return tail.lines[a].size() > tail.lines[b].size(); });
    const QFontMetrics fm(m_view->font());
    int width = 0;
    for (std::size_t i = 0; i < measured; ++i) {
        const auto entry = ParseSaveLogLine(tail.lines[longest[i]]);
        width = std::max(width, fm.horizontalAdvance(entry ? EntryText(*entry)
                                                           : QString::fromUtf8(tail.lines[longest[i]])));
    }
    for (const QString& note : notes)
        width = std::max(width, fm.horizontalAdvance(note));
    // Set before SetRows, because storing the size tells the view nothing; the reset that follows
    // makes it lay out anew. The extra two characters and two pixels are margin.
    m_model->SetRowSize(QSize(width + fm.averageCharWidth() * 2, fm.lineSpacing() + 2));

    // Taken now because the tail is moved into the model below, while the count is still needed
    // after that.
    const qsizetype count = static_cast<qsizetype>(tail.lines.size());
    if (tail.older) {
        m_limit->setText(LoadString(MSG_SAVE_LOG_NEWEST_ONLY)
                             .arg(count)
                             .arg(QDir::toNativeSeparators(QFileInfo(SaveLogPath()).absolutePath())));
        m_limit->setAccessibleName(m_limit->text());
        m_limit->show();
    }
    m_model->SetRows(std::move(tail), notes);
    m_export->setEnabled(count > 0);
    // Newest last, and in view.
    m_view->scrollToBottom();
    // The last entry becomes current, not a note after it: with 40 lines that is row 39. This also
    // selects it, so Ctrl+C works at once.
    if (count > 0)
        m_view->setCurrentIndex(m_model->index(static_cast<int>(count) - 1));
    // Set before the signal, so a slot connected to it already finds the dialog loaded.
    m_loaded = true;
    emit loaded();
}

// Includes the notes, and formats every entry anew, so its cost grows with the log.
QString CSaveLogDlg::ShownText() const {
    QStringList rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        rows << m_model->Text(r);
    return rows.join(QLatin1Char('\n'));
}

void CSaveLogDlg::OnCopy() {
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // The selection comes in no promised order; sorting by row makes the copied text run from
    // oldest to newest, as in the list.
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (const QModelIndex& index : rows)
        texts << m_model->Text(index.row());
    // With nothing selected the clipboard keeps what it had.
    if (!texts.isEmpty())
        QGuiApplication::clipboard()->setText(texts.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CSaveLogDlg::OnExport() {
    const QString path =
        AskExportPath(this, LoadString(STR_SAVE_LOG_EXPORT_TITLE), QStringLiteral("orvanta-save-log"),
                      LoadString(STR_EXPORT_CSV), LoadString(STR_SAVE_LOG_JSONL), QStringLiteral(".jsonl"));
    if (!path.isEmpty())
        ExportTo(path);
}

// The suffix decides the format: "log.CSV" gets a table, any other name or none gets the raw
// lines. Returns whether the file was written, and tells the user either way.
bool CSaveLogDlg::ExportTo(const QString& path) {
    const std::vector<QByteArrayView>& lines = m_model->Lines();
    QByteArray text;
    qsizetype count = static_cast<qsizetype>(lines.size());
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
        std::vector<SaveLogEntry> entries;
        // Lines that do not parse have no columns to fill and are left out, so the count reported
        // can be smaller than the list: 10 lines with 2 such give 8.
        for (const QByteArrayView line : lines)
            if (const auto entry = ParseSaveLogLine(line))
                entries.push_back(*entry);
        count = static_cast<qsizetype>(entries.size());
        const std::string csv = SaveLogCsv(entries);
        text = QByteArray(csv.data(), static_cast<qsizetype>(csv.size()));
    } else {
        // Sums the exact size first, so the text is allocated once: lines of 80 and 120 bytes
        // reserve 202 with their line ends.
        qsizetype size = 0;
        for (const QByteArrayView line : lines)
            size += line.size() + 1;
        text.reserve(size);
        for (const QByteArrayView line : lines)
            text.append(line).append('\n');
    }
    const ExportOutcome outcome = WriteWholeFile(path, text);
    if (!outcome.written) {
        ShowMessage(MSG_SAVE_LOG_EXPORT_FAILED, this, {QDir::toNativeSeparators(path), outcome.error});
        return false;
    }
    // The path goes in last, so a "%1" within it is not mistaken for a place still to be filled.
    m_note->setText(LoadString(MSG_SAVE_LOG_EXPORTED).arg(count).arg(QDir::toNativeSeparators(path)));
    m_note->setAccessibleName(m_note->text());
    m_note->show();
    return true;
}

} // namespace orv
