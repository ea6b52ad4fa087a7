/*
 * Applies ticked field values to a set of units in one run, then logs and reports the result for
 * each unit. Edits start a zero timer that replans and refills the preview; Apply turns the plan
 * into datagrams and hands them to a CCommissionJob. From then on the plan is frozen, because
 * m_planned, the job's items, m_logged and the preview rows share one index. The job's signals
 * update rows and queue save-log lines, which go out in small batches. The job is kept after its
 * run, so one dialog makes one run.
 */
#include "gui/dialogs/commission_dlg.h"

#include "core/family_profile.h"
#include "core/formats.h"
#include "core/save_log.h"
#include "core/unit_fields.h"
#include "engine/commission_job.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/main_window/main_template.h"
#include "gui/parts/list_export.h"
#include "platform/save_log_file.h"
#include "platform/settings.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

namespace {

// A label as a screen reader names it: "First &IP address" and "첫 &IP 주소" read without
// their access key, "(&W)" dropped whole.
QString Spoken(QString label) {
    // The bracketed key must go first: once the ampersand is removed, "(W)" would no longer match
    // the pattern and would be read aloud.
    return label.remove(QRegularExpression(QStringLiteral(R"(\(&.\))"))).remove(QLatin1Char('&')).trimmed();
}

// Indexed by the numeric value of CommissionState, for the state column and for the report's
// labels, so the order must follow the enum. A list that is too short still compiles and leaves
// the last entries zero.
constexpr MessageId STATE_TEXTS[COMMISSION_STATE_COUNT] = {
    STR_COMMISSION_WAITING,       STR_COMMISSION_SENT,           STR_COMMISSION_CONFIRMED,
    STR_COMMISSION_NOT_CONFIRMED, STR_COMMISSION_WRONG_PASSWORD, STR_COMMISSION_UNCHANGED,
    STR_COMMISSION_NOT_SENT,
};

// Callers depend on the position of each item: ReadTemplate turns the current index into a value
// and does not look at the text.
QComboBox* Choices(QWidget* parent, std::initializer_list<QString> items) {
    auto* combo = new QComboBox(parent);
    for (const QString& item : items)
        combo->addItem(item);
    return combo;
}

} // namespace

CCommissionDlg::CCommissionDlg(CEngine& engine, const CTextCodec& codec, CommissionSetup setup,
                               QWidget* parent)
    : QDialog(parent), m_engine(engine), m_codec(codec), m_setup(std::move(setup)) {
    setObjectName(QStringLiteral("commissionDialog"));
    setWindowTitle(LoadString(STR_COMMISSION_TITLE)
                       .arg(m_setup.records.size())
                       .arg(QString::fromUtf8(FamilyName(m_setup.family).data()).toUpper()));
    setSizeGripEnabled(true);

    auto* grid = new QGridLayout;
    BuildFields(grid);

    m_preview = new QTreeWidget(this);
    m_preview->setObjectName(QStringLiteral("commissionPreview"));
    m_preview->setColumnCount(COLUMN_COUNT);
    m_preview->setHeaderLabels({LoadString(STR_COMMISSION_COL_MAC), LoadString(STR_COMMISSION_COL_CHANGES),
                                LoadString(STR_COMMISSION_COL_PROBLEMS),
                                LoadString(STR_COMMISSION_COL_STATE)});
    m_preview->setRootIsDecorated(false);
    m_preview->setUniformRowHeights(true);
    m_preview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_preview->setAccessibleName(LoadString(STR_COMMISSION_PREVIEW));
    // The two text columns share the spare width. The last column must not stretch as well; it and
    // the MAC column are fitted to their contents in ShowPlan.
    m_preview->header()->setStretchLastSection(false);
    m_preview->header()->setSectionResizeMode(COL_CHANGES, QHeaderView::Stretch);
    m_preview->header()->setSectionResizeMode(COL_PROBLEMS, QHeaderView::Stretch);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("commissionStatus"));
    // Status texts carry file paths, system errors and line feeds. As plain text none of that can
    // be taken for markup, and the line feeds are kept.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("commissionProgress"));
    m_progress->setAccessibleName(LoadString(STR_COMMISSION_COL_STATE));
    // The bar counts units with a final state, out of all records. It stays hidden until Apply.
    m_progress->setRange(0, static_cast<int>(m_setup.records.size()));
    m_progress->setValue(0);
    m_progress->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(BuildReportRow());
    layout->addWidget(BuildButtons());

    // Tab follows the layout: the values, the password, the preview, the report, the buttons.
    QWidget* last = nullptr;
    // Puts each widget after the previous one in the tab order. Null widgets are skipped without
    // breaking the chain: m_password is null for a family that has no password.
    auto chain = [&last](QWidget* w) {
        if (!w)
            return;
        if (last)
            setTabOrder(last, w);
        last = w;
    };
    for (const FieldRow& f : m_fields) {
        chain(f.set);
        chain(f.value);
        for (QWidget* extra : f.extras)
            chain(extra);
    }
    chain(m_password);
    chain(m_preview);
    chain(m_site);
    chain(m_openReport);
    chain(m_saveReport);
    chain(m_apply);
    chain(m_stop);
    chain(m_close);

    const QFontMetrics fm(font());
    resize(fm.averageCharWidth() * 130, fm.lineSpacing() * 36);

    // All three timers are single-shot with interval 0. Starting one that is already running only
    // restarts it, so ten edits in one turn of the event loop lead to one replan, and ten state
    // changes to one progress update.
    m_replan.setSingleShot(true);
    m_replan.setInterval(0);
    connect(&m_replan, &QTimer::timeout, this, &CCommissionDlg::Replan);
    m_logWriter.setSingleShot(true);
    m_logWriter.setInterval(0);
    connect(&m_logWriter, &QTimer::timeout, this, [this] { WritePendingLines(LOG_LINES_PER_TURN); });
    m_showProgress.setSingleShot(true);
    m_showProgress.setInterval(0);
    connect(&m_showProgress, &QTimer::timeout, this, &CCommissionDlg::ShowProgress);
    // Called directly so that the dialog opens with its plan in place. It fills the preview and
    // the status and sets the buttons, so all of them must exist by now.
    Replan();
    if (!m_fields.empty())
        m_fields.front().set->setFocus();
}

