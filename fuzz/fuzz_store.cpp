// A stream of replies into one family's table: at most its fill limit of units, one per
// MAC, each kept exactly as its first reply arrived, in arrival order.
//
// Input: a byte whose low two bits pick the family and whose next four the fill limit, 0..15
// (the table gets one slot more, as the program's has 512 for 511 units). Small tables keep
// a run short: every store compares against each stored MAC, and a full table is reached in
// a few stores; the unit tests fill the full-size one. Then operations; the low two bits of
// each operation byte pick:
//   0  a record taken whole from the input (zero-padded when the input runs out)
//   1  a record with one of 256 MACs (next byte) and a filler body (byte after), so
//      the same unit answers again with other contents
//   2  a burst of 1..32 records (low five bits of the next byte) with consecutive MACs from
//      a 16-bit base, enough to fill any table
//   3  Clear
#include "core/device_table.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

using namespace orv;

namespace {

constexpr std::size_t MAX_FILL_LIMIT = 15;
constexpr unsigned MAX_BURST = 32;

class CInput {
public:
    CInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return Empty() ? 0 : m_data[m_pos++]; }
    void Take(std::uint8_t* out, std::size_t n) {
        const std::size_t k = std::min(n, m_size - m_pos);
        std::memcpy(out, m_data + m_pos, k);
        std::memset(out + k, 0, n - k);
        m_pos += k;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The model's own work is kept out of the fuzzer's view (no coverage, no memcmp, whose
// comparison hook took a third of a run): it says nothing about the table's code.
#define MODEL_CODE __attribute__((no_sanitize("coverage")))

// A unit's MAC as one number.
MODEL_CODE std::uint64_t MacOf(std::span<const std::uint8_t> r, std::size_t offset) {
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < 6; ++k)
        m = (m << 8) | r[offset + k];
    return m;
}

MODEL_CODE bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size())
        return false;
    std::uint8_t diff = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        diff |= a[k] ^ b[k];
    return diff == 0;
}

// What the table should hold, kept independently of it. One model serves every run: Reset
// empties all of it and keeps only its storage, since allocations under the sanitizers
// were most of a short run's time.
class CModel {
public:
    static constexpr std::size_t NONE = ~std::size_t{0};

    MODEL_CODE void Reset(std::size_t fillLimit, std::size_t recordSize, std::size_t macOffset) {
        m_fillLimit = fillLimit;
        m_recordSize = recordSize;
        m_macOffset = macOffset;
        m_bytes.clear();
        m_macs.clear();
        m_conflicted.clear();
    }
    std::size_t FillLimit() const { return m_fillLimit; }
    std::size_t Count() const { return m_macs.size(); }
    std::span<const std::uint8_t> Record(std::size_t i) const {
        return std::span(m_bytes).subspan(i * m_recordSize, m_recordSize);
    }
    bool Conflicted(std::size_t i) const { return m_conflicted[i]; }
    std::uint64_t MacOfRecord(std::span<const std::uint8_t> r) const { return MacOf(r, m_macOffset); }
    MODEL_CODE std::size_t Find(std::uint64_t mac) const {
        for (std::size_t i = 0; i < m_macs.size(); ++i)
            if (m_macs[i] == mac)
                return i;
        return NONE;
    }
    MODEL_CODE void Add(std::span<const std::uint8_t> r) {
        m_macs.push_back(MacOfRecord(r));
        m_bytes.insert(m_bytes.end(), r.begin(), r.end());
        m_conflicted.push_back(false);
    }
    void MarkConflicted(std::size_t i) { m_conflicted[i] = true; }

private:
    std::size_t m_fillLimit = 0;
    std::size_t m_recordSize = 0;
    std::size_t m_macOffset = 0;
    std::vector<std::uint8_t> m_bytes; // the records back to back
    std::vector<std::uint64_t> m_macs;
    std::vector<bool> m_conflicted;
};

