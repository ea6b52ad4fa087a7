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
    // Conflict: a second answer for a stored MAC that differs from the first (another
    // sender, or other contents). The first answer stays; reported once per unit.
    enum class StoreResult { Stored, Duplicate, Full, Conflict };

    explicit CDeviceTable(Family family);
    // A table of `slots` slots that holds at most slots - 1 units, as the one above holds
    // TABLE_FILL_LIMIT in TABLE_SLOTS. Only the fuzzer builds smaller ones: a full table is
    // reached in a few stores instead of 511.
    CDeviceTable(Family family, std::size_t slots);
    CDeviceTable(const CDeviceTable&) = delete;
    CDeviceTable& operator=(const CDeviceTable&) = delete;

    // Zeroes every slot and the count. Must not run while a receiver appends.
    void Clear();
    // Called by the table's only writer. `record` must be RecordSize() bytes; `sender` is
    // the IPv4 address it came from (first octet most significant), 0 when unknown.
    StoreResult Store(std::span<const std::uint8_t> record, std::uint32_t sender = 0);

    std::uint32_t Count() const { return m_count.load(std::memory_order_acquire); }
    std::size_t RecordSize() const { return m_recordSize; }
    // Whether two different answers came for record i's MAC.
    bool Conflicted(std::uint32_t i) const { return m_conflicted[i].load(std::memory_order_acquire); }
    std::span<const std::uint8_t> Record(std::uint32_t i) const { return {Slot(i), m_recordSize}; }

private:
    std::uint8_t* Slot(std::uint32_t i) const {
        return m_slots.get() + static_cast<std::size_t>(i) * m_recordSize;
    }

    // The same unit answering from another of its own addresses is still one sender.
    bool SameSender(std::uint32_t i, std::uint32_t sender) const;
    bool SameContents(std::uint32_t i, std::span<const std::uint8_t> record) const;

    Family m_family;
    std::size_t m_recordSize;
    std::size_t m_macOffset;
    std::size_t m_slotCount;
    std::unique_ptr<std::uint8_t[]> m_slots;
    std::unique_ptr<std::uint32_t[]> m_senders;
    std::unique_ptr<std::atomic<bool>[]> m_conflicted;
    std::atomic<std::uint32_t> m_count{0};
};

} // namespace orv