CCommissionDlg::~CCommissionDlg() {
    // A run still going when the dialog goes (its parent closed) ends here, logged.
    if (Running())
        m_job->Abort(SaveLogResult::WindowClosed);
    // The writer's timer goes with the dialog, so every line still queued is written here in one
    // go. This comes after Abort so that lines queued while aborting are included.
    WritePendingLines(m_pendingLines.size());
}

// Offers the rows in a fixed order and leaves it to AddField to drop those the family cannot edit.
// A control passed to AddField may be deleted there, so afterwards it has to be looked up through
// Row().
void CCommissionDlg::BuildFields(QGridLayout* grid) {
    const auto schedule = [this] { m_replan.start(); };
    m_firstIp = new CIpAddressCtrl(this);
    m_step = new QSpinBox(this);
    m_step->setRange(1, 65535);
    m_step->setValue(1);
    m_order = Choices(this, {LoadString(STR_COMMISSION_ORDER_LIST), LoadString(STR_COMMISSION_ORDER_MAC)});
    auto* stepLabel = new QLabel(LoadString(STR_COMMISSION_STEP), this);
    stepLabel->setBuddy(m_step);
    m_step->setAccessibleName(Spoken(stepLabel->text()));
    auto* orderLabel = new QLabel(LoadString(STR_COMMISSION_ORDER), this);
    orderLabel->setBuddy(m_order);
    m_order->setAccessibleName(Spoken(orderLabel->text()));
    // Connected before AddField, which deletes these controls and clears the three members when
    // the family has no editable address.
    connect(m_firstIp, &CIpAddressCtrl::AddressChanged, this, schedule);
    connect(m_step, &QSpinBox::valueChanged, this, schedule);
    connect(m_order, &QComboBox::currentIndexChanged, this, schedule);
    AddField(grid, FieldId::Ip, STR_COMMISSION_FIRST_IP, m_firstIp, {stepLabel, m_step, orderLabel, m_order});

    for (auto [field, label] : {std::pair{FieldId::Netmask, STR_COMMISSION_NETMASK},
                                std::pair{FieldId::Gateway, STR_COMMISSION_GATEWAY}}) {
        auto* ip = new CIpAddressCtrl(this);
        connect(ip, &CIpAddressCtrl::AddressChanged, this, schedule);
        AddField(grid, field, label, ip);
    }
    auto* dhcp = Choices(this, {LoadString(STR_COMMISSION_ON), LoadString(STR_COMMISSION_OFF)});
    // Index 0 is on and index 1 is off. Starting at off means that ticking the field and touching
    // nothing else plans DHCP off.
    dhcp->setCurrentIndex(1);
    connect(dhcp, &QComboBox::currentIndexChanged, this, schedule);
    AddField(grid, FieldId::Dhcp, STR_COMMISSION_DHCP, dhcp);
    // The mode buttons' own labels, in the same order as the mode values.
    auto* mode = Choices(this, {});
    // The outer loop runs over the buttons so that the items follow the mode numbers, not the
    // order of the template. ReadTemplate uses the index as the mode: the third item gives mode 2.
    // An id with no control in the template would add no item and shift all later modes down by
    // one.
    for (int id : MODE_BUTTONS)
        for (const ControlSpec& c : MAIN_TEMPLATE.controls)
            if (c.id == id)
                mode->addItem(
                    QString::fromUtf8(CurrentUiLanguage() == UiLanguage::Korean ? c.korean : c.english));
    connect(mode, &QComboBox::currentIndexChanged, this, schedule);
    AddField(grid, FieldId::Mode, STR_COMMISSION_MODE, mode);
    for (auto [field, label] :
         {std::pair{FieldId::Relay1, STR_COMMISSION_RELAY1}, std::pair{FieldId::Port, STR_COMMISSION_PORT},
          std::pair{FieldId::Relay2, STR_COMMISSION_RELAY2}, std::pair{FieldId::Name, STR_COMMISSION_NAME}}) {
        auto* edit = new QLineEdit(this);
        connect(edit, &QLineEdit::textChanged, this, schedule);
        AddField(grid, field, label, edit);
    }
    // Looked up again because AddField may have deleted the edit. The pattern is only a hint shown
    // while the edit is empty; ReadTemplate still reads an empty text then.
    if (auto* name = qobject_cast<QLineEdit*>(Row(FieldId::Name) ? Row(FieldId::Name)->value : nullptr))
        name->setPlaceholderText(QStringLiteral("Door-{n:02}"));

    // One password for every unit, asked once; never logged, never in the report.
    if (Profile(m_setup.family).hasPassword) {
        m_password = new QLineEdit(this);
        m_password->setObjectName(QStringLiteral("commissionPassword"));
        m_password->setEchoMode(QLineEdit::Password);
        auto* label = new QLabel(LoadString(STR_COMMISSION_PASSWORD), this);
        label->setBuddy(m_password);
        m_password->setAccessibleName(Spoken(label->text()));
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(m_password, row, 1);
    }
    // The empty third column takes the spare width, so the labels and values keep their natural
    // size.
    grid->setColumnStretch(2, 1);
}

