/*
 * Turns raw device records into the texts of the list's rows and orders two records by a column.
 * Both jobs look up the family's column sources in its profile, where each source gives a kind, an
 * offset and a size, so one switch on the kind serves every family. Display decodes the bytes to
 * text, while comparison works on the bytes themselves and leaves text columns to the caller.
 * Nothing is kept between calls.
 */
#include "core/list_cells.h"

#include "core/family_profile.h"
#include "core/formats.h"
#include "core/ub_records.h"

#include <algorithm>
#include <compare>

namespace orv {

// The station columns repeat the titles of the unit's own.
const std::array<ListColumn, LIST_COLUMNS> LIST_COLUMN_SPEC = {{
    {"N0", 50, nullptr},
    {"Name", 100, nullptr},
    {"Mac", 120, nullptr},
    {"IP", 110, nullptr},
    {"Netmask", 110, nullptr},
    {"Gateway", 110, nullptr},
    {"DHCP", 50, nullptr},
    {"Mac", 120, "STA Mac"},
    {"IP", 110, "STA IP"},
    {"Netmask", 110, "STA Netmask"},
    {"Gateway", 110, "STA Gateway"},
    {"DHCP", 50, "STA DHCP"},
}};

namespace {

std::string CellText(const CellSource& c, std::span<const std::uint8_t> r, std::uint32_t index,
                     const CTextCodec& codec) {
    // A record too short for the cell's field shows it empty rather than read past its end.
    if (c.kind != CellKind::Empty && c.kind != CellKind::RowNumber &&
        (c.offset > r.size() || c.size > r.size() - c.offset))
        return {};
    // Empty and RowNumber skip the length check above, so their offset and size must still lie
    // within the record; 0 and 0 fit even an empty one.
    const auto field = r.subspan(c.offset, c.size);
    switch (c.kind) {
    case CellKind::Empty:
        break;
    case CellKind::RowNumber:
        return std::to_string(index + 1);
    case CellKind::TextEmptyRule:
        // A device reports an erased text as FF FF; the list shows it empty, as the panel does.
        if (ub::ReadsAsEmpty(field))
            return {};
        return codec.Decode(field);
    case CellKind::Text:
        return codec.Decode(field);
    case CellKind::Mac:
        return MacText(field, false);
    case CellKind::Ipv4:
        return Ipv4Text(field);
    case CellKind::SignedByte:
        // The byte is read as two's complement: 0xFF shows as -1, not 255.
        return std::to_string(static_cast<std::int8_t>(field[0]));
    case CellKind::UnsignedByte:
        return std::to_string(field[0]);
    }
    return {};
}

} // namespace

std::optional<int> CompareCells(Family family, int column, std::span<const std::uint8_t> a,
                                std::uint32_t indexA, std::span<const std::uint8_t> b, std::uint32_t indexB) {
    const ListColumnSources& columns = Profile(family).columns;
    // An unknown column makes every pair tie instead of failing.
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size())
        return 0;
    const CellSource& c = columns[static_cast<std::size_t>(column)];
    auto field = [&c](std::span<const std::uint8_t> r) {
        // Testing the offset first keeps the unsigned subtraction from wrapping. With 10 bytes,
        // offset 8 and size 4, only 2 remain, so the field comes back empty.
        return c.offset <= r.size() && c.size <= r.size() - c.offset ? r.subspan(c.offset, c.size)
                                                                     : std::span<const std::uint8_t>{};
    };
    auto sign = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (c.kind) {
    case CellKind::Empty:
        return 0;
    case CellKind::RowNumber:
        return sign(indexA, indexB);
    case CellKind::Text:
    case CellKind::TextEmptyRule:
        return std::nullopt;
    case CellKind::Mac:
    case CellKind::Ipv4:
    case CellKind::UnsignedByte: {
        // Most significant byte first: byte order is value order.
        const auto fa = field(a), fb = field(b);
        const auto order = std::lexicographical_compare_three_way(fa.begin(), fa.end(), fb.begin(), fb.end());
        return std::is_lt(order) ? -1 : std::is_gt(order) ? 1 : 0;
    }
    case CellKind::SignedByte: {
        const auto fa = field(a), fb = field(b);
        // A record too short for the flag counts as 0 and ties with a real 0; 0xFF is -1 and sorts
        // before both.
        return sign(fa.empty() ? 0 : static_cast<std::int8_t>(fa[0]),
                    fb.empty() ? 0 : static_cast<std::int8_t>(fb[0]));
    }
    }
    return 0;
}

RowCells ListRowCells(Family family, std::span<const std::uint8_t> r, std::uint32_t index,
                      const CTextCodec& codec) {
    // The loop writes c[i] without a bounds check, so the two column counts must change together.
    static_assert(LIST_COLUMN_COUNT == LIST_COLUMNS);
    const ListColumnSources& columns = Profile(family).columns;
    RowCells c;
    for (std::size_t i = 0; i < columns.size(); ++i)
        c[i] = CellText(columns[i], r, index, codec);
    return c;
}

} // namespace orv
