/*
 * Compares a saved list of units with a second saved list or with a live search, and reports what
 * is new, missing or changed. RunDiff drives it: it checks the arguments, loads the first list
 * through ReadSaved, gets the second from a file or from SearchUnits, and hands both to
 * CompareInventories. WriteDiff then turns the result into a table or JSON for standard output,
 * while a line of counts goes to standard error. A failure on the way returns its exit code before
 * anything is compared.
 */
#include "cli/site_diff.h"

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/printable_text.h"

#include <algorithm>
#include <iostream>

namespace orv::cli {
namespace {

// A saved list is far shorter: 100,000 units of JSON take some 20 MiB.
constexpr std::size_t SAVED_LIST_LIMIT = std::size_t{64} * 1024 * 1024;

using Row = std::vector<std::string>;

// The first match wins. An absent field and one stored empty both come back as an empty string, so
// callers cannot tell them apart.
std::string ValueOf(const InventoryUnit& u, std::string_view name) {
    for (const auto& [n, v] : u.fields)
        if (n == name)
            return v;
    return {};
}

// Only an absent value becomes "-"; a present one, even empty, goes through PrintableText.
std::string Shown(const std::optional<std::string>& v) {
    return v ? PrintableText(*v) : std::string("-");
}

// The seven cells must line up with the header row in Table. The last three (field, old, new) stay
// "-" for new and missing units and are overwritten for changed ones.
Row UnitRow(Text change, const InventoryUnit& u) {
    const std::string name = ValueOf(u, "name");
    return {Tr(change), u.family, PrintableText(u.mac), name.empty() ? "-" : PrintableText(name), "-",
            "-",        "-"};
}

std::string Table(const InventoryDiff& d) {
    std::vector<Row> rows = {{Tr(Text::ColumnChange), Tr(Text::ColumnFamily), Tr(Text::ColumnMac),
                              Tr(Text::ColumnName), Tr(Text::ColumnField), Tr(Text::ColumnOld),
                              Tr(Text::ColumnNew)}};
    for (const InventoryUnit& u : d.added)
        rows.push_back(UnitRow(Text::ChangeNew, u));
    for (const InventoryUnit& u : d.missing)
        rows.push_back(UnitRow(Text::ChangeMissing, u));
    // One row per changed field: a unit with three changes gives three rows that repeat its
    // family, MAC and name. Indexes 4 to 6 are the cells UnitRow left as "-".
    for (const ChangedUnit& c : d.changed) {
        for (const InventoryFieldChange& f : c.changes) {
            Row r = UnitRow(Text::ChangeChanged, c.unit);
            r[4] = f.name;
            r[5] = Shown(f.before);
            r[6] = Shown(f.after);
            rows.push_back(std::move(r));
        }
    }
    return AlignedColumns(rows);
}

std::string Json(const InventoryDiff& d, bool terminal) {
    // Escaping comes first and the terminal filter second; output that does not go to a terminal
    // keeps the escaped text as it is.
    const auto str = [&](std::string_view v) {
        return terminal ? PrintableText(JsonString(v)) : JsonString(v);
    };
    const auto unit = [&](const InventoryUnit& u) {
        std::string out = "{";
        // The size decides the comma: before the first entry the text is just the opening bracket,
        // size 1, so no comma is written. The other lists here use the same test.
        for (const auto& [n, v] : u.fields)
            out += (out.size() > 1 ? "," : "") + str(n) + ":" + str(v);
        return out + "}";
    };
    const auto units = [&](const std::vector<InventoryUnit>& list) {
        std::string out = "[";
        for (const InventoryUnit& u : list)
            out += (out.size() > 1 ? "," : "") + unit(u);
        return out + "]";
    };
    // A missing value is a bare null, which a reader can tell from any quoted text.
    const auto opt = [&](const std::optional<std::string>& v) { return v ? str(*v) : std::string("null"); };
    std::string changed = "[";
    for (const ChangedUnit& c : d.changed) {
        std::string changes = "[";
        for (const InventoryFieldChange& f : c.changes)
            changes += (changes.size() > 1 ? "," : "") + std::string("{\"field\":") + str(f.name) +
                       ",\"old\":" + opt(f.before) + ",\"new\":" + opt(f.after) + "}";
        changed += (changed.size() > 1 ? "," : "") + std::string("{\"family\":") + str(c.unit.family) +
                   ",\"mac\":" + str(c.unit.mac) + ",\"changes\":" + changes + "]}";
    }
    changed += "]";
    return std::string("{\"same\":") + (d.Same() ? "true" : "false") + ",\"new\":" + units(d.added) +
           ",\"missing\":" + units(d.missing) + ",\"changed\":" + changed + "}\n";
}

// A saved list read and checked; nullopt after printing why not.
std::optional<Inventory> ReadSaved(const std::string& path) {
    // "-" reads standard input under the same size cap; messages and ReadInventory still get the
    // path as typed.
    const auto bytes = ReadCapped(path == "-" ? "/dev/stdin" : path, Text::DiffFileError, SAVED_LIST_LIMIT,
                                  Text::DiffFileTooLong);
    if (!bytes)
        return std::nullopt;
    InventoryFile file =
        ReadInventory(path, std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    if (file.error) {
        Error(Tr(Text::DiffFileError, {path, InventoryErrorText(*file.error)}));
        return std::nullopt;
    }
    // A member of a local object is not moved implicitly on return; without std::move the list
    // would be copied.
    return std::move(file.inventory);
}

} // namespace

std::string InventoryErrorText(const InventoryError& e) {
    const std::string line = std::to_string(e.line);
    switch (e.problem) {
    case InventoryProblem::Empty:
        return Tr(Text::InvEmpty);
    case InventoryProblem::Syntax:
        return Tr(Text::InvSyntax, {line, std::to_string(e.column)});
    case InventoryProblem::NotList:
        return Tr(Text::InvNotList, {line});
    case InventoryProblem::NotText:
        return Tr(Text::InvNotText, {line, e.value});
    case InventoryProblem::NoFamily:
        return Tr(Text::InvNoFamily, {line});
    case InventoryProblem::NoMac:
        return Tr(Text::InvNoMac, {line});
    case InventoryProblem::BadFamily:
        return Tr(Text::InvBadFamily, {line, e.value});
    case InventoryProblem::BadMac:
        return Tr(Text::InvBadMac, {line, e.value});
    case InventoryProblem::Twice:
        return Tr(Text::InvTwice, {line, e.value});
    case InventoryProblem::CellCount:
        return Tr(Text::InvCellCount, {line});
    case InventoryProblem::UnclosedQuote:
        return Tr(Text::InvUnclosedQuote, {line});
    }
    // Reached only by a problem without a case above. With no default label, compilers that check
    // enum switches can report one left out.
    return {};
}

// Only the table is empty when nothing differs; JSON still writes a whole object with "same" set
// to true.
std::string WriteDiff(const InventoryDiff& diff, Format format, bool terminal) {
    if (format == Format::Json)
        return Json(diff, terminal);
    return diff.Same() ? std::string() : Table(diff);
}

int RunDiff(const Options& o) {
    if (o.arguments.empty()) {
        Error(Tr(Text::DiffNeedsFile));
        return EXIT_USAGE;
    }
    if (o.arguments.size() > 2) {
        Error(Tr(Text::ExtraArgument, {o.arguments[2]}));
        return EXIT_USAGE;
    }
    if (o.format == Format::Csv) {
        Error(Tr(Text::DiffFormat, {"csv"}));
        return EXIT_USAGE;
    }
    // A file that cannot be read or is not a list is a mistake in the command line: exit 1,
    // as `apply` does for its plan.
    const std::optional<Inventory> saved = ReadSaved(o.arguments[0]);
    if (!saved)
        return EXIT_USAGE;
    std::optional<Inventory> now;
    if (o.arguments.size() == 2) {
        now = ReadSaved(o.arguments[1]);
        if (!now)
            return EXIT_USAGE;
    } else {
        // With a single file the other side is a search made now; if it yields no rows, the code
        // SearchUnits left in exitCode is returned.
        int exitCode = EXIT_OK;
        const auto rows = SearchUnits(o, exitCode);
        if (!rows)
            return exitCode;
        now = InventoryOf(*rows);
    }
    const InventoryDiff diff = CompareInventories(*saved, *now);
    // Flushed before the summary, so the differences come first when both streams share a
    // terminal.
    std::cout << WriteDiff(diff, o.format, StdoutIsTerminal()) << std::flush;
    std::cerr << Tr(Text::DiffSummary,
                    {std::to_string(diff.added.size()), std::to_string(diff.missing.size()),
                     std::to_string(diff.changed.size()), std::to_string(saved->units.size())})
              << '\n';
    return diff.Same() ? EXIT_OK : EXIT_DIFFERENT;
}

} // namespace orv::cli
