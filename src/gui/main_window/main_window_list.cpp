// The main window's side of the device list: what it does when the list is emptied,
// refilled or its selection changes, and the confirmation a doubly answered unit, or one
// answering from a MAC no single unit can own, needs.
#include "core/formats.h"
#include "core/inventory_diff.h"
#include "core/value_parsers.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "gui/parts/device_list.h"
#include "gui/parts/list_export.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>

namespace orv {

// Joins the device list part to the window's own idea of the selected unit, and exports units or
// compares them with a saved file. CreateDeviceList comes first, as the other methods use
// m_deviceList without a check. The selection is m_selectedRow with m_selectedMac: a selection
// change sets both, ForgetSelection drops both, and the save confirmation reads them. Export and
// comparison both turn table records into UnitFields rows. A comparison then ends in three places:
// notes on the listed rows, a separate dialog for the units that have no row, and counts in the
// status line.
void CZRDetectorDlg::InitListColumns() {
    m_deviceList->InitColumns();
}

void CZRDetectorDlg::ClearList() {
    m_deviceList->Clear();
    ForgetSelection();
}

// Only the row and MAC are reset; the panel's controls keep what they show. With the row at -1,
// SelectedRecord finds no unit, ConfirmConflictedTarget asks nothing, and picking the same row
// again counts as a change that refills the panel.
void CZRDetectorDlg::ForgetSelection() {
    // Emptying the list must not refill the panel from whatever record now sits at the old row.
    m_selectedRow = -1;
    m_selectedMac = {};
}

void CZRDetectorDlg::RebuildList(Family family) {
    // Addresses are flagged against the adapter the sockets are bound to; its mask is
    // known while it is the chosen adapter's address.
    const std::uint32_t adapterIp = ParseIpv4(m_strAdapterIP.toStdString()).value_or(0);
    const std::uint32_t adapterMask =
        m_chosenAdapter && ParseIpv4(m_chosenAdapter->address) == adapterIp ? m_chosenAdapter->netmask : 0;
    // The adapter is handed over before Rebuild, so that the new rows are built with the current
    // address and mask already in place.
    m_deviceList->SetAdapter(adapterIp, adapterMask);
    // Rebuild's result decides about the selection: on true the old row number and MAC are
    // dropped, on false both stay in force.
    if (m_deviceList->Rebuild(family))
        ForgetSelection();
}

void CZRDetectorDlg::MarkConflictedRows(Family family) {
    m_deviceList->MarkConflicted(family);
}

void CZRDetectorDlg::OnListSelectionChanged() {
    // Ctrl, Shift, arrows and clicks below the rows all end here; the panel is refilled
    // only when another unit is addressed, so what the user typed for this one stays.
    const int row = m_deviceList->AddressedRow();
    // Rows are compared by number alone, which is enough because ForgetSelection sets the
    // remembered one to -1 whenever the old numbering stops counting.
    if (row != m_selectedRow)
        OnLvnItemchangedList(row);
    // Runs even when the addressed row is the same: adding a second unit with Ctrl may leave that
    // row alone and still change the set the command works on.
    UpdateCommissionCommand();
}

// Returns true when the save may go on. With no unit selected there is nothing to ask. Otherwise
// up to two questions come one after the other, and the first refusal ends it, so a unit that is
// both doubly answered and oddly addressed needs two confirmations.
bool CZRDetectorDlg::ConfirmConflictedTarget(Family family) {
    if (m_selectedRow < 0)
        return true;
    const QString mac = QString::fromStdString(MacText({m_selectedMac.data(), 6}, true));
    if (Table(family).Conflicted(static_cast<std::uint32_t>(m_selectedRow)) &&
        !AskQuestion(MSG_TWO_ANSWERS_CONFIRM, this, {mac}))
        return false;
    // A broadcast, multicast or zero MAC: every unit that takes it may apply the save.
    return !IsOddMac(m_selectedMac) || AskQuestion(MSG_ODD_MAC_CONFIRM, this, {mac});
}

void CZRDetectorDlg::CreateDeviceList() {
    m_deviceList = new CDeviceList(List(), m_engine, m_codec, this);
    connect(m_deviceList, &CDeviceList::tableFull, this, [this] { ShowStatus(LoadString(MSG_TABLE_FULL)); });
    connect(m_deviceList, &CDeviceList::conflictMarked, this,
            [this](const QString& mac) { ShowStatus(LoadString(MSG_TWO_ANSWERS_STATUS).arg(mac)); });
    // The filter box is optional: without that control the list works unfiltered and nothing else
    // here depends on it.
    if (auto* filter = controlAs<QLineEdit>(IDC_FILTER)) {
        filter->setPlaceholderText(LoadString(STR_FILTER_HINT));
        filter->setClearButtonEnabled(true);
        connect(filter, &QLineEdit::textChanged, m_deviceList, &CDeviceList::SetFilter);
    }
    // The entries are created by the menu passed in and belong to it, so nothing here has to keep
    // or delete them.
    m_deviceList->AddMenuActions([this](QMenu& menu) {
        menu.addSeparator();
        menu.addAction(LoadString(STR_EXPORT_SHOWN), this, [this] { OnExportList(false); });
        menu.addAction(LoadString(STR_EXPORT_ALL), this, [this] { OnExportList(true); });
        menu.addAction(LoadString(STR_COMPARE_SAVED), this, [this] { OnCompareWithSavedList(); });
    });
}

// An empty path means the user cancelled, and then nothing is written or reported. The writing is
// kept apart in ExportList, which needs no dialog to get its path.
void CZRDetectorDlg::OnExportList(bool allFamilies) {
    const QString path =
        AskExportPath(this, LoadString(STR_EXPORT_TITLE), QStringLiteral("orvanta-units"),
                      LoadString(STR_EXPORT_CSV), LoadString(STR_EXPORT_JSON), QStringLiteral(".json"));
    if (!path.isEmpty())
        ExportList(path, allFamilies);
}

// With allFamilies the rows come straight from the tables, family by family in the order of
// ALL_FAMILIES, whatever the list is showing. Otherwise the device list supplies the rows it
// shows. An empty result is still handed to ExportUnits.
void CZRDetectorDlg::ExportList(const QString& path, bool allFamilies) {
    std::vector<UnitFields> rows;
    if (allFamilies) {
        for (Family f : ALL_FAMILIES) {
            const CDeviceTable& table = Table(f);
            for (std::uint32_t i = 0; i < table.Count(); ++i)
                rows.push_back(UnitFieldsOf(f, table.Record(i), i, m_codec));
        }
    } else {
        rows = m_deviceList->ShownRows();
    }
    const ExportOutcome outcome = ExportUnits(path, rows);
    if (!outcome.written) {
        ShowMessage(MSG_EXPORT_FAILED, this, {QDir::toNativeSeparators(path), outcome.error});
        return;
    }
    // The path goes in last: a percent sign followed by a digit in a file name would otherwise be
    // taken for a placeholder by a later arg call.
    ShowStatus(LoadString(MSG_EXPORTED).arg(rows.size()).arg(QDir::toNativeSeparators(path)));
}

namespace {

// A saved list is far shorter: 100,000 units of JSON take some 30 MiB.
constexpr qint64 SAVED_LIST_LIMIT_MIB = 64;

// Turns the reader's problem into text for the message box. The line number goes into each message
// except the one for an empty file, and the column only into the one for a syntax error. Line and
// value are passed to a single arg call, so a value from the file that contains %1 is not expanded
// again.
QString InventoryErrorText(const InventoryError& e) {
    const QString line = QString::number(e.line);
    const QString value = QString::fromStdString(e.value);
    switch (e.problem) {
    case InventoryProblem::Empty:
        return LoadString(MSG_INV_EMPTY);
    case InventoryProblem::Syntax:
        return LoadString(MSG_INV_SYNTAX).arg(line).arg(e.column);
    case InventoryProblem::NotList:
        return LoadString(MSG_INV_NOT_LIST).arg(line);
    case InventoryProblem::NotText:
        return LoadString(MSG_INV_NOT_TEXT).arg(line, value);
    case InventoryProblem::NoFamily:
        return LoadString(MSG_INV_NO_KEY).arg(line, QStringLiteral("family"));
    case InventoryProblem::NoMac:
        return LoadString(MSG_INV_NO_KEY).arg(line, QStringLiteral("mac"));
    case InventoryProblem::BadFamily:
        return LoadString(MSG_INV_BAD_VALUE).arg(line, value, QStringLiteral("family"));
    case InventoryProblem::BadMac:
        return LoadString(MSG_INV_BAD_VALUE).arg(line, value, QStringLiteral("MAC"));
    case InventoryProblem::Twice:
        return LoadString(MSG_INV_TWICE).arg(line, value);
    case InventoryProblem::CellCount:
        return LoadString(MSG_INV_CELL_COUNT).arg(line);
    case InventoryProblem::UnclosedQuote:
        return LoadString(MSG_INV_UNCLOSED_QUOTE).arg(line);
    }
    // Reached only by a problem the switch does not list. Without a default label, compilers can
    // warn when a new enumerator is left out.
    return {};
}

QString ChangeNote(const std::vector<InventoryFieldChange>& changes) {
    const auto shown = [](const std::optional<std::string>& v) {
        return v ? QString::fromStdString(*v) : LoadString(STR_COMPARE_NO_VALUE);
    };
    QStringList lines;
    for (const InventoryFieldChange& c : changes)
        lines << QStringLiteral("%1: %2 -> %3")
                     .arg(QString::fromStdString(c.name), shown(c.before), shown(c.after));
    return LoadString(MSG_COMPARE_CHANGED).arg(lines.join(QLatin1Char('\n')));
}

QString UnitLine(const InventoryUnit& u) {
    QStringList parts{QString::fromStdString(u.mac)};
    for (const char* name : {"name", "ip"})
        for (const auto& [n, v] : u.fields)
            if (n == name && !v.empty())
                parts << QString::fromStdString(v);
    return parts.join(QStringLiteral("  "));
}

} // namespace

void CZRDetectorDlg::OnCompareWithSavedList() {
    // The menu text doubles as the dialog title, without the dots that mark a command opening a
    // dialog.
    const QString path =
        QFileDialog::getOpenFileName(this, LoadString(STR_COMPARE_SAVED).remove(QStringLiteral("...")),
                                     QString(), LoadString(STR_COMPARE_FILTER));
    if (!path.isEmpty())
        CompareWithSavedList(path);
}

// Each failure returns before the list is touched, so the notes and the missing-units dialog of an
// earlier comparison stay as they were.
void CZRDetectorDlg::CompareWithSavedList(const QString& path) {
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(MSG_COMPARE_FAILED, this, {shownPath, file.errorString()});
        return;
    }
    // Reads one byte beyond the limit, which is how a longer file is noticed without loading it
    // whole: 67,108,864 bytes pass, while 67,108,865 or more are refused.
    const QByteArray bytes = file.read(SAVED_LIST_LIMIT_MIB * 1024 * 1024 + 1);
    if (bytes.size() > SAVED_LIST_LIMIT_MIB * 1024 * 1024) {
        ShowMessage(MSG_COMPARE_FAILED, this,
                    {shownPath, LoadString(MSG_INV_TOO_LONG).arg(SAVED_LIST_LIMIT_MIB)});
        return;
    }
    // The view refers to the buffer without copying it, so bytes has to stay alive and unchanged
    // during the call.
    const InventoryFile saved = ReadInventory(
        path.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (saved.error) {
        ShowMessage(MSG_COMPARE_FAILED, this, {shownPath, InventoryErrorText(*saved.error)});
        return;
    }
    // The list shows one family: the saved units of the others are not compared.
    const Family family = ShownFamily();
    const std::string familyName(FamilyName(family));
    Inventory savedOfFamily;
    for (const InventoryUnit& u : saved.inventory.units)
        if (u.family == familyName)
            savedOfFamily.units.push_back(u);
    const CDeviceTable& table = Table(family);
    std::vector<UnitFields> rows;
    for (std::uint32_t i = 0; i < table.Count(); ++i)
        rows.push_back(UnitFieldsOf(family, table.Record(i), i, m_codec));
    // The code below uses a unit's index in this inventory as its index in rows and notes, so
    // InventoryOf has to give one unit for each row, in the same order.
    const Inventory now = InventoryOf(rows);
    const InventoryDiff diff = CompareInventories(savedOfFamily, now);

    // One note for each table record, in table order; a row that is neither new nor changed keeps
    // an empty one.
    std::vector<QString> notes(rows.size());
    // A MAC may be listed twice (two answers): each of its rows gets the mark.
    std::multimap<std::string, std::size_t> rowsOfMac;
    // MacKey gives both sides of the comparison a common key. A MAC it cannot convert is filed
    // under its plain text, and mark looks it up by the same fallback.
    for (std::size_t i = 0; i < now.units.size(); ++i)
        rowsOfMac.emplace(MacKey(now.units[i].mac).value_or(now.units[i].mac), i);
    // Writes the note to each row filed under the unit's MAC: if records 2 and 5 share it,
    // notes[2] and notes[5] both get the text. A MAC without a row changes nothing.
    const auto mark = [&](const InventoryUnit& unit, const QString& note) {
        const auto [first, last] = rowsOfMac.equal_range(MacKey(unit.mac).value_or(unit.mac));
        for (auto it = first; it != last; ++it)
            notes[it->second] = note;
    };
    for (const InventoryUnit& u : diff.added)
        mark(u, LoadString(MSG_COMPARE_NEW));
    for (const ChangedUnit& c : diff.changed)
        mark(c.unit, ChangeNote(c.changes));
    m_deviceList->SetCompareNotes(notes, style()->standardIcon(QStyle::SP_FileDialogInfoView));
    // Missing units have no row to carry a note, so they get their own dialog. The total passed
    // along counts the saved units of this family only, not the whole file.
    ShowMissingUnits(diff.missing, savedOfFamily.units.size(), family);
    ShowStatus(LoadString(MSG_COMPARE_DONE)
                   .arg(shownPath)
                   .arg(diff.added.size())
                   .arg(diff.missing.size())
                   .arg(diff.changed.size()));
}

// The dialog is built on first need and then reused, with its texts and entries renewed on each
// call. When nothing is missing, one left from an earlier comparison is hidden so that it does not
// show outdated units.
void CZRDetectorDlg::ShowMissingUnits(const std::vector<InventoryUnit>& missing, std::size_t saved,
                                      Family family) {
    if (missing.empty()) {
        if (m_missingUnits)
            m_missingUnits->hide();
        return;
    }
    if (!m_missingUnits) {
        // Beside the window, not over it: the list stays in reach while the units are sought.
        m_missingUnits = new QDialog(this);
        m_missingUnits->setObjectName(QStringLiteral("missingUnits"));
        auto* layout = new QVBoxLayout(m_missingUnits);
        auto* heading = new QLabel(m_missingUnits);
        heading->setObjectName(QStringLiteral("missingHeading"));
        heading->setWordWrap(true);
        auto* list = new QListWidget(m_missingUnits);
        list->setObjectName(QStringLiteral("missingList"));
        heading->setBuddy(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, m_missingUnits);
        // Close only hides the dialog, so m_missingUnits stays valid for the next comparison; the
        // window owns it as its parent.
        connect(buttons, &QDialogButtonBox::rejected, m_missingUnits, &QDialog::hide);
        layout->addWidget(heading);
        layout->addWidget(list);
        layout->addWidget(buttons);
    }
    // The children are looked up by object name, so a new dialog and a reused one take the same
    // path. The names have to match those set when the dialog was built.
    auto* heading = m_missingUnits->findChild<QLabel*>(QStringLiteral("missingHeading"));
    auto* list = m_missingUnits->findChild<QListWidget*>(QStringLiteral("missingList"));
    const QString title = LoadString(STR_MISSING_TITLE);
    m_missingUnits->setWindowTitle(title);
    m_missingUnits->setAccessibleName(title);
    heading->setText(LoadString(STR_MISSING_HEADING)
                         .arg(missing.size())
                         .arg(saved)
                         .arg(QString::fromUtf8(CurrentUiLanguage() == UiLanguage::Korean
                                                    ? PRODUCT_NAMES[Index(family)].korean
                                                    : PRODUCT_NAMES[Index(family)].english)));
    list->setAccessibleName(LoadString(STR_MISSING_LIST));
    // Gives the list the heading's counts as its description, so that a screen reader can tell
    // them while the focus is in the list.
    list->setAccessibleDescription(heading->text());
    list->clear();
    for (const InventoryUnit& u : missing) {
        // Constructing the item with the list as its parent also appends it, and the list deletes
        // it on the next clear.
        auto* item = new QListWidgetItem(UnitLine(u), list);
        item->setData(Qt::AccessibleTextRole, item->text());
    }
    // Row 0 exists here, because an empty set of missing units returned at the top.
    list->setCurrentRow(0);
    m_missingUnits->show();
    m_missingUnits->raise();
    m_missingUnits->activateWindow();
    list->setFocus();
}

} // namespace orv
