#include "gui/list_export.h"

#include <QSaveFile>

namespace orv {

ExportOutcome ExportUnits(const QString& path, const std::vector<UnitFields>& rows) {
    const bool json = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
    const std::string text = json ? WriteJson(rows) : WriteCsv(rows, CsvOptions{.spreadsheetSafe = true});
    // Written beside the target and renamed over it: an old export is never left half
    // overwritten.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        return {false, file.errorString()};
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

} // namespace orv