// Adds one row of tick box, value and extras, or deletes the value and the extras when the family
// does not let the user set the field. Either way the caller has given the controls away.
void CCommissionDlg::AddField(QGridLayout* grid, FieldId field, MessageId label, QWidget* value,
                              const std::vector<QWidget*>& extras) {
    // Only what the family lets the user set; the rest stays as each unit has it.
    const FieldSpec* known = FindField(m_setup.family, field);
    if (!known || !known->editable) {
        // The address row is the only one added here whose controls are also held in members. They
        // are cleared before the widgets are deleted, as m_step and m_order are among the extras;
        // otherwise the members would point at deleted widgets.
        if (value == m_firstIp) {
            m_firstIp = nullptr;
            m_step = nullptr;
            m_order = nullptr;
        }
        delete value;
        for (QWidget* w : extras)
            delete w;
        return;
    }
    const QString name =
        QString::fromUtf8(FieldName(field).data(), static_cast<qsizetype>(FieldName(field).size()));
    FieldRow row{field, label, new QCheckBox(LoadString(label), this), value, extras};
    row.set->setObjectName(QStringLiteral("commissionSet-%1").arg(name));
    row.value->setObjectName(QStringLiteral("commissionValue-%1").arg(name));
    const QString spoken = Spoken(LoadString(label));
    row.set->setAccessibleName(spoken);
    row.set->setAccessibleDescription(LoadString(STR_COMMISSION_SET_HINT).arg(spoken));
    if (auto* ip = qobject_cast<CIpAddressCtrl*>(value))
        ip->SetSpokenName(spoken);
    else
        value->setAccessibleName(spoken);
    // The controls start disabled to match the unticked box; the handler below keeps the two in
    // step from then on.
    value->setEnabled(false);
    for (QWidget* w : extras)
        w->setEnabled(false);
    // Captures the pointers by value, since `row` is a local that is copied into m_fields. Ticking
    // has to replan too: ReadTemplate takes a value only while its box is ticked.
    connect(row.set, &QCheckBox::toggled, this, [this, value, extras](bool on) {
        value->setEnabled(on);
        for (QWidget* w : extras)
            w->setEnabled(on);
        m_replan.start();
    });
    const int r = grid->rowCount();
    grid->addWidget(row.set, r, 0);
    if (extras.empty()) {
        grid->addWidget(value, r, 1);
    } else {
        auto* line = new QHBoxLayout;
        line->addWidget(value, 1);
        for (QWidget* w : extras)
            line->addWidget(w);
        grid->addLayout(line, r, 1);
    }
    m_fields.push_back(row);
}

// The site name and the open-report box take no part in the plan. They stay usable during and
// after a run, and are read when a report is made.
QWidget* CCommissionDlg::BuildReportRow() {
    auto* box = new QWidget(this);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    m_site = new QLineEdit(box);
    m_site->setObjectName(QStringLiteral("commissionSite"));
    auto* siteLabel = new QLabel(LoadString(STR_COMMISSION_SITE), box);
    siteLabel->setBuddy(m_site);
    m_site->setAccessibleName(Spoken(siteLabel->text()));
    m_openReport = new QCheckBox(LoadString(STR_COMMISSION_OPEN_REPORT), box);
    m_openReport->setObjectName(QStringLiteral("commissionOpenReport"));
    m_openReport->setAccessibleName(Spoken(m_openReport->text()));
    m_saveReport = new QPushButton(LoadString(STR_COMMISSION_SAVE_REPORT), box);
    m_saveReport->setObjectName(QStringLiteral("commissionSaveReport"));
    m_saveReport->setAccessibleName(Spoken(m_saveReport->text()));
    m_saveReport->setAutoDefault(false);
    m_saveReport->setEnabled(false); // once there is a result
    connect(m_saveReport, &QPushButton::clicked, this, [this] { OnSaveReport(); });
    line->addWidget(siteLabel);
    line->addWidget(m_site, 1);
    line->addWidget(m_openReport);
    line->addWidget(m_saveReport);
    return box;
}

