/*
 * Keeps one record per MAC in a flat zeroed array, with the sender address and a conflict flag
 * held beside it under the same index. Store looks for the MAC among the counted slots: a hit is
 * judged by SameSender and SameContents, a miss is appended. The count is raised last, so a reader
 * that sees a new index finds its record and sender already written.
 */
#include "core/device_table.h"

#include "core/family_profile.h"
#include "core/formats.h"
#include "core/ub_records.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orv {

static_assert(TABLE_FILL_LIMIT == TABLE_SLOTS - 1);

CDeviceTable::CDeviceTable(Family family) : CDeviceTable(family, TABLE_SLOTS) {}

// At least one slot keeps m_slotCount - 1 in Store from wrapping round; a one-slot table is full
// from the start. The arrays are sized from m_slotCount and m_recordSize, so those must stay
// declared before them.
CDeviceTable::CDeviceTable(Family family, std::size_t slots)
    : m_family(family), m_recordSize(Info(family).recordSize), m_macOffset(Info(family).macOffset),
      m_slotCount(std::max<std::size_t>(slots, 1)),
      m_slots(std::make_unique<std::uint8_t[]>(m_slotCount * m_recordSize)), // value-initialised: zeroed
      m_senders(std::make_unique<std::uint32_t[]>(m_slotCount)),
      m_conflicted(std::make_unique<std::atomic<bool>[]>(m_slotCount)) {}

void CDeviceTable::Clear() {
    m_count.store(0, std::memory_order_release);
    std::memset(m_slots.get(), 0, m_slotCount * m_recordSize);
    std::fill_n(m_senders.get(), m_slotCount, 0u);
    for (std::size_t i = 0; i < m_slotCount; ++i)
        m_conflicted[i].store(false, std::memory_order_relaxed);
}

bool CDeviceTable::SameSender(std::uint32_t i, std::uint32_t sender) const {
    // An unknown address (0) on either side cannot prove a difference, so it counts as the same.
    if (sender == 0 || m_senders[i] == 0 || sender == m_senders[i])
        return true;
    const std::uint8_t* r = Slot(i);
    if (sender == Ipv4Value({r + Info(m_family).ipOffset, 4}))
        return true;
    // A unit with Wi-Fi may also answer from its station address.
    return Profile(m_family).hasWifi && sender == Ipv4Value({r + ub::STA_IP, 4});
}

bool CDeviceTable::SameContents(std::uint32_t i, std::span<const std::uint8_t> record) const {
    // The panel empties an erased text field in the stored copy; that is no difference.
    std::array<std::uint8_t, UB3_RECORD_SIZE> stored{}, incoming{};
    // Both buffers have the largest record size, so a 128-byte record leaves equal zero tails and
    // the whole arrays can be compared.
    std::copy_n(Slot(i), m_recordSize, stored.begin());
    std::copy_n(record.begin(), m_recordSize, incoming.begin());
    ub::ApplyEmptyRule(m_family, {stored.data(), m_recordSize});
    ub::ApplyEmptyRule(m_family, {incoming.data(), m_recordSize});
    return stored == incoming;
}

CDeviceTable::StoreResult CDeviceTable::Store(std::span<const std::uint8_t> record, std::uint32_t sender) {
    const std::uint32_t count = m_count.load(std::memory_order_relaxed); // we are the only writer
    const std::uint8_t* mac = record.data() + m_macOffset;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (std::memcmp(Slot(i) + m_macOffset, mac, 6) != 0)
            continue;
        // The first answer stays; a different second one is made known once.
        if (m_conflicted[i].load(std::memory_order_relaxed) ||
            (SameSender(i, sender) && SameContents(i, record)))
            return StoreResult::Duplicate;
        m_conflicted[i].store(true, std::memory_order_release);
        return StoreResult::Conflict;
    }
    // Tested after the scan, so a known MAC still gives Duplicate or Conflict in a full table.
    // With 512 slots the 511th unit is stored at count 510 and the next is refused.
    if (count >= m_slotCount - 1) // TABLE_FILL_LIMIT in a full-size table
        return StoreResult::Full;
    std::memcpy(Slot(count), record.data(), m_recordSize);
    m_senders[count] = sender;
    m_count.store(count + 1, std::memory_order_release);
    return StoreResult::Stored;
}

} // namespace orv
