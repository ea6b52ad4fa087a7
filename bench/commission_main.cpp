// The window's "Configure selected units..." on real UDP: run inside scripts/e2e-netns with
// one unit-sim of 100 UB3 units alike from the factory (unit-sim --family ub3 --count 100).
// The real window, offscreen and shown, lists them; all are selected (Ctrl+A), the dialog
// opens by its shortcut, gets an address plan (10.213.0.101 upwards, name Door-{n:03}) and
// the units' password, and Apply runs until every unit has its verdict. Printed: the wall
// time from Apply to the last verdict, the states, and the longest the UI thread was held
// meanwhile (a 1 ms heartbeat; its own time, the wait for a core taken out, is what the
// 16 ms goal is judged on). Then the same plan again, which sends nothing: all unchanged.
//
// Usage: commission_bench [--units N]
#include "e2e_support.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/commission_dlg.h"
#include "gui/main_window/main_window.h"
#include "heartbeat.h"
#include "platform/debug_output.h"
#include "platform/settings.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>
#include <cstring>
#include <map>

using namespace orv;
using namespace orvbench;

namespace {

constexpr double GOAL_MS = 16;
constexpr double WALL_GOAL_S = 15;

bool Listed(CZRDetectorDlg& w, int units) {
    return !w.SearchPending() && w.List()->model()->rowCount() >= units;
}

// Opens the dialog over every listed unit and fills the plan; nullptr when it did not open.
CCommissionDlg* OpenWithPlan(CZRDetectorDlg& w) {
    // The command is a window shortcut: the window must be the active one again.
    w.activateWindow();
    (void)QTest::qWaitForWindowActive(&w);
    w.List()->setFocus();
    QTest::keyClick(w.List(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.List(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    CCommissionDlg* dlg = w.CommissionDialog();
    if (!dlg)
        return nullptr;
    dlg->findChild<CIpAddressCtrl*>(QStringLiteral("commissionValue-ip"))
        ->SetAddress(0x0AD50065); // 10.213.0.101
    dlg->findChild<QCheckBox*>(QStringLiteral("commissionSet-ip"))->setChecked(true);
    dlg->findChild<QLineEdit*>(QStringLiteral("commissionValue-name"))
        ->setText(QStringLiteral("Door-{n:03}"));
    dlg->findChild<QCheckBox*>(QStringLiteral("commissionSet-name"))->setChecked(true);
    dlg->findChild<QLineEdit*>(QStringLiteral("commissionPassword"))->setText(QStringLiteral("1234"));
    return dlg;
}

struct Run {
    double wallS = 0;
    CHeartbeat::Gap longest, own, later;
    double clickMs = 0;
    double laterAtMs = 0; // when that gap began, after the click
    std::map<QString, int> states;
    bool finished = false;
};

Run Apply(CHeartbeat& beat, CCommissionDlg* dlg) {
    Run run;
    auto* apply = dlg->findChild<QPushButton*>(QStringLiteral("commissionApply"));
    RunUntil([&] { return apply->isEnabled(); }, 2000);
    // The heartbeat beats again before the click: the gap around it is the click's alone.
    RunFor(200);
    const qint64 from = beat.Now();
    apply->click();
    const qint64 clicked = beat.Now();
    run.clickMs = Ms(clicked - from);
    run.finished = RunUntil([&] { return dlg->Finished(); }, 60000);
    const qint64 to = beat.Now();
    run.wallS = Ms(to - from) / 1000;
    run.longest = beat.Longest(from, to);
    run.own = beat.MostOwnTime(from, to);
    run.later = beat.LongestBegunIn(clicked, to);
    run.laterAtMs = Ms(run.later.from - from);
    for (int row = 0; row < dlg->Preview()->topLevelItemCount(); ++row)
        ++run.states[dlg->Preview()->topLevelItem(row)->text(CCommissionDlg::COL_STATE)];
    return run;
}

void Print(const char* what, const Run& run, int units) {
    std::printf("%s: %d units, %s, wall %.2f s (goal <= %.0f s)\n", what, units,
                run.finished ? "every verdict in" : "NOT FINISHED", run.wallS, WALL_GOAL_S);
    for (const auto& [state, count] : run.states)
        std::printf("  %-14s %d\n", qPrintable(state), count);
    std::printf(
        "  UI thread held at most %.1f ms (own time %.1f ms: running %.1f, asleep %.1f; waiting for a "
        "core %.1f); the gap with the most own time: %.1f ms (goal <= %.0f ms)\n",
        run.longest.Ms(), run.longest.OwnMs(), Ms(run.longest.running), run.longest.AsleepMs(),
        Ms(run.longest.waiting), run.own.OwnMs(), GOAL_MS);
    std::printf("  the click itself %.1f ms; the longest gap after it %.1f ms (own time %.1f ms)\n",
                run.clickMs, run.later.Ms(), run.later.OwnMs());
    std::printf("  that gap began %.0f ms after the click\n", run.laterAtMs);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int units = 100;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--units") == 0)
            units = std::atoi(argv[i + 1]);
    if (qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER")) {
        std::fprintf(stderr, "commission_bench: run it inside scripts/e2e-netns with unit-sim --family ub3 "
                             "--count 100\n");
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);
    SetUiLanguage(UiLanguage::English);
    SetDebugOutputSink([](std::string_view) {});
    SetMessageSink([](int, const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });
    SetQuestionSink([](int, const QString&) { return true; });
    WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());

    CZRDetectorDlg w;
    w.show();
    w.OnInitDialog();
    w.SearchTimer().stop();
    QTest::mouseClick(w.control(IDC_FAMILY_UB3), Qt::LeftButton, {}, QPoint(5, 5));
    w.OnBnClickedSearch();
    if (!RunUntil([&] { return Listed(w, units); }, 10000)) {
        std::fprintf(stderr, "commission_bench: %d units listed, not %d\n", w.List()->model()->rowCount(),
                     units);
        return 1;
    }
    std::printf("load average %s\n", qPrintable(LoadAverage()));
    CHeartbeat beat;
    CCommissionDlg* dlg = OpenWithPlan(w);
    if (!dlg) {
        std::fprintf(stderr, "commission_bench: the dialog did not open\n");
        return 1;
    }
    const Run first = Apply(beat, dlg);
    Print("Apply", first, units);
    dlg->reject();
    delete dlg; // no event loop of main's own to delete it later
    RunFor(100);

    // The same plan once more: the units already have it.
    w.OnBnClickedSearch();
    RunUntil([&] { return Listed(w, units); }, 10000);
    dlg = OpenWithPlan(w);
    if (!dlg)
        return 1;
    const Run again = Apply(beat, dlg);
    Print("Same plan again", again, units);
    dlg->reject();
    delete dlg;
    const bool met = first.finished && first.wallS <= WALL_GOAL_S && first.own.OwnMs() <= GOAL_MS;
    std::printf("goals %s\n", met ? "met" : "missed");
    return first.finished ? 0 : 1;
}
