#pragma once
// "Configure selected units": what several units of one family should get, each value
// either set for all or left as each unit has it; a preview with one row per unit (its
// changes and what is wrong) that follows every keystroke; then Apply, which sends the
// units their settings one after another through a CCommissionJob and shows each unit's
// state until its verdict. The window's own search path makes the confirming searches,
// as for a single save. Afterwards the result can be saved as a report.
#include "core/commission_plan.h"
#include "core/commission_report.h"
#include "core/datagrams.h"
#include "core/families.h"
#include "core/text_codec.h"
#include "engine/commission_job.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace orv {

class CIpAddressCtrl;

// The units the dialog plans for and where they are reached.
struct CommissionSetup {
    Family family = Family::Ub3;
    std::vector<Bytes> records; // the selected units' stored answers, in list order
    std::uint32_t adapterIp = 0;
    std::uint32_t adapterNetmask = 0;
    std::vector<std::uint32_t> otherUnitIps; // the family's listed units not selected
    QString adapterText;                     // for the report
};

class CCommissionDlg : public QDialog {
    Q_OBJECT
public:
    CCommissionDlg(CEngine& engine, const CTextCodec& codec, CommissionSetup setup,
                   QWidget* parent = nullptr);
    ~CCommissionDlg() override;

    // The window's search path, for the confirming searches; without one the job searches
    // the engine itself.
    void SetLook(std::function<void()> look) { m_look = std::move(look); }

    // Read by the window and by tests.
    const std::vector<PlannedUnit>& Planned() const { return m_planned; }
    QTreeWidget* Preview() const { return m_preview; }
    bool Running() const { return m_job != nullptr && !m_finished; }
    bool Finished() const { return m_finished; }
    QString StatusText() const;
    // The units as they stand: before Apply their planned state, afterwards their result.
    CommissionReport Report() const;
    // Writes the report to `path`: JSON for .json, a printable page for .html, else CSV.
    // Says so in the dialog, or in a message why not; opens a page in the browser when asked.
    bool SaveReport(const QString& path);

    void done(int result) override;

    // The preview's columns.
    enum Column { COL_MAC, COL_CHANGES, COL_PROBLEMS, COL_STATE, COLUMN_COUNT };

signals:
    // The run started or ended; the window keeps its commands off meanwhile.
    void runningChanged(bool running);

private:
    // One value of the plan: its check box (checked: set it) and what it gets.
    struct FieldRow {
        FieldId field = FieldId::None;
        MessageId label = MSG_NONE;
        QCheckBox* set = nullptr;
        QWidget* value = nullptr;
        std::vector<QWidget*> extras; // the step and order beside the first address
    };

    void BuildFields(QGridLayout* grid);
    void AddField(QGridLayout* grid, FieldId field, MessageId label, QWidget* value,
                  const std::vector<QWidget*>& extras = {});
    QWidget* BuildButtons();
    QWidget* BuildReportRow();
    bool Has(FieldId field) const;
    const FieldRow* Row(FieldId field) const;
    bool IsSet(FieldId field) const;
    PlanTemplate ReadTemplate() const;
    // The field's name in a message (%1), as this dialog labels it.
    QString FieldLabel(FieldId field) const;
    QString ProblemText(const PlanProblem& problem) const;
    QString StateText(CommissionState state) const;

    void Replan();
    void ShowPlan();
    void UpdateButtons();
    void OnApply();
    // The warnings of the plan asked once; false when the user declines.
    bool ConfirmWarnings();
    void OnStop();
    void OnStateChanged(std::size_t index, CommissionState state);
    void ShowProgress();
    void OnFinished();
    void OnSaveReport();
    // The unit's save-log line, once its state is final.
    void LogUnit(std::size_t index);
    // Appends up to `most` of the lines waiting to the save log.
    void WritePendingLines(std::size_t most);
    static constexpr std::size_t LOG_LINES_PER_TURN = 10;
    CommissionState StateOf(std::size_t index) const;
    QString SentMacs() const;

    CEngine& m_engine;
    const CTextCodec& m_codec;
    CommissionSetup m_setup;
    std::function<void()> m_look;

    std::vector<FieldRow> m_fields;
    CIpAddressCtrl* m_firstIp = nullptr;
    QSpinBox* m_step = nullptr;
    QComboBox* m_order = nullptr;
    QLineEdit* m_password = nullptr;
    QTreeWidget* m_preview = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_close = nullptr;
    QLineEdit* m_site = nullptr;
    QCheckBox* m_openReport = nullptr;
    QPushButton* m_saveReport = nullptr;

    // Replans once the typing of one event is done, not once per changed widget.
    QTimer m_replan;
    QTimer m_showProgress;
    std::vector<PlannedUnit> m_planned;
    // The states the run started with (unchanged, wrong password) and the job then.
    std::vector<CommissionState> m_startStates;
    QPointer<CCommissionJob> m_job;
    std::vector<bool> m_logged;
    std::deque<std::string> m_pendingLines;
    QTimer m_logWriter;
    bool m_finished = false;
    QString m_cancelNote;
    QString m_logNotice;
    std::string m_reportTime;
};

} // namespace orv