QWidget* CCommissionDlg::BuildButtons() {
    auto* box = new QWidget(this);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    const auto button = [box](MessageId text, const char* name) {
        auto* b = new QPushButton(LoadString(text), box);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(Spoken(b->text()));
        // Enter in a field never sends settings to a site's units.
        b->setAutoDefault(false);
        return b;
    };
    m_apply = button(STR_COMMISSION_APPLY, "commissionApply");
    m_stop = button(STR_COMMISSION_STOP, "commissionStop");
    // Apply and Stop take turns in the same place; UpdateButtons shows one and hides the other.
    m_stop->hide();
    m_close = button(STR_COMMISSION_CLOSE, "commissionClose");
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { OnStop(); });
    // reject() ends in done(), so Close during a run aborts the job and writes its log lines
    // before the dialog goes.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    line->addStretch(1);
    line->addWidget(m_apply);
    line->addWidget(m_stop);
    line->addWidget(m_close);
    return box;
}

// Null when the family does not offer the field. The pointer leads into m_fields, so it must not
// be kept while rows are still being added.
const CCommissionDlg::FieldRow* CCommissionDlg::Row(FieldId field) const {
    for (const FieldRow& f : m_fields)
        if (f.field == field)
            return &f;
    return nullptr;
}

bool CCommissionDlg::Has(FieldId field) const {
    return Row(field) != nullptr;
}

// Also false for a field that has no row. ReadTemplate relies on this to use Row() without a null
// check.
bool CCommissionDlg::IsSet(FieldId field) const {
    const FieldRow* row = Row(field);
    return row && row->set->isChecked();
}

// Reads only the ticked fields; the others keep the defaults of PlanTemplate.
PlanTemplate CCommissionDlg::ReadTemplate() const {
    PlanTemplate plan;
    // The three readers below check neither the row nor the cast. Call them only behind IsSet, and
    // only for a field whose row holds that kind of control.
    const auto address = [this](FieldId f) {
        return qobject_cast<const CIpAddressCtrl*>(Row(f)->value)->Address();
    };
    const auto text = [this](FieldId f) {
        return qobject_cast<const QLineEdit*>(Row(f)->value)->text().toStdString();
    };
    const auto choice = [this](FieldId f) {
        return qobject_cast<const QComboBox*>(Row(f)->value)->currentIndex();
    };
    if (IsSet(FieldId::Ip)) {
        plan.firstIp = m_firstIp->Address();
        plan.step = static_cast<std::uint32_t>(m_step->value());
        plan.order = m_order->currentIndex() == 1 ? PlanOrder::ByMac : PlanOrder::List;
    }
    if (IsSet(FieldId::Netmask))
        plan.netmask = address(FieldId::Netmask);
    if (IsSet(FieldId::Gateway))
        plan.gateway = address(FieldId::Gateway);
    if (IsSet(FieldId::Dhcp))
        plan.dhcp = choice(FieldId::Dhcp) == 0;
    if (IsSet(FieldId::Mode))
        plan.mode = static_cast<std::uint8_t>(choice(FieldId::Mode));
    if (IsSet(FieldId::Relay1))
        plan.relay1 = text(FieldId::Relay1);
    if (IsSet(FieldId::Port))
        plan.port = text(FieldId::Port);
    if (IsSet(FieldId::Relay2))
        plan.relay2 = text(FieldId::Relay2);
    if (IsSet(FieldId::Name))
        plan.namePattern = text(FieldId::Name);
    return plan;
}

// Problems are worded with the label the user sees in the form. A field without a row falls back
// to its internal name.
QString CCommissionDlg::FieldLabel(FieldId field) const {
    for (const FieldRow& f : m_fields)
        if (f.field == field)
            return Spoken(LoadString(f.label));
    return QString::fromUtf8(FieldName(field).data(), static_cast<qsizetype>(FieldName(field).size()));
}

QString CCommissionDlg::ProblemText(const PlanProblem& problem) const {
    const CheckMessage& m = problem.message;
    QString text = LoadString(m.id);
    // Each arg() fills the lowest place marker left, so the order is field label, code page, then
    // values. With a field and one value, the label goes to %1 and the value to %2; without a
    // field, the value moves up to %1. The message texts must number their markers to match.
    QStringList args;
    if (m.field != FieldId::None)
        args << FieldLabel(m.field);
    if (!m.codePage.empty())
        args << QString::fromStdString(m.codePage);
    for (const std::string& v : m.values)
        args << QString::fromStdString(v);
    for (const QString& a : args)
        text = text.arg(a);
    return text;
}

QString CCommissionDlg::StateText(CommissionState state) const {
    return LoadString(STATE_TEXTS[static_cast<std::size_t>(state)]);
}