// `r` is the record in a heap block of exactly its size, so a read beyond it is caught.
void Store(CDeviceTable& table, CModel& model, std::span<const std::uint8_t> r) {
    const auto result = table.Store(r);

    if (const std::size_t i = model.Find(model.MacOfRecord(r)); i != CModel::NONE) {
        // Another answer for a known unit: the same one, or a different one made known once.
        if (model.Conflicted(i) || SameBytes(model.Record(i), r)) {
            FUZZ_CHECK(result == CDeviceTable::StoreResult::Duplicate);
        } else {
            FUZZ_CHECK(result != CDeviceTable::StoreResult::Stored &&
                       result != CDeviceTable::StoreResult::Full);
        }
        if (result == CDeviceTable::StoreResult::Conflict)
            model.MarkConflicted(i);
        FUZZ_CHECK(table.Conflicted(static_cast<std::uint32_t>(i)) == model.Conflicted(i));
    } else if (model.Count() >= model.FillLimit()) {
        FUZZ_CHECK(result == CDeviceTable::StoreResult::Full);
    } else {
        FUZZ_CHECK(result == CDeviceTable::StoreResult::Stored);
        model.Add(r);
        FUZZ_CHECK(SameBytes(table.Record(table.Count() - 1), r));
    }
    FUZZ_CHECK(table.Count() == model.Count());
    FUZZ_CHECK(table.Count() <= model.FillLimit());
}

void CheckTable(const CDeviceTable& table, const CModel& model) {
    const std::uint32_t count = table.Count();
    FUZZ_CHECK(count <= model.FillLimit());
    FUZZ_CHECK(count == model.Count());
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto rec = table.Record(i);
        FUZZ_CHECK(rec.size() == table.RecordSize());
        FUZZ_CHECK(SameBytes(rec, model.Record(i)));         // the first reply, unchanged
        FUZZ_CHECK(model.Find(model.MacOfRecord(rec)) == i); // no earlier row for this unit
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const Family family = ALL_FAMILIES[data[0] & 3];
    const std::size_t recordSize = Info(family).recordSize;
    const std::size_t macOffset = Info(family).macOffset;
    const std::size_t fillLimit = (data[0] >> 2) & MAX_FILL_LIMIT;
    // A new table every run (small, so cheap): nothing of one run can reach the next.
    CDeviceTable table(family, fillLimit + 1);
    FUZZ_CHECK(table.RecordSize() == recordSize && table.Count() == 0);
    static CModel model;
    model.Reset(fillLimit, recordSize, macOffset);

    CInput in(data + 1, size - 1);
    const auto block = std::make_unique<std::uint8_t[]>(recordSize);
    const std::span<std::uint8_t> r(block.get(), recordSize);
    while (!in.Empty()) {
        switch (in.Byte() & 3) {
        case 0:
            in.Take(r.data(), recordSize);
            Store(table, model, r);
            break;
        case 1: {
            const std::uint8_t id = in.Byte();
            std::fill(r.begin(), r.end(), in.Byte());
            std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(macOffset), 6, std::uint8_t{0});
            r[macOffset + 5] = id;
            Store(table, model, r);
            break;
        }
        case 2: {
            const unsigned n = (in.Byte() & (MAX_BURST - 1)) + 1;
            const unsigned base = in.Byte() | (in.Byte() << 8);
            for (unsigned k = 0; k < n; ++k) {
                const unsigned id = (base + k) & 0xFFFF;
                std::fill(r.begin(), r.end(), static_cast<std::uint8_t>(k));
                std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(macOffset), 6, std::uint8_t{0});
                r[macOffset + 4] = static_cast<std::uint8_t>(id >> 8);
                r[macOffset + 5] = static_cast<std::uint8_t>(id);
                Store(table, model, r);
            }
            break;
        }
        default:
            CheckTable(table, model);
            table.Clear();
            model.Reset(fillLimit, recordSize, macOffset);
            FUZZ_CHECK(table.Count() == 0);
            break;
        }
    }
    // Checked in full once per run (and before each clear): a store that disturbed an earlier
    // row shows here.
    CheckTable(table, model);
    return 0;
}
