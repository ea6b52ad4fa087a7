// Costs on the receive path and per list row, in the Qt-free core.
#include "core/datagrams.h"
#include "core/device_table.h"
#include "core/list_cells.h"
#include "core/text_codec.h"

#include <benchmark/benchmark.h>

using namespace orv;

namespace {

// Zero-filled except for the family's leading bytes and the last two MAC bytes, which carry n, so
// two replies differ only by n.
std::vector<std::uint8_t> Reply(Family f, std::uint32_t n) {
    std::vector<std::uint8_t> r(Info(f).recordSize, 0);
    if (f == Family::Relay) {
        r[0] = RELAY_STX;
        r[1] = RELAY_CMD_GET;
    } else {
        std::copy_n("find", 4, r.begin());
    }
    const std::size_t mac = Info(f).macOffset;
    // High byte first: n = 500 gives 1 and 244. Above 65535 the MACs would repeat.
    r[mac + 4] = static_cast<std::uint8_t>(n >> 8);
    r[mac + 5] = static_cast<std::uint8_t>(n);
    return r;
}

void BM_Classify(benchmark::State& state) {
    const auto f = static_cast<Family>(state.range(0));
    const auto r = Reply(f, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassifyDatagram(f, r, r.size(), false));
}
// The arguments 0 to 3 are cast unchecked to Family, so they must stay in step with its values.
BENCHMARK(BM_Classify)->DenseRange(0, 3);

// Storing the n-th reply: the duplicate test walks the n records already stored.
void BM_StoreNth(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    CDeviceTable table(Family::Ub3);
    std::vector<std::vector<std::uint8_t>> replies;
    // One more than n: the last, replies[n], is the timed one, and its MAC matches no stored
    // record.
    for (std::uint32_t i = 0; i <= n; ++i)
        replies.push_back(Reply(Family::Ub3, i));
    for (auto _ : state) {
        // Refilled untimed on each pass; without the Clear, replies[n] would already be in the
        // table from the second pass on.
        state.PauseTiming();
        table.Clear();
        for (std::uint32_t i = 0; i < n; ++i)
            table.Store(replies[i]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(table.Store(replies[n]));
    }
}
BENCHMARK(BM_StoreNth)->Arg(10)->Arg(500);

void BM_RowCells(benchmark::State& state) {
    const auto f = static_cast<Family>(state.range(0));
    // Built once before the loop, so its set-up stays out of the timing.
    const CTextCodec codec("CP949");
    auto r = Reply(f, 7);
    std::copy_n("Plant-A", 7, r.begin() + (f == Family::Relay ? 20 : 64));
    for (auto _ : state)
        benchmark::DoNotOptimize(ListRowCells(f, r, 7, codec));
}
BENCHMARK(BM_RowCells)->DenseRange(0, 3);

} // namespace

BENCHMARK_MAIN();
