#pragma once
// A family's table of units: the replies exactly as they arrived, one per MAC, in
// arrival order, at most TABLE_FILL_LIMIT of them. One receiver appends while the UI
// thread reads: a record is copied completely before the count that covers it is
// published (release), and readers load the count with acquire.
#include "core/families.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace orv {

class CDeviceTable {
public:
    enum class StoreResult { Stored, Duplicate, Full };

    CDeviceTable(std::size_t recordSize, std::size_t macOffset);
    explicit CDeviceTable(Family family) : CDeviceTable(Info(family).recordSize, Info(family).macOffset) {}
    CDeviceTable(const CDeviceTable&) = delete;
    CDeviceTable& operator=(const CDeviceTable&) = delete;

    // Zeroes every slot and the count. Must not run while a receiver appends.
    void Clear();
    // Called by the table's only writer. `record` must be RecordSize() bytes.
    StoreResult Store(std::span<const std::uint8_t> record);

    std::uint32_t Count() const { return m_count.load(std::memory_order_acquire); }
    std::size_t RecordSize() const { return m_recordSize; }
    std::span<const std::uint8_t> Record(std::uint32_t i) const { return {Slot(i), m_recordSize}; }
    // For the one rewrite the detail panel makes in a shown record.
    std::span<std::uint8_t> MutableRecord(std::uint32_t i) { return {Slot(i), m_recordSize}; }

private:
    std::uint8_t* Slot(std::uint32_t i) const {
        return m_slots.get() + static_cast<std::size_t>(i) * m_recordSize;
    }

    std::size_t m_recordSize;
    std::size_t m_macOffset;
    std::unique_ptr<std::uint8_t[]> m_slots;
    std::atomic<std::uint32_t> m_count{0};
};

} // namespace orv