// Replaces m_planned as a whole, so an index into it holds only until the next replan. Once a job
// exists this returns at once, which keeps the indexes shared with the job and the log fixed.
void CCommissionDlg::Replan() {
    if (m_job)
        return; // the run keeps the plan it started with
    PlanContext context{m_setup.adapterIp, m_setup.adapterNetmask, m_setup.otherUnitIps, m_codec};
    m_planned = MakePlan(m_setup.family, m_setup.records, ReadTemplate(), context);
    ShowPlan();
    UpdateButtons();
}

void CCommissionDlg::ShowPlan() {
    const QString changedWord = LoadString(STR_COMMISSION_CHANGED);
    m_preview->clear();
    int refused = 0;
    for (std::size_t i = 0; i < m_planned.size(); ++i) {
        const PlannedUnit& u = m_planned[i];
        // Row i shows m_planned[i], and later code finds a unit's row by that index, so the
        // preview must not be sorted.
        auto* item = new QTreeWidgetItem(m_preview);
        item->setText(COL_MAC, QString::fromStdString(u.mac));
        item->setText(COL_CHANGES, QString::fromStdString(ChangesText(u.changes, changedWord.toStdString())));
        QStringList problems;
        bool refuses = false;
        for (const PlanProblem& p : u.problems) {
            problems << ProblemText(p);
            refuses = refuses || p.refuses;
        }
        item->setText(COL_PROBLEMS, problems.join(QLatin1Char(' ')));
        item->setToolTip(COL_PROBLEMS, problems.join(QLatin1Char('\n')));
        if (!problems.isEmpty())
            item->setIcon(COL_PROBLEMS, style()->standardIcon(refuses ? QStyle::SP_MessageBoxCritical
                                                                      : QStyle::SP_MessageBoxWarning));
        // Counts units, not problems: a unit with two refusing problems and one warning adds 1. A
        // single refusing problem is enough to give the row the critical icon.
        refused += refuses ? 1 : 0;
        item->setText(COL_STATE, StateText(StateOf(i)));
        // A screen reader hears the whole row as one line.
        item->setData(
            COL_MAC, Qt::AccessibleDescriptionRole,
            QStringList{item->text(COL_CHANGES), item->text(COL_PROBLEMS), item->text(COL_STATE)}.join(
                QStringLiteral("; ")));
    }
    for (int c = 0; c < COLUMN_COUNT; ++c)
        if (c != COL_CHANGES && c != COL_PROBLEMS)
            m_preview->resizeColumnToContents(c);
    // With nothing refused the text is empty, which also clears the count left by an earlier plan.
    m_status->setText(refused ? LoadString(MSG_COMMISSION_REFUSED).arg(refused) : QString());
}

void CCommissionDlg::UpdateButtons() {
    const bool running = Running();
    // m_job stays set after the run, so Apply and the tick boxes are not enabled again. When the
    // run ends, Apply comes back into view but disabled.
    m_apply->setEnabled(!m_job && !m_planned.empty() && !PlanRefused(m_planned));
    m_apply->setVisible(!running);
    m_stop->setVisible(running);
    // After a cancel the job may go on running; Stop then stays visible but cannot be pressed
    // twice.
    m_stop->setEnabled(running && !m_job->Cancelled());
    m_saveReport->setEnabled(m_finished);
    for (const FieldRow& f : m_fields)
        f.set->setEnabled(!m_job);
    if (m_password)
        m_password->setEnabled(!m_job);
}

// Before Apply the plan alone decides between unchanged and waiting; from then on the job's state
// counts. The preview and the report both ask here and so agree.
CommissionState CCommissionDlg::StateOf(std::size_t index) const {
    if (m_job)
        return m_job->State(index);
    return m_planned[index].unchanged ? CommissionState::Unchanged : CommissionState::Waiting;
}

// True at once when there are no warnings: the question is asked only if the list is not empty.
// Refusing problems are left out because OnApply has already turned back on them.
bool CCommissionDlg::ConfirmWarnings() {
    QStringList warnings;
    for (const PlannedUnit& u : m_planned)
        for (const PlanProblem& p : u.problems)
            if (!p.refuses)
                warnings << QStringLiteral("%1: %2").arg(QString::fromStdString(u.mac), ProblemText(p));
    return warnings.isEmpty() ||
           AskQuestion(MSG_COMMISSION_WARNINGS, this, {warnings.join(QLatin1Char('\n'))});
}

