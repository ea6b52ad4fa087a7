// Two saved site lists compared: the units a person sees as new, missing or changed, read
// back from exactly the files `orvanta list` and the window's export write.
#include "core/inventory_diff.h"

#include "core/unit_fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orv {

// Stands in orv itself, beside InventoryError, because GoogleTest finds PrintTo by
// argument-dependent lookup, and that lookup does not reach into the unnamed namespace below. A
// failed comparison then shows problem, line, column and value instead of raw bytes.
void PrintTo(const InventoryError& e, std::ostream* os) {
    *os << "problem " << static_cast<int>(e.problem) << " line " << e.line << " column " << e.column
        << " value '" << e.value << "'";
}

namespace {

UnitFields Relay(const std::string& mac, const std::string& ip, const std::string& name = "Relay-East") {
    return {{"no", "1"}, {"family", "relay"}, {"name", name}, {"mac", mac}, {"ip", ip}, {"dhcp", "off"}};
}

UnitFields Ub(const std::string& mac, const std::string& port) {
    return {{"no", "2"},  {"family", "ub"},   {"name", "Gate-1"},
            {"mac", mac}, {"ip", "10.1.2.3"}, {"port", port}};
}

UnitFields Plus(UnitFields row, const UnitField& more) {
    row.push_back(more);
    return row;
}

// One line per difference, the way a reader of the report would tell them apart.
std::vector<std::string> Lines(const InventoryDiff& d) {
    // The order is fixed as new, missing, changed, and the expected lists have to follow it. A MAC
    // that moves from relay to ub gives its "new" line before its "missing" line.
    std::vector<std::string> out;
    for (const InventoryUnit& u : d.added)
        out.push_back("new " + u.family + " " + u.mac);
    for (const InventoryUnit& u : d.missing)
        out.push_back("missing " + u.family + " " + u.mac);
    // A changed unit gives one line per field, so two changed fields are two lines with the same
    // MAC. A side that lacks the field has no value and prints as (none).
    for (const ChangedUnit& c : d.changed)
        for (const InventoryFieldChange& f : c.changes)
            out.push_back("changed " + c.unit.mac + " " + f.name + " " + f.before.value_or("(none)") +
                          " -> " + f.after.value_or("(none)"));
    return out;
}

// The saved side goes all the way through WriteJson and ReadInventory, so a loss in either shows
// up as a difference. The check is an EXPECT because the ASSERT macros return without a value and
// cannot be used in a function that returns one.
Inventory FromJson(const std::vector<UnitFields>& rows) {
    const InventoryFile file = ReadInventory("saved.json", WriteJson(rows));
    EXPECT_FALSE(file.error.has_value());
    return file.inventory;
}

struct DiffCase {
    const char* what;
    std::vector<UnitFields> saved;
    std::vector<UnitFields> now;
    std::vector<std::string> lines;
};

TEST(InventoryDiff, ReportsWhatChangedBetweenASavedListAndTheSegment) {
    // Units are paired by family and MAC value together. A MAC spelled 00:1A:... pairs with
    // 00-1a-..., the position in the list does not matter, and the adapter field is not reported
    // as a change. With one MAC under relay and under ub nothing pairs, so one unit is new and the
    // other missing.
    const std::vector<DiffCase> cases = {
        {"same",
         {Relay("0A:BC:DE:F0:12:34", "192.168.0.10"), Ub("00:1A:2B:3C:4D:5E", "7000")},
         {Relay("0A:BC:DE:F0:12:34", "192.168.0.10"), Ub("00:1A:2B:3C:4D:5E", "7000")},
         {}},
        {"same units in another order, another MAC spelling, heard on another adapter",
         {Relay("0A:BC:DE:F0:12:34", "192.168.0.10"), Ub("00:1A:2B:3C:4D:5E", "7000")},
         {Plus(Ub("00-1a-2b-3c-4d-5e", "7000"), {"adapter", "192.168.7.2"}),
          Relay("0a:bc:de:f0:12:34", "192.168.0.10")},
         {}},
        {"new",
         {Relay("0A:BC:DE:F0:12:34", "192.168.0.10")},
         {Relay("0A:BC:DE:F0:12:34", "192.168.0.10"), Ub("00:1A:2B:3C:4D:5E", "7000")},
         {"new ub 00:1A:2B:3C:4D:5E"}},
        {"missing",
         {Relay("0A:BC:DE:F0:12:34", "192.168.0.10"), Ub("00:1A:2B:3C:4D:5E", "7000")},
         {Ub("00:1A:2B:3C:4D:5E", "7000")},
         {"missing relay 0A:BC:DE:F0:12:34"}},
        {"changed fields, old -> new",
         {Relay("0A:BC:DE:F0:12:34", "192.168.0.10"), Ub("00:1A:2B:3C:4D:5E", "7000")},
         {Relay("0A:BC:DE:F0:12:34", "192.168.0.99", "Relay-West"), Ub("00:1A:2B:3C:4D:5E", "7000")},
         {"changed 0A:BC:DE:F0:12:34 name Relay-East -> Relay-West",
          "changed 0A:BC:DE:F0:12:34 ip 192.168.0.10 -> 192.168.0.99"}},
        {"the same MAC in another family is another unit",
         {Relay("00:1A:2B:3C:4D:5E", "10.1.2.3")},
         {Ub("00:1A:2B:3C:4D:5E", "7000")},
         {"new ub 00:1A:2B:3C:4D:5E", "missing relay 00:1A:2B:3C:4D:5E"}},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The saved list is the first argument and the current one the second. Swapped, a new unit
        // would be reported as missing and the arrows would run backwards.
        const InventoryDiff d = CompareInventories(FromJson(c.saved), InventoryOf(c.now));
        EXPECT_EQ(Lines(d), c.lines);
        EXPECT_EQ(d.Same(), c.lines.empty());
    }
}

TEST(InventoryDiff, AFieldOnlyOneSideHasIsAChange) {
    UnitFields before = Relay("0A:BC:DE:F0:12:34", "192.168.0.10");
    UnitFields after = before;
    after.push_back({"gateway", "192.168.0.1"});
    EXPECT_EQ(Lines(CompareInventories(FromJson({after}), InventoryOf({before}))),
              std::vector<std::string>{"changed 0A:BC:DE:F0:12:34 gateway 192.168.0.1 -> (none)"});
}

TEST(InventoryDiff, TheWindowsCsvExportReadsBackAsTheSameUnits) {
    // A name a spreadsheet would run gets a guarding "'" in the export; the unit still has
    // its own name, so nothing is reported changed.
    const std::vector<UnitFields> rows = {Relay("0A:BC:DE:F0:12:34", "192.168.0.10", "=cmd|' /C calc'!A0"),
                                          Ub("00:1A:2B:3C:4D:5E", "7000")};
    const InventoryFile file = ReadInventory("site.csv", WriteCsv(rows, {.spreadsheetSafe = true}));
    ASSERT_FALSE(file.error.has_value());
    ASSERT_EQ(file.inventory.units.size(), 2U);
    EXPECT_EQ(file.inventory.units[1].line, 3U);
    EXPECT_TRUE(CompareInventories(file.inventory, InventoryOf(rows)).Same());
    // And the same through the JSON written for a terminal (escaped C1 characters).
    const std::vector<UnitFields> odd = {
        Relay("0A:BC:DE:F0:12:34", "192.168.0.10", "Relay\xC2\x85\xED\x95\x9C")};
    // The path has no extension and the text is still read as JSON. The name holds C2 85, which is
    // U+0085; the printable form writes it as an escape, and the reader must turn that back into
    // the same two bytes for Same() to hold.
    const InventoryFile json = ReadInventory("site", WriteJson(odd, {.printable = true}));
    ASSERT_FALSE(json.error.has_value());
    EXPECT_TRUE(CompareInventories(json.inventory, InventoryOf(odd)).Same());
}

TEST(InventoryDiff, TypedJsonValuesReadAsTheirText) {
    const InventoryFile file =
        ReadInventory("x.json", R"([{"family":"ub","mac":"00:1a:2b:3c:4d:5e","port":7000,)"
                                R"("dhcp":true,"wifi":false,"gateway":null}])");
    ASSERT_FALSE(file.error.has_value());
    // The whole field list is compared, in file order. The number 7000 becomes "7000", true
    // becomes "1", false becomes "0", and the null gateway leaves no field at all.
    EXPECT_EQ(
        file.inventory.units[0].fields,
        (std::vector<std::pair<std::string, std::string>>{
            {"family", "ub"}, {"mac", "00:1a:2b:3c:4d:5e"}, {"port", "7000"}, {"dhcp", "1"}, {"wifi", "0"}}));
}

// A list saved with typed values (as `orvanta list` writes it) is the same site as the units
// it was written from: flags, numbers and a flag byte that is neither 0 nor 1 read back as
// the text the units report.
TEST(InventoryDiff, TypedListIsTheSameSite) {
    // These values are the ones a typed writer could spoil: -1 and 255 are flag bytes that true
    // and false cannot express, and 007 written as a number would come back as 7.
    const std::vector<UnitFields> rows = {
        {{"no", "1"}, {"family", "relay"}, {"mac", "00:1a:2b:3c:4d:01"}, {"dhcp", "-1"}},
        {{"no", "2"},
         {"family", "ub3"},
         {"mac", "00:1a:2b:3c:4d:02"},
         {"dhcp", "1"},
         {"port", "7000"},
         {"wifi", "0"},
         {"sta-dhcp", "255"},
         {"name", "007"}},
    };
    const std::string typed = WriteJson(rows, {.typed = true});
    EXPECT_NE(typed.find(R"("dhcp": -1)"), std::string::npos) << typed;
    EXPECT_NE(typed.find(R"("dhcp": true, "port": 7000, "wifi": false, "sta-dhcp": 255, "name": "007")"),
              std::string::npos)
        << typed;
    const InventoryFile file = ReadInventory("typed.json", typed);
    ASSERT_FALSE(file.error.has_value());
    EXPECT_EQ(Lines(CompareInventories(file.inventory, InventoryOf(rows))), std::vector<std::string>{});
}

struct MalformedCase {
    const char* path;
    const char* text;
    // A zero line or column means there is no such place to point at: an empty text has neither,
    // and a problem with a whole unit or row has a line but column 0.
    InventoryError error;
};

TEST(InventoryDiff, AMalformedFileSaysWhatIsWrongAndWhere) {
    using P = InventoryProblem;
    const std::vector<MalformedCase> cases = {
        {"a.json", "", {P::Empty, 0, 0, ""}},
        {"a.csv", "\xEF\xBB\xBF \r\n", {P::Empty, 0, 0, ""}},
        {"a.json",
         "[\n  {\"family\": \"relay\",\n   \"mac\" \"0A:BC:DE:F0:12:34\"}]",
         {P::Syntax, 3, 10, ""}},
        {"a.json", "[{\"family\": \"relay\", \"mac\": \"0A:BC:DE:F0:12:34\"}", {P::Syntax, 1, 49, ""}},
        {"a.json", "{\"family\": \"relay\"}", {P::NotList, 1, 0, ""}},
        {"a.json", "[\n\"relay\"]", {P::NotList, 2, 0, ""}},
        {"a.json", "[{\"family\": \"relay\", \"mac\": [1]}]", {P::NotText, 1, 0, "mac"}},
        {"a.json", "[{\"mac\": \"0A:BC:DE:F0:12:34\"}]", {P::NoFamily, 1, 0, ""}},
        {"a.json", "[{\"family\": \"relay\"},\n{\"family\": \"ub\"}]", {P::NoMac, 1, 0, ""}},
        {"a.json",
         "[{\"family\": \"toaster\", \"mac\": \"0A:BC:DE:F0:12:34\"}]",
         {P::BadFamily, 1, 0, "toaster"}},
        {"a.csv", "family,mac\r\nrelay,0A:BC:DE:F0:12\r\n", {P::BadMac, 2, 0, "0A:BC:DE:F0:12"}},
        {"a.csv",
         "family,mac\r\nrelay,0A:BC:DE:F0:12:34\r\nrelay,0a-bc-de-f0-12-34\r\n",
         {P::Twice, 3, 0, "0a-bc-de-f0-12-34"}},
        {"a.csv", "family,mac,name\nrelay,0A:BC:DE:F0:12:34\n", {P::CellCount, 2, 0, ""}},
        {"a.csv", "family,mac,name\nrelay,0A:BC:DE:F0:12:34,\"East\n", {P::UnclosedQuote, 2, 0, ""}},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.text);
        const InventoryFile file = ReadInventory(c.path, c.text);
        ASSERT_TRUE(file.error.has_value());
        EXPECT_EQ(*file.error, c.error);
        // A failed read gives no units, not even good rows before the bad one: the repeated-MAC
        // case has a valid first row and still expects an empty list.
        EXPECT_TRUE(file.inventory.units.empty());
    }
}

} // namespace
} // namespace orv
