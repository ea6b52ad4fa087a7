#pragma once
// The four unit families, always visited in this order, and what differs between them.
#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

enum class Family : int { Relay = 0, Ub = 1, Ub2 = 2, Ub3 = 3 };

inline constexpr std::array<Family, 4> ALL_FAMILIES = {Family::Relay, Family::Ub, Family::Ub2, Family::Ub3};

inline constexpr std::uint16_t SEARCH_PORT_RELAY = 2057;
inline constexpr std::uint16_t SEARCH_PORT_UB = 4714;
inline constexpr std::uint16_t SEARCH_PORT_UB2 = 4724;
inline constexpr std::uint16_t SEARCH_PORT_UB3 = 4734;

inline constexpr std::size_t RELAY_INFO_SIZE = 37;
inline constexpr std::size_t RELAY_ACK_SIZE = 21;
inline constexpr std::size_t RELAY_SHORT_SIZE = 3;
inline constexpr std::size_t UB_RECORD_SIZE = 128;
inline constexpr std::size_t UB2_RECORD_SIZE = 188;
inline constexpr std::size_t UB3_RECORD_SIZE = 334;

inline constexpr std::size_t TABLE_SLOTS = 512;
inline constexpr std::size_t TABLE_FILL_LIMIT = 511;

// Window messages the receivers raise; kept as numbers so debug output and tests can name them.
inline constexpr int WM_DETECT_RELAY = 1357;
inline constexpr int WM_DETECT_UB = 1358;
inline constexpr int WM_DETECT_UB2 = 1359;
inline constexpr int WM_DETECT_UB3 = 1360;

struct FamilyInfo {
    Family family;
    std::uint16_t port;     // local and remote UDP port
    std::size_t recordSize; // receive buffer size; also the size of every UB-family datagram
    std::size_t macOffset;  // where the unit's MAC sits in a stored reply
    std::size_t ipOffset;   // and its IPv4 address
    int message;            // WM_DETECT_*
    const char* receiverName;
};

inline constexpr std::array<FamilyInfo, 4> FAMILY_INFO = {{
    {Family::Relay, SEARCH_PORT_RELAY, RELAY_INFO_SIZE, 2, 8, WM_DETECT_RELAY, "DetectorRecvThread"},
    {Family::Ub, SEARCH_PORT_UB, UB_RECORD_SIZE, 6, 12, WM_DETECT_UB, "DetectorRecvThreadUB"},
    {Family::Ub2, SEARCH_PORT_UB2, UB2_RECORD_SIZE, 6, 12, WM_DETECT_UB2, "DetectorRecvThreadUB2"},
    {Family::Ub3, SEARCH_PORT_UB3, UB3_RECORD_SIZE, 6, 12, WM_DETECT_UB3, "DetectorRecvThreadUB3"},
}};

// A family as the window's family buttons name it, in English and in Korean.
struct ProductName {
    const char* english;
    const char* korean;
};
inline constexpr std::array<ProductName, 4> PRODUCT_NAMES = {{
    {"Orvanta RL Server", "Orvanta RL™ 서버"},
    {"Orvanta PX RL", "Orvanta PX™"},
    {"Orvanta PX SMS", "Orvanta PX™ SMS"},
    {"Orvanta PX™ 2", "Orvanta PX™ 2"},
}};

constexpr const FamilyInfo& Info(Family f) {
    return FAMILY_INFO[static_cast<std::size_t>(f)];
}
constexpr std::size_t Index(Family f) {
    return static_cast<std::size_t>(f);
}

} // namespace orv
