#include "core/family_profile.h"

#include <algorithm>

namespace orv {

namespace {

// The profiles must agree with the family table and the record layouts they stand beside.
constexpr bool ProfilesInFamilyOrder() {
    for (std::size_t i = 0; i < FAMILY_PROFILES.size(); ++i)
        if (FAMILY_PROFILES[i].info.family != ALL_FAMILIES[i])
            return false;
    return true;
}
static_assert(ProfilesInFamilyOrder());

static_assert(std::ranges::all_of(FAMILY_PROFILES, [](const FamilyProfile& p) {
    return !p.isDevice || (p.search.size == p.info.recordSize && p.quit.size == p.info.recordSize);
}));

static_assert(std::ranges::all_of(FAMILY_PROFILES, [](const FamilyProfile& p) {
    return p.layout.mac == p.info.macOffset && p.layout.ip == p.info.ipOffset;
}));

} // namespace

Bytes BuildWordDatagram(const WordDatagram& d) {
    Bytes b(d.size, 0);
    std::copy_n(d.word.begin(), std::min(d.wordSize, d.size), b.begin());
    return b;
}

} // namespace orv
