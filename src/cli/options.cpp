/*
 * Turns the argument list into an Options value or a single error message. ParseOptions() takes
 * the command first, then walks the rest, handing each option to TakeOptionAt(), which splits off
 * the value, asks KnownOption() whether the command accepts the option, and passes both to
 * TakeOption() to be checked and stored. The OPTIONS table decides which command takes which
 * option, while the branches in TakeOption() decide what a value may be, so a new option usually
 * needs both. Parsing stops at the first error.
 */
#include "cli/options.h"

#include "cli/cli_texts.h"
#include "core/unit_fields.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace orv::cli {

namespace {

// One bit per command, so that an option can list its commands in one mask. ANY is the sum of all
// nine bits (1 + 2 + ... + 256 = 511) and has to grow with a new command, or the options marked
// ANY would be refused there.
enum OptionUse : unsigned {
    LIST = 1,
    SHOW = 2,
    SET = 4,
    PASSWD = 8,
    PLAN = 16,
    APPLY = 32,
    DIFF = 64,
    HELP = 128,
    ADAPTERS = 256,
    ANY = 511
};

struct OptionSpec {
    std::string_view name;
    bool takesValue;
    unsigned commands;
};

// For example, --dry-run has the mask 4 + 8 + 32 = 44; `plan` is 16, and 44 & 16 is 0, so `plan
// --dry-run` is refused as unknown. The array size is written out: an entry too many fails to
// compile, and one too few leaves an empty entry at the end.
constexpr std::array<OptionSpec, 29> OPTIONS = {{
    {"--family", true, ANY},
    {"--adapter", true, ANY},
    {"--wait", true, ANY},
    {"--retries", true, ANY},
    {"--format", true, LIST | SHOW | PLAN | APPLY | DIFF | ADAPTERS},
    {"--wide", false, LIST},
    {"--columns", true, LIST},
    {"--expect", true, LIST},
    {"--dry-run", false, SET | PASSWD | APPLY},
    {"--force", false, SET | PASSWD | APPLY},
    {"--confirm-wait", true, SET | PASSWD | APPLY},
    {"--password-stdin", false, SET | PASSWD | APPLY},
    {"--skip-missing", false, APPLY},
    {"--first-ip", true, PLAN},
    {"--step", true, PLAN},
    {"--order", true, PLAN},
    {"--netmask", true, PLAN},
    {"--gateway", true, PLAN},
    {"--dhcp", true, PLAN},
    {"--relay", true, PLAN},
    {"--port", true, PLAN},
    {"--mode", true, PLAN},
    {"--relay2", true, PLAN},
    {"--name", true, PLAN},
    {"--from", true, SET},
    {"--help", false, ANY},
    {"-h", false, ANY},
    {"--version", false, ANY},
    {"-V", false, ANY},
}};

// Returns 0 for an unknown name, which ParseOptions() reports as an error. The names have to match
// the command table in main.cpp: one accepted here but absent there ends in a usage exit code with
// no message.
unsigned CommandBit(std::string_view command) {
    if (command == "list")
        return LIST;
    if (command == "show")
        return SHOW;
    if (command == "set")
        return SET;
    if (command == "passwd")
        return PASSWD;
    if (command == "plan")
        return PLAN;
    if (command == "apply")
        return APPLY;
    if (command == "diff")
        return DIFF;
    if (command == "help")
        return HELP;
    if (command == "adapters")
        return ADAPTERS;
    return 0;
}

// What --columns may name: the unit fields and the adapter that answered.
bool IsColumn(std::string_view name) {
    return name == "adapter" || std::ranges::find(UNIT_FIELD_NAMES, name) != std::end(UNIT_FIELD_NAMES);
}

std::string ColumnsText() {
    std::string out;
    for (std::string_view name : UNIT_FIELD_NAMES)
        out += std::string(name) + ' ';
    return out + "adapter";
}

// The whole text must be a number within min and max, both included. "500ms" fails because
// characters are left over, and "+5", " 5", an empty text and a value too large for int fail in
// from_chars.
std::optional<int> Number(std::string_view v, int min, int max) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < min || n > max)
        return std::nullopt;
    return n;
}

