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
#include <algorithm>
#include <array>
#include <iostream>
#include <string_view>

namespace {

// The commands, their help and what runs them.
struct Command {
    std::string_view name;
    orv::cli::Text help;
    int (*run)(const orv::cli::Options&);
};

constexpr std::array COMMANDS{
    Command{"list", orv::cli::Text::HelpList, orv::cli::RunList},
    Command{"show", orv::cli::Text::HelpShow, orv::cli::RunShow},
    Command{"set", orv::cli::Text::HelpSet, orv::cli::RunSet},
    Command{"passwd", orv::cli::Text::HelpPasswd, orv::cli::RunPasswd},
    Command{"plan", orv::cli::Text::HelpPlan, orv::cli::RunPlan},
    Command{"apply", orv::cli::Text::HelpApply, orv::cli::RunApply},
    Command{"diff", orv::cli::Text::HelpDiff, orv::cli::RunDiff},
    Command{"adapters", orv::cli::Text::HelpAdapters, orv::cli::RunAdapters},
    Command{"help", orv::cli::Text::HelpHelp, nullptr},
};

const Command* Find(std::string_view name) {
    const auto* it = std::ranges::find(COMMANDS, name, &Command::name);
    return it == COMMANDS.end() ? nullptr : it;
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
        const Command* command = Find(o.command);
        (o.help ? std::cout : std::cerr) << Tr(command ? command->help : Text::Usage);
        return o.help ? EXIT_OK : EXIT_USAGE;
    }
    if (o.command == "help") {
        // orvanta help [COMMAND]: as --help, to standard output.
        if (o.arguments.size() > 1) {
            std::cerr << "orvanta: " << Tr(Text::ExtraArgument, {o.arguments[1]}) << '\n';
            return EXIT_USAGE;
        }
        const Command* topic = o.arguments.empty() ? nullptr : Find(o.arguments[0]);
        if (!o.arguments.empty() && !topic) {
            std::cerr << "orvanta: " << Tr(Text::UnknownCommand, {o.arguments[0]}) << '\n';
            return EXIT_USAGE;
        }
        std::cout << Tr(topic ? topic->help : Text::Usage);
        return EXIT_OK;
    }
    // As the window does: a settings file that cannot be used (a named pipe would hang the
    // first read of it) is set aside before anything reads it, and the user is told.
    if (const SettingsProblem problem = SetAsideBrokenSettings(); problem.messageId)
        std::cerr << "orvanta: " << ProblemText(problem).toStdString() << '\n';
    // The options know only these commands.
    const Command* command = Find(o.command);
    return command && command->run ? command->run(o) : EXIT_USAGE;
}
