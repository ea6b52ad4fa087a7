#pragma once
// Export of listed units to a file, CSV (for spreadsheets: cells that would run as a
// formula are defused) or JSON, by the file name's ending; the field names are the ones
// README.md documents for the command-line tool too.
#include "core/unit_fields.h"

#include <QString>
#include <vector>

namespace orv {

struct ExportOutcome {
    bool written = false;
    QString error; // why not, for the user
};

// Writes the rows to `path` whole or not at all (.json: JSON; anything else: CSV).
ExportOutcome ExportUnits(const QString& path, const std::vector<UnitFields>& rows);

} // namespace orv