// Declared ahead because TakeOption() uses it to recognise the plan's own options: those `plan`
// takes and `list` does not. An option added for both commands therefore needs its own branch in
// TakeOption().
const OptionSpec* KnownOption(const std::string& name, const std::string& command);

// The items of a comma-separated list, empty ones included ("a,,b" has three).
std::vector<std::string> CommaItems(const std::string& value) {
    std::vector<std::string> items;
    // The `<=` lets an empty item at the end count: "a," gives "a" and "", and an empty value
    // gives one empty item. Without a further comma, `comma` becomes the size, `start` passes it
    // and the loop ends.
    for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        items.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// --family: one family, several as "ub,ub3" (each once, in the order given), or all.
bool TakeFamilies(Options& o, const std::string& value) {
    if (value == "all") {
        o.families.assign(ALL_FAMILIES.begin(), ALL_FAMILIES.end());
        return true;
    }
    // Collected apart from `o`, so a bad name leaves the families as they were. A repeated
    // --family replaces the earlier choice instead of adding to it.
    std::vector<Family> families;
    for (const std::string& name : CommaItems(value)) {
        const auto f = FamilyFromName(name);
        if (!f)
            return false;
        if (std::ranges::find(families, *f) == families.end())
            families.push_back(*f);
    }
    o.families = std::move(families);
    return true;
}

// The options that take a number; the message when the value is not one they take.
std::optional<std::string> TakeNumber(Options& o, const std::string& name, const std::string& value) {
    struct Range {
        std::string_view name;
        int min, max;
        const char* allowed;
    };
    static constexpr std::array<Range, 4> RANGES = {{
        {"--wait", 0, 600000, "milliseconds, 0 to 600000"},
        {"--confirm-wait", 0, 600000, "milliseconds, 0 to 600000"},
        {"--retries", 1, 20, "1 to 20"},
        {"--expect", 0, 1000000, "a number of units, 0 to 1000000"},
    }};
    // The search result is used unchecked, so TakeOption() may send only names listed in RANGES
    // here. The last `else` below stands for --expect; a fifth number option needs a row above and
    // a branch of its own.
    const Range& r = *std::ranges::find(RANGES, name, &Range::name);
    const auto n = Number(value, r.min, r.max);
    if (!n)
        return Tr(Text::BadOptionValue, {value, name, r.allowed});
    if (name == "--wait")
        o.waitMs = *n;
    else if (name == "--confirm-wait")
        o.confirmWaitMs = *n;
    else if (name == "--retries")
        o.retries = *n;
    else
        o.expect = *n;
    return std::nullopt;
}

// list's --columns; the message when it names a field there is not.
std::optional<std::string> TakeColumns(Options& o, const std::string& value) {
    // Order and repeats are kept as given. An empty item is checked like a name, and `o` changes
    // only once every column has passed.
    std::vector<std::string> columns = CommaItems(value);
    for (const std::string& column : columns)
        if (!IsColumn(column))
            return Tr(Text::UnknownColumn, {column, ColumnsText()});
    o.columns = std::move(columns);
    return std::nullopt;
}

// Takes one option's value into `o`; the message when the value is not one it takes.
std::optional<std::string> TakeOption(Options& o, const std::string& name, const std::string& value) {
    // Expects a name that KnownOption() has already accepted, since a name no branch knows would
    // fall through to the switches and be dropped without a message.
    const auto bad = [&](const char* allowed) {
        return std::optional<std::string>(Tr(Text::BadOptionValue, {value, name, allowed}));
    };
    if (name == "--family") {
        if (!TakeFamilies(o, value))
            return bad("relay, ub, ub2, ub3, several of them as ub,ub3, or all");
    } else if (name == "--adapter") {
        if (value.empty())
            return bad("an address, an interface name or all");
        o.adapter = value;
    } else if (name == "--wait" || name == "--confirm-wait" || name == "--retries" || name == "--expect") {
        return TakeNumber(o, name, value);
    } else if (name == "--format") {
        static constexpr std::array<std::pair<std::string_view, Format>, 3> FORMATS = {
            {{"table", Format::Table}, {"json", Format::Json}, {"csv", Format::Csv}}};
        const auto f =
            std::find_if(FORMATS.begin(), FORMATS.end(), [&](const auto& p) { return p.first == value; });
        if (f == FORMATS.end())
            return bad("table, json or csv");
        o.format = f->second;
        // Records that the format was asked for, so that an explicit choice can be told from the
        // default even when both are the same.
        o.formatGiven = true;
    } else if (name == "--columns") {
        return TakeColumns(o, value);
    } else if (name == "--from") {
        o.fromFile = value;
    } else if (KnownOption(name, "plan") && !KnownOption(name, "list")) {
        // The plan's values: the plan command judges them, as it knows the family.
        o.planValues.emplace_back(name.substr(2), value);
    } else {
        // The switches.
        o.skipMissing |= name == "--skip-missing";
        // Each `|=` can only turn a flag on. With a plain assignment, `--force --dry-run` would
        // lose the first switch while taking the second.
        o.dryRun |= name == "--dry-run";
        o.force |= name == "--force";
        o.passwordStdin |= name == "--password-stdin";
        o.help |= name == "--help" || name == "-h";
        o.version |= name == "--version" || name == "-V";
        o.wide |= name == "--wide";
    }
    return std::nullopt;
}

// The option of that name the command takes; without a command only help and version.
const OptionSpec* KnownOption(const std::string& name, const std::string& command) {
    const auto known =
        std::find_if(OPTIONS.begin(), OPTIONS.end(), [&](const OptionSpec& s) { return s.name == name; });
    // With no command the mask test lets any listed option through, and the check by name further
    // down narrows that to help and version.
    const unsigned bit = command.empty() ? ANY : CommandBit(command);
    if (known == OPTIONS.end() || !(known->commands & bit))
        return nullptr;
    if (command.empty() && known->name != "--help" && known->name != "-h" && known->name != "--version" &&
        known->name != "-V")
        return nullptr;
    return &*known;
}

// The option at args[i]: --name=value, or --name value for an option that takes one (then i
// moves on to the value). The message when it is not one the command takes.
std::optional<std::string> TakeOptionAt(Options& o, const std::vector<std::string>& args, std::size_t& i) {
    const std::string& a = args[i];
    // Only the first '=' splits, so --name=a=b has the value "a=b". Short options are not split at
    // all: "-h=1" is looked up whole and refused.
    const auto eq = a.starts_with("--") ? a.find('=') : std::string::npos;
    const bool hasValue = eq != std::string::npos;
    const std::string name = hasValue ? a.substr(0, eq) : a;
    std::string value = hasValue ? a.substr(eq + 1) : std::string();
    const OptionSpec* known = KnownOption(name, o.command);
    // A switch given a value, such as --force=1, is refused too, and the message then quotes the
    // whole argument instead of just the name.
    if (!known || (!known->takesValue && hasValue))
        return Tr(Text::UnknownOption, {known ? a : name});
    // The next argument is taken whatever it looks like, even when it starts with a dash.
    // "--adapter=" counts as having a value, an empty one, and so does not use up the next
    // argument.
    if (known->takesValue && !hasValue) {
        if (i + 1 >= args.size())
            return Tr(Text::OptionNeedsValue, {name});
        value = args[++i];
    }
    return TakeOption(o, name, value);
}

} // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options& o = out.options;
    std::size_t i = 0;
    // A command counts only as the very first argument. In `--help list` the command stays empty
    // and "list" becomes a plain argument, while `--family ub list` fails, as --family needs a
    // command before it.
    if (i < args.size() && !args[i].starts_with("-")) {
        o.command = args[i++];
        if (!CommandBit(o.command)) {
            out.error = Tr(Text::UnknownCommand, {o.command});
            return out;
        }
    }
    bool optionsEnded = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is an argument, not an option, and after "--" everything is, including a
        // second "--".
        if (optionsEnded || !a.starts_with("-") || a == "-") {
            o.arguments.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // May move `i` on by one when the option's value is the next argument, so the loop does
        // not read that value again. Options taken before an error stay in `out`, so callers have
        // to look at `error` first.
        if (auto error = TakeOptionAt(o, args, i)) {
            out.error = std::move(*error);
            return out;
        }
    }
    return out;
}

} // namespace orv::cli
