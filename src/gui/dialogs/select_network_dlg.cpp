/*
 * Lets the user pick a network adapter and remembers the choice by its address. DoModal reads the
 * stored address, builds the columns and fills the rows before the event loop starts. The
 * constructor has connected the list's signals by then, so a row preselected during filling
 * already reaches m_nSelItem. OK takes its row from that member, and the address it writes is the
 * one the next opening looks for.
 */
#include "gui/dialogs/select_network_dlg.h"

#include "core/adapters.h"
#include "core/message_ids.h"
#include "gui/base/message_box.h"
#include "gui/dialogs/select_network_template.h"
#include "platform/adapter_query.h"
#include "platform/settings.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace orv {

namespace {

// The position in ADAPTER_COLUMNS is the column's index. FillAdapterList builds its cells in the
// same order, so a column added or moved here must be changed there too.
struct AdapterColumn {
    const char* title;
    int width; // pixels
};
// The first title is the letter N and the digit zero.
constexpr AdapterColumn ADAPTER_COLUMNS[] = {{"N0", 50}, {"Name", 320}, {"IP", 116}, {"Mac", 130}};
// Counted from zero: N0 is 0, Name 1, IP 2. OnBnClickedOk stores the text of this cell, so the
// index must follow the IP column if it moves.
constexpr int COLUMN_IP = 2;

// Draws a cell's right and bottom edge, so the table reads as a grid.
class CGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is painted first, so that its background or selection colour doesn't cover the
        // lines.
        QStyledItemDelegate::paint(painter, option, index);
        // The view uses one painter for many cells; without save and restore the grid's pen would
        // leak into the next one.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        // QRect's right and bottom edges are its last pixels, so the lines stay inside the cell:
        // one starting at x = 0 and 50 wide gets its vertical line at x = 49.
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

// Only the face changes; size and weight stay those of the font passed in.
QFont MonospaceFont(const QFont& templateFont) {
    // The template's Consolas exists only on Windows; any fixed-pitch face stands in for it.
    QFont font = templateFont;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("Noto Sans Mono"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Monospace")});
    // The hint steers Qt's choice when none of the listed families is installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

CSelectnetworkDlg::CSelectnetworkDlg(QWidget* parent) : CDialogBase(SELECT_NETWORK_TEMPLATE, parent) {
    setFont(MonospaceFont(font()));
    // OK goes through OnBnClickedOk, which can keep the dialog open, while Cancel closes it
    // directly and stores nothing.
    if (auto* ok = controlAs<QPushButton>(IDC_ADAPTER_OK))
        connect(ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    if (auto* cancel = controlAs<QPushButton>(IDC_ADAPTER_CANCEL))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QTreeWidget* list = List();
    // Rows are selected whole, so each reports one index per column, four here; the test for
    // column 0 makes that one call per row. Going from row 1 to row 3 calls with 1, then 3, and 3
    // remains.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // A row that loses its selection notifies before the row that gains it.
                for (const QModelIndex& index : deselected.indexes())
                    if (index.column() == 0)
                        OnLvnItemchangedAdapterList(index.row());
                for (const QModelIndex& index : selected.indexes())
                    if (index.column() == 0)
                        OnLvnItemchangedAdapterList(index.row());
            });
    // The same order as above: the row left first, the row entered last, so the new one is kept.
    // Either index is invalid when there is no such row.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (previous.isValid())
                    OnLvnItemchangedAdapterList(previous.row());
                if (current.isValid())
                    OnLvnItemchangedAdapterList(current.row());
            });
}

QTreeWidget* CSelectnetworkDlg::List() const {
    return controlAs<QTreeWidget>(IDC_ADAPTER_LIST);
}

int CSelectnetworkDlg::DoModal() {
    OnInitDialog();
    return exec();
}

// The stored address must be read before FillAdapterList compares rows with it, and the columns
// set up before rows go in.
bool CSelectnetworkDlg::OnInitDialog() {
    m_strStoredIP = ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP);
    InitAdapterColumns();
    FillAdapterList();
    return true;
}

void CSelectnetworkDlg::InitAdapterColumns() {
    QTreeWidget* list = List();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    // The view doesn't own its delegate; the list as parent deletes it.
    list->setItemDelegate(new CGridDelegate(list));
    QStringList titles;
    for (const AdapterColumn& column : ADAPTER_COLUMNS)
        titles << QString::fromLatin1(column.title);
    list->setColumnCount(static_cast<int>(titles.size()));
    list->setHeaderLabels(titles);
    // Widths come after setColumnCount, because a column that doesn't exist yet can't be sized.
    for (int i = 0; i < static_cast<int>(std::size(ADAPTER_COLUMNS)); ++i)
        list->setColumnWidth(i, ADAPTER_COLUMNS[i].width);
}

void CSelectnetworkDlg::FillAdapterList() {
    QTreeWidget* list = List();
    list->clear();
    int selectedRow = -1;
    int row = 0;
    // A failed query (also: more adapters than it can hold) lists nothing.
    for (const AdapterInfo& adapter : QueryAdapters().value_or(std::vector<AdapterInfo>{})) {
        const QString address = QString::fromStdString(adapter.address);
        // The number shown starts at 1 while row starts at 0: the first adapter reads 1 and is row
        // 0.
        auto* item = new QTreeWidgetItem(
            QStringList{QString::number(row + 1), QString::fromStdString(adapter.description), address,
                        QString::fromStdString(HardwareAddressText(adapter.hardware))});
        list->addTopLevelItem(item);
        // A later match wins, as in the main window's adapter list.
        if (address == m_strStoredIP)
            selectedRow = row;
        ++row;
    }
    // Still -1 when no adapter has the stored address; then no row is preselected.
    if (selectedRow >= 0) {
        // Makes the row current and selects all its cells; the signals this sends set m_nSelItem.
        list->selectionModel()->setCurrentIndex(list->model()->index(selectedRow, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        ScrollToSelection();
    }
    list->viewport()->update();
}

void CSelectnetworkDlg::ScrollToSelection() {
    QTreeWidget* list = List();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty())
        list->scrollToItem(selected.first(), QAbstractItemView::PositionAtTop);
}

void CSelectnetworkDlg::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // The list knows its visible height only once shown: scroll again with it.
    ScrollToSelection();
}

// Also called for rows that lose the selection, so the row kept here need not be a selected one.
void CSelectnetworkDlg::OnLvnItemchangedAdapterList(int row) {
    m_nSelItem = row;
}

void CSelectnetworkDlg::OnBnClickedOk() {
    QTreeWidget* list = List();
    if (list->topLevelItemCount() == 0)
        return;
    // m_nSelItem is -1 until a first notification, and topLevelItem gives null for a row out of
    // range.
    const QTreeWidgetItem* item = m_nSelItem >= 0 ? list->topLevelItem(m_nSelItem) : nullptr;
    // Both tests are needed: after Ctrl+click clears the selection, m_nSelItem still names the row
    // that lost it.
    if (list->selectedItems().isEmpty() || !item) {
        ShowMessage(MSG_SELECT_NETWORK_DEVICE, this);
        return;
    }
    // Stored before accept, so a caller that sees Accepted can read the new address at once.
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, item->text(COLUMN_IP));
    accept();
}

} // namespace orv
