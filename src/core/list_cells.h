#pragma once
// The twelve cell texts of one row of the device list.
#include "core/families.h"
#include "core/text_codec.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace orv {

inline constexpr int LIST_COLUMNS = 12;
using RowCells = std::array<std::string, LIST_COLUMNS>;

struct ListColumn {
    const char* title;
    int width;               // pixels
    const char* spokenTitle; // what a screen reader calls the column when the title repeats one
};
extern const std::array<ListColumn, LIST_COLUMNS> LIST_COLUMN_SPEC;

// `index` is the record's position in its table; the first row shows 1.
RowCells ListRowCells(Family family, std::span<const std::uint8_t> record, std::uint32_t index,
                      const CTextCodec& codec);

// Orders two records of the family by a list column: row numbers by arrival, addresses
// and MACs by value, flags numerically. Text columns (names) have no order here: nullopt,
// and the caller compares the texts as the user reads them.
std::optional<int> CompareCells(Family family, int column, std::span<const std::uint8_t> a,
                                std::uint32_t indexA, std::span<const std::uint8_t> b, std::uint32_t indexB);

} // namespace orv