// Builds all the datagrams before it creates the job, so a refusal at the last unit still means
// that nothing was sent to the first.
void CCommissionDlg::OnApply() {
    if (m_job)
        return;
    // The preview is the plan unless a change is still to be planned: planning and filling
    // it again would hold the window for nothing.
    if (m_replan.isActive()) {
        m_replan.stop();
        Replan();
    }
    // The order matters: a refused plan returns before the user is asked to confirm its warnings.
    if (m_planned.empty() || PlanRefused(m_planned) || !ConfirmWarnings())
        return;
    CommissionPlan plan;
    plan.family = m_setup.family;
    plan.kind = Profile(m_setup.family).hasPassword ? SendKind::DeviceSet : SendKind::RelaySet;
    plan.callerLooks = static_cast<bool>(m_look);
    const std::string password = m_password ? m_password->text().toStdString() : std::string();
    for (std::size_t i = 0; i < m_planned.size(); ++i) {
        const PlannedUnit& u = m_planned[i];
        CommissionItem item;
        item.before = u.record;
        if (u.unchanged) {
            item.state = CommissionState::Unchanged;
        } else {
            CheckOutcome outcome = PlannedSave(m_setup.family, u, password, m_codec);
            // A wrong password settles only this unit: its item gets no datagram and the loop goes
            // on. Any other message ends the whole Apply below. With three units and the second
            // one's password wrong, the first and third can still be sent.
            if (outcome.message && outcome.message->id == MSG_DEVICE_PASSWORD_WRONG) {
                item.state = CommissionState::WrongPassword;
            } else if (outcome.message) {
                // The plan's checks are the single Save's, so this should not come; if it
                // does, nothing at all is sent and the row says why.
                m_preview->topLevelItem(static_cast<int>(i))
                    ->setText(COL_PROBLEMS, ProblemText({PlanProblem::Kind::SaveRefused,
                                                         outcome.message->field, true, *outcome.message}));
                return;
            } else {
                item.sent = std::move(outcome.datagram);
            }
        }
        plan.items.push_back(std::move(item));
    }
    // One flag per unit, sized before any state arrives: LogUnit ignores an index beyond this
    // list.
    m_logged.assign(plan.items.size(), false);
    m_job = new CCommissionJob(m_engine, std::move(plan), this);
    // Connected before Start, so that no state change made inside it is missed.
    connect(m_job, &CCommissionJob::stateChanged, this, &CCommissionDlg::OnStateChanged);
    connect(m_job, &CCommissionJob::finished, this, &CCommissionDlg::OnFinished);
    if (m_look)
        connect(m_job, &CCommissionJob::lookWanted, this, [this] { m_look(); });
    m_progress->setValue(0);
    m_progress->show();
    UpdateButtons();
    m_stop->setFocus();
    // Sent before Start, so that listeners get true before the false from OnFinished even if the
    // run ends within Start.
    emit runningChanged(true);
    // Units that get nothing have their verdict now.
    for (std::size_t i = 0; i < m_job->Count(); ++i) {
        m_preview->topLevelItem(static_cast<int>(i))->setText(COL_STATE, StateText(m_job->State(i)));
        if (IsFinal(m_job->State(i)))
            LogUnit(i);
    }
    m_job->Start();
    // If the run ended inside Start, OnFinished has already shown the summary, and a progress text
    // must not replace it.
    if (m_job && !m_finished) {
        m_progress->setValue(static_cast<int>(m_job->FinalCount()));
        m_status->setText(LoadString(MSG_COMMISSION_PROGRESS).arg(m_job->FinalCount()).arg(m_job->Count()));
    }
}

void CCommissionDlg::OnStateChanged(std::size_t index, CommissionState state) {
    if (auto* item = m_preview->topLevelItem(static_cast<int>(index))) {
        item->setText(COL_STATE, StateText(state));
        // The description is a stored copy of the cell texts. Unless it is rebuilt here, a screen
        // reader would go on reading the old state.
        item->setData(
            COL_MAC, Qt::AccessibleDescriptionRole,
            QStringList{item->text(COL_CHANGES), item->text(COL_PROBLEMS), item->text(COL_STATE)}.join(
                QStringLiteral("; ")));
    }
    if (IsFinal(state))
        LogUnit(index);
    // The verdicts of a search come together: the progress is shown once they are in, not
    // once per unit (a wrapped label lays its text out again on every change).
    if (!m_finished)
        m_showProgress.start();
}

void CCommissionDlg::ShowProgress() {
    // The timer may still fire after OnFinished has written the summary; returning here keeps that
    // text.
    if (!m_job || m_finished)
        return;
    m_progress->setValue(static_cast<int>(m_job->FinalCount()));
    QString text = LoadString(MSG_COMMISSION_PROGRESS).arg(m_job->FinalCount()).arg(m_job->Count());
    if (!m_cancelNote.isEmpty())
        text = m_cancelNote + QLatin1Char('\n') + text;
    m_status->setText(text);
}

// A unit counts as sent when its result says so or while it is still in the Sent state. Uses m_job
// unchecked, so a job must exist.
QString CCommissionDlg::SentMacs() const {
    QStringList macs;
    for (std::size_t i = 0; i < m_job->Count(); ++i)
        if (m_job->Result(i).sent || m_job->State(i) == CommissionState::Sent)
            macs << QString::fromStdString(m_planned[i].mac);
    return macs.join(QStringLiteral(", "));
}

