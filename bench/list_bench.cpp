// The UI thread's cost per stored reply, with 10 and with 500 rows already in the list.
// A reply appends one row; the cost must not grow with the rows already shown. A receiver
// hands over every reply already waiting at once: the first event of such a hand-off
// appends the rows of all of them, the others find nothing new; that is measured too,
// per reply, for hand-offs of 32 replies.
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/adapter_query.h"
#include "platform/debug_output.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTreeView>
#include <benchmark/benchmark.h>

using namespace orv;

namespace {

std::vector<std::uint8_t> Reply(std::uint32_t n) {
    std::vector<std::uint8_t> r(UB3_RECORD_SIZE, 0);
    std::copy_n("find", 4, r.begin());
    r[10] = static_cast<std::uint8_t>(n >> 8);
    r[11] = static_cast<std::uint8_t>(n);
    std::copy_n("Device name", 11, r.begin() + 64);
    return r;
}

// Replies `batch` at a time, as one hand-off brings them: all stored, then one event each.
void ReplyWithRowsShown(benchmark::State& state, std::uint32_t batch) {
    const auto shown = static_cast<std::uint32_t>(state.range(0));
    SetAdapterQueryOverride([] { return std::optional(std::vector<AdapterInfo>{}); });
    CZRDetectorDlg w;
    // The list shows the family whose replies come in.
    w.SetCheck(FamilyButton(Family::Relay), false);
    w.SetCheck(FamilyButton(Family::Ub3), true);
    CEngine& engine = w.Engine();
    std::vector<std::vector<std::uint8_t>> replies;
    for (std::uint32_t i = 0; i < TABLE_FILL_LIMIT; ++i)
        replies.push_back(Reply(i));
    // Refill every few replies so the list stays near the wanted size.
    const std::uint32_t refillAt = std::min<std::uint32_t>(shown + 10 * batch, TABLE_FILL_LIMIT);
    std::uint32_t next = refillAt;
    for (auto _ : state) {
        if (next + batch > refillAt) {
            state.PauseTiming();
            w.ClearList();
            engine.ClearTable(Family::Ub3);
            for (std::uint32_t i = 0; i < shown; ++i)
                engine.StoreReply(Family::Ub3, replies[i]);
            w.RebuildList(Family::Ub3);
            next = shown;
            state.ResumeTiming();
        }
        // What the window does for the replies of one hand-off.
        for (std::uint32_t i = 0; i < batch; ++i)
            engine.StoreReply(Family::Ub3, replies[next++]);
        for (std::uint32_t i = 0; i < batch; ++i)
            w.OnUnitStored(Family::Ub3);
    }
    state.counters["rows"] = static_cast<double>(w.List()->model()->rowCount());
    // CPU time per reply.
    state.counters["per_reply"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * batch,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReplyWithRowsShown(benchmark::State& state) {
    ReplyWithRowsShown(state, 1);
}
BENCHMARK(BM_ReplyWithRowsShown)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_HandOffOf32WithRowsShown(benchmark::State& state) {
    ReplyWithRowsShown(state, 32);
}
BENCHMARK(BM_HandOffOf32WithRowsShown)->Arg(10)->Arg(450)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    SetUiLanguage(UiLanguage::English);
    SetDebugOutputSink([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
