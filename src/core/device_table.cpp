#include "core/device_table.h"

#include <cstring>

namespace orv {

CDeviceTable::CDeviceTable(std::size_t recordSize, std::size_t macOffset)
    : m_recordSize(recordSize), m_macOffset(macOffset),
      m_slots(std::make_unique<std::uint8_t[]>(TABLE_SLOTS * recordSize)) {} // value-initialised: zeroed

void CDeviceTable::Clear() {
    m_count.store(0, std::memory_order_release);
    std::memset(m_slots.get(), 0, TABLE_SLOTS * m_recordSize);
}

CDeviceTable::StoreResult CDeviceTable::Store(std::span<const std::uint8_t> record) {
    const std::uint32_t count = m_count.load(std::memory_order_relaxed); // we are the only writer
    const std::uint8_t* mac = record.data() + m_macOffset;
    for (std::uint32_t i = 0; i < count; ++i)
        if (std::memcmp(Slot(i) + m_macOffset, mac, 6) == 0)
            return StoreResult::Duplicate;
    if (count >= TABLE_FILL_LIMIT)
        return StoreResult::Full;
    std::memcpy(Slot(count), record.data(), m_recordSize);
    m_count.store(count + 1, std::memory_order_release);
    return StoreResult::Stored;
}

} // namespace orv
