#pragma once
// The command line of `orvanta`: the command, its arguments and options.
#include "core/families.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::cli {

// Exit statuses, as documented in the help text.
enum ExitCode : int {
    EXIT_OK = 0,
    EXIT_USAGE = 1,
    EXIT_NOT_FOUND = 2,
    EXIT_REFUSED = 3,
    EXIT_NOT_CONFIRMED = 4,
    EXIT_NETWORK = 5,
    EXIT_DIFFERENT = 6, // diff: the inventories differ
};

enum class Format { Table, Json, Csv };

struct Options {
    std::string
        command; // list, show, set, passwd, plan, apply, diff, help; empty for --help / --version alone
    std::vector<std::string> arguments;
    std::vector<Family> families{ALL_FAMILIES.begin(), ALL_FAMILIES.end()};
    std::string adapter; // empty: the window's, else all
    int waitMs = 1500;
    int retries = 3;
    int confirmWaitMs = 5000;
    Format format = Format::Table;
    bool dryRun = false;
    bool force = false;
    bool passwordStdin = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> fromFile;
    // plan: the values given (option name without dashes, value), checked by the command.
    std::vector<std::pair<std::string, std::string>> planValues;
    // apply: rows whose MAC does not answer are skipped, not a reason to send nothing.
    bool skipMissing = false;
    // --format given: plan writes CSV unless told otherwise.
    bool formatGiven = false;
    // list: every field in the table (--wide), or these columns in this order (--columns).
    bool wide = false;
    std::vector<std::string> columns;
    // list: fewer units answering than this is a failure (exit 2).
    std::optional<int> expect;
};

struct ParsedOptions {
    Options options;
    std::string error; // a usage error, as printed
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);

} // namespace orv::cli
