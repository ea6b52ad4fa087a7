/*
 * Turns listed units into CSV or JSON text and replaces the target file with it in one step; a
 * separate helper asks the user for the path. The ending of the path that AskExportPath returns is
 * what ExportUnits reads to choose the format, and WriteWholeFile does the writing for both
 * formats.
 */
#include "gui/parts/list_export.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace orv {

ExportOutcome ExportUnits(const QString& path, const std::vector<UnitFields>& rows) {
    const bool json = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
    const std::string text = json ? WriteJson(rows) : WriteCsv(rows, CsvOptions{.spreadsheetSafe = true});
    return WriteWholeFile(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

ExportOutcome WriteWholeFile(const QString& path, const QByteArray& text) {
    QSaveFile file(path);
    // The new text takes the name `path` only when commit() succeeds. After a failed open, a short
    // write or a failed commit, an old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

QString AskExportPath(QWidget* parent, const QString& title, const QString& stem, const QString& csvFilter,
                      const QString& otherFilter, const QString& otherSuffix) {
    QString chosen = csvFilter;
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("%1-%2.csv")
                          .arg(stem, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    QString path = QFileDialog::getSaveFileName(parent, title, suggested,
                                                csvFilter + QStringLiteral(";;") + otherFilter, &chosen);
    // The dialog sets `chosen` to the selected filter. With CSV selected "units" becomes
    // "units.csv", while "units.v2" already has a suffix and is kept.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += chosen == otherFilter ? otherSuffix : QStringLiteral(".csv");
    return path;
}

} // namespace orv
