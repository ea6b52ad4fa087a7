// Start-up: names the settings store, picks the interface language and runs the detector.
#include "gui/application.h"
#include "gui/base/message_box.h"
#include "platform/save_log_file.h"
#include "platform/settings.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

// What `OrvantaDetector --help` prints, in the interface language.
const char* HelpText() {
    if (orv::CurrentUiLanguage() == orv::UiLanguage::Korean)
        return "사용법: OrvantaDetector [--help | --version] [Qt 옵션, 예: -platform offscreen]\n"
               "로컬 네트워크의 Orvanta 장비를 찾고, 설정을 보고, 바꾸는 창 프로그램입니다.\n"
               "\n"
               "  -h, --help       이 설명을 출력하고 끝냄\n"
               "  -V, --version    버전을 출력하고 끝냄\n"
               "\n"
               "명령줄 도구: orvanta(1). 장비 없이 연습: orvanta-practice(1).\n";
    return "Usage: OrvantaDetector [--help | --version] [Qt options, e.g. -platform offscreen]\n"
           "The window program that finds, inspects and configures Orvanta units on the local\n"
           "network segment.\n"
           "\n"
           "  -h, --help       print this text and exit\n"
           "  -V, --version    print the version and exit\n"
           "\n"
           "From a shell or a script: orvanta(1). Practice without hardware: orvanta-practice(1).\n";
}

} // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::printf("OrvantaDetector %s\n", ORV_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HelpText(), stdout);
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

    // A settings file that cannot be used is set aside before anything reads it, and so is a
    // save log that is not a file; the user is told over the window once it shows (and on
    // stderr, for a start from a terminal).
    for (const orv::SettingsProblem& problem :
         {orv::SetAsideBrokenSettings(), orv::SetAsideBrokenSaveLog()}) {
        if (!problem.messageId)
            continue;
        std::fprintf(stderr, "OrvantaDetector: %s\n", orv::ProblemText(problem).toLocal8Bit().constData());
        QTimer::singleShot(0, &app, [problem] {
            orv::ShowMessage(problem.messageId, QApplication::activeWindow(), problem.args);
        });
    }

    return orv::RunDetector();
}
