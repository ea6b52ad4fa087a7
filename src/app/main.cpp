// Start-up: names the settings store, picks the interface language and runs the detector.
#include "gui/application.h"
#include "platform/settings.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("OrvantaDetector %s\n", ORV_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(orv::SETTINGS_ORGANISATION));
    QApplication::setApplicationName(QString::fromLatin1(orv::SETTINGS_APPLICATION));
    QApplication::setApplicationDisplayName(QStringLiteral("OrvantaDetector"));
    QApplication::setApplicationVersion(QStringLiteral(ORV_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvanta/orvanta.png")));
    QApplication::setDesktopFileName(QStringLiteral("orvantadetector"));

    // Qt's own buttons (OK, Cancel) follow the interface language.
    QTranslator qtTranslator;
    if (orv::CurrentUiLanguage() == orv::UiLanguage::Korean &&
        qtTranslator.load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    return orv::RunDetector();
}
