#pragma once
// Export of listed units to a file, CSV (for spreadsheets: cells that would run as a
// formula are defused) or JSON, by the file name's ending; the field names are the ones
// README.md documents for the command-line tool too. Also what every export of the window
// shares: asking where, and writing the file whole.
#include "core/unit_fields.h"

#include <QByteArray>
#include <QString>
#include <vector>

class QWidget;

namespace orv {

struct ExportOutcome {
    bool written = false;
    QString error; // why not, for the user
};

// Writes the rows to `path` whole or not at all (.json: JSON; anything else: CSV).
ExportOutcome ExportUnits(const QString& path, const std::vector<UnitFields>& rows);

// Writes `text` beside `path` and renames it over it: an old file is never left half
// overwritten.
ExportOutcome WriteWholeFile(const QString& path, const QByteArray& text);

// Asks where to export: a save dialog in the Documents folder that suggests
// "<stem>-<date>-<time>.csv" and offers CSV (`csvFilter`) or another type (`otherFilter`,
// ending `otherSuffix`). A name typed without an ending gets the chosen type's. Empty when
// the user cancels.
QString AskExportPath(QWidget* parent, const QString& title, const QString& stem, const QString& csvFilter,
                      const QString& otherFilter, const QString& otherSuffix);

} // namespace orv