void CCommissionDlg::OnStop() {
    if (!Running())
        return;
    m_job->Cancel();
    // Counted after Cancel, so that the units it has just given up are included.
    std::size_t notSent = 0;
    for (std::size_t i = 0; i < m_job->Count(); ++i)
        notSent += m_job->State(i) == CommissionState::NotSent ? 1 : 0;
    m_cancelNote = LoadString(MSG_COMMISSION_CANCELLED).arg(SentMacs()).arg(notSent);
    if (!m_finished) {
        m_status->setText(m_cancelNote);
        UpdateButtons();
        // Stop has just been disabled, so the keyboard focus moves to a button that still works.
        m_close->setFocus();
    }
}

// Reached from the job's signal and from done(); the flag makes the summary and
// runningChanged(false) come only once.
void CCommissionDlg::OnFinished() {
    if (m_finished)
        return;
    m_finished = true;
    // Picks up units whose final state was not logged on the way; LogUnit skips those that were.
    for (std::size_t i = 0; i < m_job->Count(); ++i)
        LogUnit(i);
    // Fixed here, so that every report saved later carries the time the run ended and not the time
    // of saving.
    m_reportTime = SaveLogTime();
    std::array<std::size_t, COMMISSION_STATE_COUNT> counts{};
    for (std::size_t i = 0; i < m_job->Count(); ++i)
        ++counts[static_cast<std::size_t>(m_job->State(i))];
    const auto count = [&counts](CommissionState s) { return counts[static_cast<std::size_t>(s)]; };
    // The order of the arguments is the order of the markers in the message. Ten units with seven
    // confirmed, one unchanged and two not confirmed give 7, 1, 2, 0, 0.
    QString text = LoadString(MSG_COMMISSION_DONE)
                       .arg(count(CommissionState::Confirmed))
                       .arg(count(CommissionState::Unchanged))
                       .arg(count(CommissionState::NotConfirmed))
                       .arg(count(CommissionState::WrongPassword))
                       .arg(count(CommissionState::NotSent));
    if (!m_cancelNote.isEmpty())
        text = m_cancelNote + QLatin1Char('\n') + text;
    if (!m_logNotice.isEmpty())
        text += QLatin1Char('\n') + m_logNotice;
    m_status->setText(text);
    m_progress->setValue(m_progress->maximum());
    // Read before UpdateButtons hides Stop, because a hidden widget loses the focus. The focus
    // then goes to Save Report, as it does when no enabled widget has it.
    const bool hadFocus = m_stop->hasFocus();
    UpdateButtons();
    if (hadFocus || !focusWidget() || !focusWidget()->isEnabled())
        m_saveReport->setFocus();
    emit runningChanged(false);
}

// Queues at most one line per unit, although OnApply, OnStateChanged and OnFinished may all ask
// for the same one. A unit without a final state is passed over and not flagged, so it can be
// logged later.
void CCommissionDlg::LogUnit(std::size_t index) {
    if (!m_job || index >= m_logged.size() || m_logged[index] || !IsFinal(m_job->State(index)))
        return;
    m_logged[index] = true;
    const CommissionState state = m_job->State(index);
    const SaveJobResult& result = m_job->Result(index);
    SaveLogEntry entry;
    entry.time = SaveLogTime();
    entry.family = m_setup.family;
    // The save log writes a MAC as a single save does.
    const Bytes& record = m_planned[index].record;
    const std::size_t macAt = Info(m_setup.family).macOffset;
    // A record too short for its MAC is still logged, with the MAC left empty. With an offset of
    // 4, for example, the record needs at least 10 bytes.
    if (record.size() >= macAt + 6)
        entry.mac = MacText(std::span(record).subspan(macAt, 6), true);
    entry.event = SaveLogEvent::Save;
    entry.changes = m_planned[index].changes;
    entry.result = CommissionLogResult(state, result);
    if (state == CommissionState::NotConfirmed && !result.cancelled)
        entry.differing = result.confirmation.differing;
    // The verdicts of a search come together: their lines go out a few per turn of the
    // event loop, so that the window is never held for all of them at once.
    m_pendingLines.push_back(SaveLogLine(entry));
    m_logWriter.start();
}

// Writes up to `most` lines, oldest first, and restarts the timer while any are left. A line is
// removed whether or not it could be written, so a failing log cannot keep the queue going for
// ever.
void CCommissionDlg::WritePendingLines(std::size_t most) {
    for (std::size_t n = 0; n < most && !m_pendingLines.empty(); ++n) {
        const SaveLogWrite write = AppendSaveLogLine(m_pendingLines.front());
        m_pendingLines.pop_front();
        // Only the first failure gives a notice; later ones would just repeat it under the status.
        if (write.written || !m_logNotice.isEmpty())
            continue;
        // The orv:: is needed because the member function ProblemText hides the free function of
        // that name. A missing notice or MSG_SAVE_LOG_UNUSABLE is replaced by a text with the
        // log's path and the error.
        m_logNotice = write.notice.messageId && write.notice.messageId != MSG_SAVE_LOG_UNUSABLE
                          ? orv::ProblemText(write.notice)
                          : LoadString(MSG_SAVE_LOG_NOT_WRITTEN)
                                .arg(QDir::toNativeSeparators(SaveLogPath()), write.error);
        // Before the run ends the notice waits in m_logNotice for OnFinished to add it; afterwards
        // the summary is already on screen, so it is appended here.
        if (m_finished)
            m_status->setText(m_status->text() + QLatin1Char('\n') + m_logNotice);
    }
    if (!m_pendingLines.empty())
        m_logWriter.start();
}

