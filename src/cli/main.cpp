// orvanta: the command-line face of OrvantaDetector. Lists, shows and configures units
// over the same engine and checks as the window program, with no GUI library loaded, so
// it runs over SSH on a machine without a display.
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/commission.h"
#include "cli/options.h"
#include "cli/site_diff.h"
#include "platform/debug_output.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <iostream>

namespace {

orv::cli::Text HelpOf(const std::string& command) {
    using orv::cli::Text;
    return command == "list"     ? Text::HelpList
           : command == "show"   ? Text::HelpShow
           : command == "set"    ? Text::HelpSet
           : command == "passwd" ? Text::HelpPasswd
           : command == "plan"   ? Text::HelpPlan
           : command == "apply"  ? Text::HelpApply
           : command == "diff"   ? Text::HelpDiff
                                 : Text::Usage;
}

int RunCommand(const orv::cli::Options& o) {
    using namespace orv::cli;
    return RunCommand(o);
}

} // namespace

int main(int argc, char** argv) {
    using namespace orv;
    using namespace orv::cli;
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(SETTINGS_ORGANISATION));
    QCoreApplication::setApplicationName(QString::fromLatin1(SETTINGS_APPLICATION));

    // Standard error carries this tool's messages; the engine's per-datagram lines only
    // when asked for.
    if (qEnvironmentVariableIsEmpty("ORVANTA_DEBUG"))
        SetDebugOutputSink([](std::string_view) {});

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "orvanta: " << parsed.error << '\n';
        return EXIT_USAGE;
    }
    const Options& o = parsed.options;
    if (o.version) {
        std::cout << "orvanta " << ORV_VERSION << '\n';
        return EXIT_OK;
    }
    if (o.command.empty() || o.help) {
        // Help asked for goes to standard output; help instead of a command is a usage error.
        (o.help ? std::cout : std::cerr) << Tr(HelpOf(o.command));
        return o.help ? EXIT_OK : EXIT_USAGE;
    }
    // As the window does: a settings file that cannot be used (a named pipe would hang the
    // first read of it) is set aside before anything reads it, and the user is told.
    if (const SettingsProblem problem = SetAsideBrokenSettings(); problem.messageId)
        std::cerr << "orvanta: " << ProblemText(problem).toStdString() << '\n';
    if (o.command == "list")
        return RunList(o);
    if (o.command == "show")
        return RunShow(o);
    if (o.command == "set")
        return RunSet(o);
    if (o.command == "plan")
        return RunPlan(o);
    if (o.command == "apply")
        return RunApply(o);
    if (o.command == "diff")
        return RunDiff(o);
    return RunPasswd(o);
}
