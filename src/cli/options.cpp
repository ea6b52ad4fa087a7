#include "cli/options.h"

#include "cli/cli_texts.h"
#include "core/unit_fields.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace orv::cli {

namespace {

enum OptionUse : unsigned { LIST = 1, SHOW = 2, SET = 4, PASSWD = 8, ANY = 15 };

struct OptionSpec {
    std::string_view name;
    bool takesValue;
    unsigned commands;
};

constexpr std::array<OptionSpec, 13> OPTIONS = {{
    {"--family", true, ANY},
    {"--adapter", true, ANY},
    {"--wait", true, ANY},
    {"--retries", true, ANY},
    {"--format", true, LIST | SHOW},
    {"--dry-run", false, SET | PASSWD},
    {"--force", false, SET | PASSWD},
    {"--confirm-wait", true, SET | PASSWD},
    {"--password-stdin", false, SET | PASSWD},
    {"--from", true, SET},
    {"--help", false, ANY},
    {"-h", false, ANY},
    {"--version", false, ANY},
}};

unsigned CommandBit(std::string_view command) {
    if (command == "list")
        return LIST;
    if (command == "show")
        return SHOW;
    if (command == "set")
        return SET;
    if (command == "passwd")
        return PASSWD;
    return 0;
}

std::optional<int> Number(std::string_view v, int min, int max) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < min || n > max)
        return std::nullopt;
    return n;
}

} // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options& o = out.options;
    std::size_t i = 0;
    if (i < args.size() && !args[i].starts_with("-")) {
        o.command = args[i++];
        if (!CommandBit(o.command)) {
            out.error = Tr(Text::UnknownCommand, {o.command});
            return out;
        }
    }
    const unsigned bit = o.command.empty() ? ANY : CommandBit(o.command);
    bool optionsEnded = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || !a.starts_with("-") || a == "-") {
            o.arguments.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = a, value;
        bool hasValue = false;
        if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        const auto known =
            std::find_if(OPTIONS.begin(), OPTIONS.end(), [&](const OptionSpec& s) { return s.name == name; });
        if (known == OPTIONS.end() || !(known->commands & bit) ||
            (o.command.empty() && known->name != "--help" && known->name != "-h" &&
             known->name != "--version")) {
            out.error = Tr(Text::UnknownOption, {name});
            return out;
        }
        if (known->takesValue && !hasValue) {
            if (i + 1 >= args.size()) {
                out.error = Tr(Text::OptionNeedsValue, {name});
                return out;
            }
            value = args[++i];
        } else if (!known->takesValue && hasValue) {
            out.error = Tr(Text::UnknownOption, {a});
            return out;
        }
        const auto bad = [&](const char* allowed) {
            out.error = Tr(Text::BadOptionValue, {value, name, allowed});
        };
        if (name == "--family") {
            if (value == "all") {
                o.families.assign(ALL_FAMILIES.begin(), ALL_FAMILIES.end());
            } else if (const auto f = FamilyFromName(value)) {
                o.families = {*f};
            } else {
                bad("relay, ub, ub2, ub3 or all");
                return out;
            }
        } else if (name == "--adapter") {
            if (value.empty()) {
                bad("an address, an interface name or all");
                return out;
            }
            o.adapter = value;
        } else if (name == "--wait" || name == "--confirm-wait") {
            const auto n = Number(value, 0, 600000);
            if (!n) {
                bad("milliseconds, 0 to 600000");
                return out;
            }
            (name == "--wait" ? o.waitMs : o.confirmWaitMs) = *n;
        } else if (name == "--retries") {
            const auto n = Number(value, 1, 20);
            if (!n) {
                bad("1 to 20");
                return out;
            }
            o.retries = *n;
        } else if (name == "--format") {
            if (value == "table")
                o.format = Format::Table;
            else if (value == "json")
                o.format = Format::Json;
            else if (value == "csv")
                o.format = Format::Csv;
            else {
                bad("table, json or csv");
                return out;
            }
        } else if (name == "--dry-run") {
            o.dryRun = true;
        } else if (name == "--force") {
            o.force = true;
        } else if (name == "--password-stdin") {
            o.passwordStdin = true;
        } else if (name == "--from") {
            o.fromFile = value;
        } else if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        }
    }
    return out;
}

} // namespace orv::cli