QString CCommissionDlg::StatusText() const {
    return m_status->text();
}

CommissionReport CCommissionDlg::Report() const {
    CommissionReport report;
    report.site = m_site->text().toStdString();
    // Without a finished run there is no end time yet, so the current time is used.
    report.time = m_reportTime.empty() ? SaveLogTime() : m_reportTime;
    report.adapter = m_setup.adapterText.toStdString();
    report.family = m_setup.family;
    for (std::size_t i = 0; i < m_planned.size(); ++i) {
        CommissionUnit unit;
        unit.mac = m_planned[i].mac;
        unit.changes = m_planned[i].changes;
        unit.state = StateOf(i);
        // Only a job holds results, so it is checked before the differing fields are read.
        if (m_job && unit.state == CommissionState::NotConfirmed)
            unit.differing = m_job->Result(i).confirmation.differing;
        report.units.push_back(std::move(unit));
    }
    return report;
}

// The file suffix alone picks the format, in any letter case: "Site.HTM" gives the page,
// "site.json" JSON, and everything else, such as ".txt" or no suffix, CSV. False means that the
// file was not written and the user has been told.
bool CCommissionDlg::SaveReport(const QString& path) {
    const CommissionReport report = Report();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool page = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    std::string text;
    if (suffix == QLatin1String("json")) {
        text = CommissionJson(report);
    } else if (page) {
        ReportLabels labels;
        labels.title = LoadString(STR_COMMISSION_REPORT_TITLE).toStdString();
        labels.site = Spoken(LoadString(STR_COMMISSION_SITE)).toStdString();
        labels.time = LoadString(STR_COMMISSION_TIME).toStdString();
        labels.adapter = LoadString(STR_COMMISSION_ADAPTER).toStdString();
        labels.family = LoadString(STR_COMMISSION_FAMILY).toStdString();
        labels.mac = LoadString(STR_COMMISSION_COL_MAC).toStdString();
        labels.changes = LoadString(STR_COMMISSION_COL_CHANGES).toStdString();
        labels.state = LoadString(STR_COMMISSION_COL_STATE).toStdString();
        labels.changedWord = LoadString(STR_COMMISSION_CHANGED).toStdString();
        for (std::size_t s = 0; s < COMMISSION_STATE_COUNT; ++s)
            labels.states[s] = LoadString(STATE_TEXTS[s]).toStdString();
        text = CommissionHtml(report, labels);
    } else {
        text = CommissionCsv(report);
    }
    const ExportOutcome outcome = WriteWholeFile(path, QByteArray::fromStdString(text));
    if (!outcome.written) {
        ShowMessage(MSG_COMMISSION_REPORT_FAILED, this, {QDir::toNativeSeparators(path), outcome.error});
        return false;
    }
    m_status->setText(LoadString(MSG_COMMISSION_REPORT_SAVED).arg(QDir::toNativeSeparators(path)));
    // Only the HTML page is ever opened. The path is made absolute because a file URL cannot stand
    // for a relative one.
    if (page && m_openReport->isChecked())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return true;
}

void CCommissionDlg::OnSaveReport() {
    const QString csv = LoadString(STR_EXPORT_CSV), json = LoadString(STR_EXPORT_JSON),
                  html = LoadString(STR_COMMISSION_HTML_FILTER);
    // Goes in as the filter selected first and comes back as the one the user picked. It starts at
    // HTML when the report is to be opened, since SaveReport opens no other format.
    QString chosen = m_openReport->isChecked() ? html : csv;
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("commissioning-%1")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    QString path =
        QFileDialog::getSaveFileName(this, Spoken(LoadString(STR_COMMISSION_SAVE_REPORT)), suggested,
                                     QStringList{csv, json, html}.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return;
    // The suggested name has no suffix, so it gets one from the chosen filter. A suffix the user
    // typed wins: "site.json" stays JSON even under the CSV filter.
    if (QFileInfo(path).suffix().isEmpty())
        path += chosen == json   ? QStringLiteral(".json")
                : chosen == html ? QStringLiteral(".html")
                                 : QStringLiteral(".csv");
    SaveReport(path);
}

void CCommissionDlg::done(int result) {
    // Closing during a run: what was sent stays sent; the units still awaited are logged
    // as not confirmed because the dialog closed, those not sent as cancelled.
    if (Running())
        m_job->Abort(SaveLogResult::WindowClosed);
    // If aborting did not bring the finished signal, the run is closed here, so that the remaining
    // units are logged and runningChanged(false) is sent.
    if (m_job && !m_finished)
        OnFinished();
    // Comes after the logging above and before the dialog closes, so that no line is left waiting
    // for the timer.
    WritePendingLines(m_pendingLines.size());
    QDialog::done(result);
}

} // namespace orv
