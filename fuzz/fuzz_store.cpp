// A stream of replies into one family's table: at most TABLE_FILL_LIMIT units, one per
// MAC, each kept exactly as its first reply arrived, in arrival order.
//
// Input: family, then operations; the low two bits of each operation byte pick:
//   0  a record taken whole from the input (zero-padded when the input runs out)
//   1  a record with one of 256 MACs (next byte) and a filler body (byte after), so
//      the same unit answers again with other contents
//   2  a burst of 1..256 records (next byte) with consecutive MACs from a 16-bit base,
//      enough to fill the table
//   3  Clear
#include "core/device_table.h"
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace orv;

namespace {

using Mac = std::array<std::uint8_t, 6>;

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

// What the table should hold, kept independently of it.
struct Model {
    std::vector<std::vector<std::uint8_t>> records;
    std::map<Mac, std::size_t> byMac;
    std::vector<bool> conflicted;
};

Mac MacOf(const std::vector<std::uint8_t>& r, std::size_t offset) {
    Mac m;
    std::copy_n(r.begin() + static_cast<std::ptrdiff_t>(offset), 6, m.begin());
    return m;
}

void Store(CDeviceTable& table, Model& model, std::size_t macOffset, const std::vector<std::uint8_t>& r) {
    // The table gets its own exact-size copy, so a read beyond the record is caught.
    const auto exact = std::make_unique<std::uint8_t[]>(r.size());
    std::copy(r.begin(), r.end(), exact.get());
    const auto result = table.Store({exact.get(), r.size()});

    const Mac mac = MacOf(r, macOffset);
    if (const auto known = model.byMac.find(mac); known != model.byMac.end()) {
        // Another answer for a known unit: the same one, or a different one made known once.
        const std::size_t i = known->second;
        const bool same = model.records[i] == r;
        if (same || model.conflicted[i]) {
            FUZZ_CHECK(result == CDeviceTable::StoreResult::Duplicate);
        } else {
            FUZZ_CHECK(result != CDeviceTable::StoreResult::Stored &&
                       result != CDeviceTable::StoreResult::Full);
        }
        if (result == CDeviceTable::StoreResult::Conflict)
            model.conflicted[i] = true;
        FUZZ_CHECK(table.Conflicted(static_cast<std::uint32_t>(i)) == model.conflicted[i]);
    } else if (model.records.size() >= TABLE_FILL_LIMIT) {
        FUZZ_CHECK(result == CDeviceTable::StoreResult::Full);
    } else {
        FUZZ_CHECK(result == CDeviceTable::StoreResult::Stored);
        model.byMac.emplace(mac, model.records.size());
        model.records.push_back(r);
        model.conflicted.push_back(false);
        const auto last = table.Record(table.Count() - 1);
        FUZZ_CHECK(std::equal(last.begin(), last.end(), r.begin(), r.end()));
    }
    FUZZ_CHECK(table.Count() == model.records.size());
    FUZZ_CHECK(table.Count() <= TABLE_FILL_LIMIT);
}

void CheckTable(const CDeviceTable& table, const Model& model, std::size_t macOffset) {
    const std::uint32_t count = table.Count();
    FUZZ_CHECK(count <= TABLE_FILL_LIMIT);
    FUZZ_CHECK(count == model.records.size());
    std::map<Mac, std::uint32_t> seen;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto rec = table.Record(i);
        FUZZ_CHECK(rec.size() == table.RecordSize());
        const std::vector<std::uint8_t> got(rec.begin(), rec.end());
        FUZZ_CHECK(seen.emplace(MacOf(got, macOffset), i).second); // no two rows for one unit
        FUZZ_CHECK(got == model.records[i]);                       // the first reply, unchanged
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const Family family = ALL_FAMILIES[data[0] & 3];
    const std::size_t recordSize = Info(family).recordSize;
    const std::size_t macOffset = Info(family).macOffset;
    CDeviceTable table(family);
    FUZZ_CHECK(table.RecordSize() == recordSize && table.Count() == 0);
    Model model;

    CInput in(data + 1, size - 1);
    std::vector<std::uint8_t> r(recordSize);
    while (!in.Empty()) {
        switch (in.Byte() & 3) {
        case 0:
            in.Take(r.data(), recordSize);
            Store(table, model, macOffset, r);
            break;
        case 1: {
            const std::uint8_t id = in.Byte();
            std::fill(r.begin(), r.end(), in.Byte());
            std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(macOffset), 6, std::uint8_t{0});
            r[macOffset + 5] = id;
            Store(table, model, macOffset, r);
            break;
        }
        case 2: {
            const int n = in.Byte() + 1;
            const unsigned base = in.Byte() | (in.Byte() << 8);
            for (int k = 0; k < n; ++k) {
                const unsigned id = (base + static_cast<unsigned>(k)) & 0xFFFF;
                std::fill(r.begin(), r.end(), static_cast<std::uint8_t>(k));
                std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(macOffset), 6, std::uint8_t{0});
                r[macOffset + 4] = static_cast<std::uint8_t>(id >> 8);
                r[macOffset + 5] = static_cast<std::uint8_t>(id);
                Store(table, model, macOffset, r);
            }
            break;
        }
        default:
            CheckTable(table, model, macOffset);
            table.Clear();
            model = Model{};
            FUZZ_CHECK(table.Count() == 0);
            break;
        }
    }
    // Checked in full once per run (and before each clear): a store that disturbed an earlier
    // row shows here.
    CheckTable(table, model, macOffset);
    return 0;
}
