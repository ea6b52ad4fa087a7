// Commissioning plans: what each unit of a selection is planned to get (address, name, the
// changes), what refuses or asks before anything is sent, and the exact datagram a unit
// would receive. The units are factory-alike: same address and name, MACs differing.
#include "core/commission_plan.h"
#include "core/edit_rules.h"
#include "core/formats.h"
#include "core/relay_records.h"
#include "core/ub_records.h"

#include "../support/record_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orv {
namespace {

using orvtest::Put;
using orvtest::PutText;
using Kind = PlanProblem::Kind;

constexpr std::string_view PASSWORD = "pw-1234";

std::uint32_t Ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{b} << 16) | (std::uint32_t{c} << 8) | d;
}

// A unit as it leaves the factory: 192.168.0.50/24, client mode, relay 10.0.0.9:7000,
// named "Orvanta"; only the last MAC byte tells it apart.
Bytes Unit(Family f, std::uint8_t macLast, const std::function<void(Bytes&)>& edit = {}) {
    Bytes r(Info(f).recordSize, 0);
    if (f == Family::Relay) {
        r[relay::STX] = RELAY_STX;
        r[relay::COMMAND] = RELAY_CMD_GET;
        Put(r, relay::MAC, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast});
        Put(r, relay::IP, {192, 168, 0, 50, 192, 168, 0, 1, 255, 255, 255, 0});
        PutText(r, relay::NAME, "Orvanta");
    } else {
        PutText(r, 0, "find");
        Put(r, ub::MAC, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast});
        Put(r, ub::IP, {192, 168, 0, 50, 255, 255, 255, 0, 192, 168, 0, 1});
        PutText(r, ub::RELAY1_ADDR, "10.0.0.9");
        Put(r, ub::RELAY_PORT, {0x1B, 0x58}); // 7000, most significant byte first
        PutText(r, ub::NAME, "Orvanta");
        PutText(r, ub::PASSWORD, PASSWORD);
    }
    if (f == Family::Ub2) {
        PutText(r, ub::RELAY2_ADDR, "10.0.0.5");
        PutText(r, ub::COMPANY_ID, ub::COMPANY_ID_WORD);
    }
    if (edit)
        edit(r);
    return r;
}

struct Fixture {
    CTextCodec codec{"CP1252"};
    PlanContext context{
        .adapterIp = Ip(192, 168, 1, 2), .adapterNetmask = Ip(255, 255, 0, 0), .codec = codec};
};

std::vector<PlannedUnit> Plan(Family f, const std::vector<Bytes>& units, const PlanTemplate& plan,
                              const PlanContext& context) {
    return MakePlan(f, units, plan, context);
}

std::string IpText(const PlannedUnit& u) {
    std::array<std::uint8_t, 4> b{};
    StoreIpv4Value(u.panel.ip, b);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

// ---- the order, the addresses and the names --------------------------------------------

struct Row {
    std::size_t listIndex;
    std::string ip;
    std::string name;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.listIndex << ", " << r.ip << ", " << r.name << "}";
}

TEST(CommissionPlan, RowsFollowTheOrderWithTheirAddressesAndNames) {
    struct Case {
        const char* name;
        PlanOrder order;
        std::uint32_t step;
        std::string pattern;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases = {
        {"list order, step 1",
         PlanOrder::List,
         1,
         "Door-{n:02}",
         {{0, "192.168.1.10", "Door-01"}, {1, "192.168.1.11", "Door-02"}, {2, "192.168.1.12", "Door-03"}}},
        {"by MAC, step 10",
         PlanOrder::ByMac,
         10,
         "Door-{n:02}",
         {{1, "192.168.1.10", "Door-01"}, {2, "192.168.1.20", "Door-02"}, {0, "192.168.1.30", "Door-03"}}},
        {"MAC as the list shows it",
         PlanOrder::ByMac,
         1,
         "{mac}",
         {{1, "192.168.1.10", "00:1a:2b:3c:4d:01"},
          {2, "192.168.1.11", "00:1a:2b:3c:4d:0a"},
          {0, "192.168.1.12", "00:1a:2b:3c:4d:f0"}}},
        {"the planned address, braces",
         PlanOrder::List,
         5,
         "{{{ip}}}",
         {{0, "192.168.1.10", "{192.168.1.10}"},
          {1, "192.168.1.15", "{192.168.1.15}"},
          {2, "192.168.1.20", "{192.168.1.20}"}}},
    };
    Fixture fx;
    // In list order the MACs are not sorted; 0x0a sorts between 0x01 and 0xf0 as a byte.
    const std::vector<Bytes> units = {Unit(Family::Ub, 0xF0), Unit(Family::Ub, 0x01), Unit(Family::Ub, 0x0A)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A /16 keeps the units' reported gateway inside their subnet.
        const PlanTemplate plan{.firstIp = Ip(192, 168, 1, 10),
                                .step = c.step,
                                .order = c.order,
                                .netmask = Ip(255, 255, 0, 0),
                                .namePattern = c.pattern};
        std::vector<Row> rows;
        for (const PlannedUnit& u : Plan(Family::Ub, units, plan, fx.context)) {
            EXPECT_TRUE(u.problems.empty()) << u.problems.front().message.id;
            EXPECT_EQ(u.n, rows.size() + 1);
            rows.push_back({u.listIndex, IpText(u), u.panel.name.text});
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(CommissionPlan, NamePatternPlaceholdersAndErrors) {
    struct Case {
        std::string pattern;
        std::size_t n;
        std::string name;             // when it expands
        MessageId error = MSG_NONE;   // when it does not
        std::string placeholder = {}; // the error's %2
    };
    const std::vector<Case> cases = {
        {"Door-{n:02}", 7, "Door-07"},
        {"Door-{n:02}", 123, "Door-123"}, // wider than the pad: never cut
        {"{n:004}-{n}", 5, "0005-5"},
        {"{mac}/{ip}", 1, "00:1a:2b:3c:4d:01/10.1.1.1"},
        {"{{n}} }}x{{", 3, "{n} }x{"},
        {"Door-{x}", 1, "", MSG_PLAN_PATTERN_UNKNOWN, "{x}"},
        {"Door-{n:2}", 1, "", MSG_PLAN_PATTERN_UNKNOWN, "{n:2}"},
        {"Door-{n:0}", 1, "", MSG_PLAN_PATTERN_UNKNOWN, "{n:0}"},
        {"Door-{N}", 1, "", MSG_PLAN_PATTERN_UNKNOWN, "{N}"},
        {"Door}-{n}", 1, "", MSG_PLAN_PATTERN_UNKNOWN, "}"},
        {"Door-{n:02", 1, "", MSG_PLAN_PATTERN_UNCLOSED, "{n:02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const NameExpansion e = ExpandNamePattern(c.pattern, c.n, "00:1a:2b:3c:4d:01", "10.1.1.1");
        if (c.error == MSG_NONE) {
            EXPECT_FALSE(e.error);
            EXPECT_EQ(e.name, c.name);
            continue;
        }
        ASSERT_TRUE(e.error);
        EXPECT_EQ(*e.error, (CheckMessage{c.error, FieldId::Name, {}, {c.placeholder}}));
    }
}

// A name that does not fit is refused, counted in the unit's code-page bytes; one the code
// page cannot hold is the single Save's own refusal. Neither is cut or altered.
TEST(CommissionPlan, NamesThatDoNotFitAreRefused) {
    struct Case {
        const char* codePage;
        std::string pattern;
        std::optional<PlanProblem> problem;
    };
    const std::string korean12 = "문문문문문문문문문문문문"; // 12 characters, 24 bytes in CP949
    const std::vector<Case> cases = {
        {"CP1252", "Door-{n:02}-{mac}", // 25 characters
         PlanProblem{Kind::TextTooLong,
                     FieldId::Name,
                     true,
                     {MSG_PLAN_TEXT_TOO_LONG, FieldId::Name, {}, {"Door-01-00:1a:2b:3c:4d:01", "25", "24"}}}},
        {"CP1252", "Door-{n:02}-{ip}", std::nullopt}, // 20 characters with the reported address
        {"CP949", korean12 + "{n}",                   // 13 characters, 25 bytes
         PlanProblem{Kind::TextTooLong,
                     FieldId::Name,
                     true,
                     {MSG_PLAN_TEXT_TOO_LONG, FieldId::Name, {}, {korean12 + "1", "25", "24"}}}},
        {"CP1252", "문-{n}",
         PlanProblem{
             Kind::SaveRefused, FieldId::Name, true, {MSG_TEXT_NOT_STORABLE, FieldId::Name, "CP1252", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " in " + c.codePage);
        const CTextCodec codec(c.codePage);
        const PlanContext context{.codec = codec};
        const PlanTemplate plan{.namePattern = c.pattern};
        const auto units = Plan(Family::Ub, {Unit(Family::Ub, 1)}, plan, context);
        ASSERT_EQ(units.size(), 1U);
        if (!c.problem) {
            EXPECT_TRUE(units[0].problems.empty());
            continue;
        }
        EXPECT_EQ(units[0].problems, std::vector<PlanProblem>{*c.problem});
        EXPECT_TRUE(Refuses(units[0]));
    }
}

// ---- fields the family or its rules do not let the plan set ---------------------------

TEST(CommissionPlan, FieldsTheRulesRefuseAreNotSet) {
    struct Case {
        const char* name;
        Family family;
        PlanTemplate plan;
        MessageId message;
        FieldId field;
        std::function<void(Bytes&)> record = {};
    };
    const auto server = [](Bytes& r) { r[ub::MODE] = UB_MODE_SERVER; };
    const std::vector<Case> cases = {
        // The rule is asked before the value is judged: the family, not the pattern, refuses.
        {"UB2 names are only shown",
         Family::Ub2,
         {.namePattern = "Door-{x}"},
         MSG_PLAN_FIELD_NOT_IN_FAMILY,
         FieldId::Name},
        {"UB has no second relay address",
         Family::Ub,
         {.relay2 = "10.9.9.9"},
         MSG_PLAN_FIELD_NOT_IN_FAMILY,
         FieldId::Relay2},
        {"UB2 has no mode choice",
         Family::Ub2,
         {.mode = UB_MODE_STANDALONE},
         MSG_PLAN_FIELD_NOT_IN_FAMILY,
         FieldId::Mode},
        {"relay servers have no port",
         Family::Relay,
         {.port = "7001"},
         MSG_PLAN_FIELD_NOT_IN_FAMILY,
         FieldId::Port},
        {"UB2 in server mode",
         Family::Ub2,
         {.relay1 = "10.9.9.9"},
         MSG_PLAN_FIELD_OFF_IN_SERVER,
         FieldId::Relay1,
         server},
        {"switched to server mode by the plan",
         Family::Ub,
         {.port = "7001", .mode = UB_MODE_SERVER},
         MSG_PLAN_FIELD_OFF_IN_SERVER,
         FieldId::Port},
        {"address with DHCP on",
         Family::Ub3,
         {.firstIp = Ip(192, 168, 1, 10), .dhcp = true},
         MSG_PLAN_FIELD_OFF_WHILE_DHCP,
         FieldId::Ip},
        {"a mode no unit has", Family::Ub, {.mode = 7}, MSG_PLAN_VALUE_REFUSED, FieldId::Mode},
    };
    Fixture fx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes record = Unit(c.family, 1, c.record);
        const auto units = Plan(c.family, {record}, c.plan, fx.context);
        ASSERT_EQ(units.size(), 1U);
        const PlannedUnit& u = units[0];
        ASSERT_FALSE(u.problems.empty());
        EXPECT_EQ(u.problems[0].kind, Kind::FieldRefused);
        EXPECT_EQ(u.problems[0].message.id, c.message);
        EXPECT_EQ(u.problems[0].field, c.field);
        EXPECT_TRUE(Refuses(u));
        // Left as the unit has it: the refused value is in no change.
        for (const FieldChange& change : u.changes)
            EXPECT_NE(change.field, FieldName(c.field));
    }
}

// ---- what each unit gets ---------------------------------------------------------------

TEST(CommissionPlan, ChangesListOnlyWhatThePlanChanges) {
    Fixture fx;
    // The second unit already has the planned name and port.
    const std::vector<Bytes> units = {Unit(Family::Ub, 1), Unit(Family::Ub, 2, [](Bytes& r) {
                                          orvtest::PutField(r, ub::NAME, ub::NAME_SIZE, "Door-2");
                                          Put(r, ub::RELAY_PORT, {0x1B, 0x59});
                                      })};
    const PlanTemplate plan{.port = "7001", .namePattern = "Door-{n}"};
    const auto planned = Plan(Family::Ub, units, plan, fx.context);
    ASSERT_EQ(planned.size(), 2U);
    // Address, relay address and mode left as each unit has them.
    EXPECT_EQ(planned[0].changes,
              (std::vector<FieldChange>{{"port", "7000", "7001"}, {"name", "Orvanta", "Door-1"}}));
    EXPECT_FALSE(planned[0].unchanged);
    EXPECT_TRUE(planned[1].changes.empty());
    EXPECT_TRUE(planned[1].unchanged);
    // Both keep the factory address: a clash the plan did not make is only asked about.
    for (const PlannedUnit& u : planned) {
        ASSERT_EQ(u.problems.size(), 1U);
        EXPECT_EQ(u.problems[0].kind, Kind::DuplicateInPlan);
        EXPECT_FALSE(u.problems[0].refuses);
    }
    EXPECT_FALSE(PlanRefused(planned));
}

TEST(CommissionPlan, AddressesTheSelectionGetsAreCheckedTogether) {
    struct Expected {
        std::size_t n;
        Kind kind;
        bool refuses;
        MessageId message;
        std::vector<std::string> values;
    };
    struct Case {
        const char* name;
        PlanTemplate plan;
        std::vector<Expected> problems;
        std::uint32_t adapterIp = Ip(192, 168, 1, 2);
        std::vector<std::uint32_t> others = {};
    };
    const std::uint32_t first = Ip(192, 168, 1, 10);
    // A /16 keeps the units' reported gateway inside their subnet.
    const std::uint32_t mask16 = Ip(255, 255, 0, 0);
    const std::vector<Case> cases = {
        {"step 0 plans one address twice",
         {.firstIp = first, .step = 0, .netmask = mask16},
         {{1, Kind::DuplicateInPlan, true, MSG_PLAN_ADDRESS_DUPLICATE, {"192.168.1.10", "00:1a:2b:3c:4d:02"}},
          {2,
           Kind::DuplicateInPlan,
           true,
           MSG_PLAN_ADDRESS_DUPLICATE,
           {"192.168.1.10", "00:1a:2b:3c:4d:01"}}}},
        {"a listed unit not selected has it",
         {.firstIp = first, .netmask = mask16},
         {{2, Kind::UsedByListedUnit, true, MSG_PLAN_ADDRESS_USED_BY_UNIT, {"192.168.1.11"}}},
         Ip(192, 168, 1, 2),
         {Ip(192, 168, 1, 11), Ip(192, 168, 1, 99)}},
        {"this PC has it",
         {.firstIp = Ip(192, 168, 1, 1), .netmask = mask16},
         {{2, Kind::UsedByPc, true, MSG_PLAN_ADDRESS_USED_BY_PC, {"192.168.1.2"}}}},
        {"outside the adapter's subnet",
         {.firstIp = Ip(10, 0, 0, 10), .netmask = Ip(255, 0, 0, 0), .gateway = Ip(10, 0, 0, 1)},
         {{1,
           Kind::OutsideAdapterNet,
           false,
           MSG_PLAN_ADDRESS_OUTSIDE_ADAPTER,
           {"10.0.0.10", "192.168.1.2", "255.255.0.0"}},
          {2,
           Kind::OutsideAdapterNet,
           false,
           MSG_PLAN_ADDRESS_OUTSIDE_ADAPTER,
           {"10.0.0.11", "192.168.1.2", "255.255.0.0"}}}},
        {"gateway outside the new subnet",
         {.firstIp = first, .step = 1, .gateway = Ip(192, 168, 0, 1)},
         {{1,
           Kind::GatewayOutside,
           false,
           MSG_GATEWAY_OUTSIDE_CONFIRM,
           {"192.168.0.1", "192.168.1.10", "255.255.255.0"}},
          {2,
           Kind::GatewayOutside,
           false,
           MSG_GATEWAY_OUTSIDE_CONFIRM,
           {"192.168.0.1", "192.168.1.11", "255.255.255.0"}}}},
        {"the subnet's broadcast address: the single Save's refusal",
         {.firstIp = Ip(192, 168, 1, 254), .gateway = Ip(192, 168, 1, 1)},
         {{2, Kind::SaveRefused, true, MSG_ADDRESS_IS_BROADCAST, {"192.168.1.255", "255.255.255.0"}}}},
        {"past the last address",
         {.firstIp = first, .step = 0xFFFFFFFFU, .netmask = mask16},
         {{2, Kind::AddressBeyondEnd, true, MSG_PLAN_ADDRESS_BEYOND_END, {"192.168.1.10", "4294967295"}}}},
        {"with DHCP on no address is the plan's", {.firstIp = std::nullopt, .dhcp = true}, {}},
        {"no adapter known",
         {.firstIp = Ip(10, 0, 0, 10), .netmask = Ip(255, 0, 0, 0), .gateway = Ip(10, 0, 0, 1)},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CTextCodec codec("CP1252");
        const PlanContext context{.adapterIp = c.adapterIp,
                                  .adapterNetmask = Ip(255, 255, 0, 0),
                                  .otherUnitIps = c.others,
                                  .codec = codec};
        const auto planned = Plan(Family::Ub, {Unit(Family::Ub, 1), Unit(Family::Ub, 2)}, c.plan, context);
        std::vector<Expected> found;
        for (const PlannedUnit& u : planned)
            for (const PlanProblem& p : u.problems) {
                EXPECT_EQ(p.field, p.message.field);
                found.push_back({u.n, p.kind, p.refuses, p.message.id, p.message.values});
            }
        ASSERT_EQ(found.size(), c.problems.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(found[i].n, c.problems[i].n);
            EXPECT_EQ(found[i].kind, c.problems[i].kind);
            EXPECT_EQ(found[i].refuses, c.problems[i].refuses);
            EXPECT_EQ(found[i].message, c.problems[i].message);
            EXPECT_EQ(found[i].values, c.problems[i].values);
        }
    }
}

TEST(CommissionPlan, ThePortTheSingleSaveRefusesIsRefused) {
    Fixture fx;
    for (Family f : {Family::Ub, Family::Ub2}) {
        const auto planned = Plan(f, {Unit(f, 1)}, {.port = "70000"}, fx.context);
        ASSERT_EQ(planned[0].problems.size(), 1U);
        EXPECT_EQ(planned[0].problems[0].kind, Kind::SaveRefused);
        EXPECT_EQ(planned[0].problems[0].message.id,
                  f == Family::Ub ? MSG_UB_SERVER_PORT_WRONG : MSG_UB2_PORT_WRONG);
    }
}

// ---- the bytes -------------------------------------------------------------------------

// The datagram is the single Save's for the same panel typed by hand, byte for byte; the
// password asked once gates it as the single Save's prompt does.
TEST(CommissionPlan, TheDatagramIsTheSingleSavesForThePlannedPanel) {
    Fixture fx;
    for (Family f : {Family::Ub, Family::Ub2, Family::Ub3}) {
        SCOPED_TRACE(static_cast<int>(f));
        const Bytes record = Unit(f, 1);
        PlanTemplate plan{.firstIp = Ip(192, 168, 1, 10),
                          .netmask = Ip(255, 255, 0, 0),
                          .gateway = Ip(192, 168, 1, 1),
                          .relay1 = "relay.example",
                          .port = "7100"};
        if (f != Family::Ub2) {
            plan.mode = UB_MODE_STANDALONE;
            plan.namePattern = "Door-{n:02}";
        } else {
            plan.relay2 = "10.0.0.6";
        }
        const auto planned = Plan(f, {record}, plan, fx.context);
        ASSERT_TRUE(planned[0].problems.empty()) << planned[0].problems[0].message.id;

        PanelValues typed = PanelFromRecord(f, record, fx.codec);
        ASSERT_TRUE(SetPanelField(f, record, typed, FieldId::Ip, "192.168.1.10"));
        ASSERT_TRUE(SetPanelField(f, record, typed, FieldId::Netmask, "255.255.0.0"));
        ASSERT_TRUE(SetPanelField(f, record, typed, FieldId::Gateway, "192.168.1.1"));
        ASSERT_TRUE(SetPanelField(f, record, typed, FieldId::Relay1, "relay.example"));
        ASSERT_TRUE(SetPanelField(f, record, typed, FieldId::Port, "7100"));
        if (f != Family::Ub2) {
            ASSERT_TRUE(SetPanelField(f, record, typed, FieldId::Mode, "standalone"));
            ASSERT_TRUE(SetPanelField(f, record, typed, FieldId::Name, "Door-01"));
        } else {
            ASSERT_TRUE(SetPanelField(f, record, typed, FieldId::Relay2, "10.0.0.6"));
        }
        const CheckOutcome single = BuildDeviceSave(f, record, typed, fx.codec);
        ASSERT_FALSE(single.message);

        const CheckOutcome sent = PlannedSave(f, planned[0], PASSWORD, fx.codec);
        ASSERT_FALSE(sent.message);
        EXPECT_EQ(sent.datagram, single.datagram);
        // The planned address and port as the unit reads them.
        EXPECT_EQ(Bytes(sent.datagram.begin() + ub::IP, sent.datagram.begin() + ub::IP + 4),
                  (Bytes{192, 168, 1, 10}));
        EXPECT_EQ(Bytes(sent.datagram.begin() + ub::RELAY_PORT, sent.datagram.begin() + ub::RELAY_PORT + 2),
                  (Bytes{0xBC, 0x1B}));

        const CheckOutcome wrong = PlannedSave(f, planned[0], "pw-123", fx.codec);
        ASSERT_TRUE(wrong.message);
        EXPECT_EQ(wrong.message->id, MSG_DEVICE_PASSWORD_WRONG);
        EXPECT_TRUE(wrong.datagram.empty());
    }
}

TEST(CommissionPlan, RelayServersGetTheirSetRequestOrNothing) {
    Fixture fx;
    const std::vector<Bytes> units = {Unit(Family::Relay, 1), Unit(Family::Relay, 2)};
    const PlanTemplate plan{.firstIp = Ip(192, 168, 0, 49)};
    const auto planned = Plan(Family::Relay, units, plan, fx.context);
    ASSERT_EQ(planned.size(), 2U);
    // The second is planned the address it has: the single Save's change test sends nothing.
    EXPECT_EQ(planned[0].changes, (std::vector<FieldChange>{{"ip", "192.168.0.50", "192.168.0.49"}}));
    EXPECT_TRUE(planned[1].unchanged);
    const CheckOutcome none = PlannedSave(Family::Relay, planned[1], {}, fx.codec);
    ASSERT_TRUE(none.message);
    EXPECT_EQ(none.message->id, MSG_NOTHING_CHANGED);

    PanelValues typed = PanelFromRecord(Family::Relay, units[0], fx.codec);
    typed.ip = Ip(192, 168, 0, 49);
    const CheckOutcome sent = PlannedSave(Family::Relay, planned[0], {}, fx.codec);
    ASSERT_FALSE(sent.message);
    EXPECT_EQ(sent.datagram, BuildRelaySave(units[0], typed, fx.codec));
}

// A relay server's change test comes first, as in the single Save: one the plan leaves as
// it is gets nothing, even at an address no Save would now accept. A stored answer too
// short for its family builds no datagram and is refused, not sent empty.
TEST(CommissionPlan, WhatTheSingleSaveWouldNotSendIsNotPlanned) {
    Fixture fx;
    const Bytes broadcast = Unit(Family::Relay, 1, [](Bytes& r) { r[relay::IP + 3] = 255; });
    const auto relay = Plan(Family::Relay, {broadcast}, {.dhcp = false}, fx.context);
    EXPECT_TRUE(relay[0].unchanged);
    EXPECT_TRUE(relay[0].problems.empty());

    Bytes shortRecord = Unit(Family::Ub, 1);
    shortRecord.resize(100);
    const auto device = Plan(Family::Ub, {shortRecord}, {.port = "7001"}, fx.context);
    ASSERT_FALSE(device[0].problems.empty());
    EXPECT_EQ(device[0].problems[0].message.id, MSG_PLAN_RECORD_INCOMPLETE);
    EXPECT_FALSE(device[0].unchanged);
    EXPECT_TRUE(Refuses(device[0]));
}

// ---- a plan written out and read back ----------------------------------------------------

// What a template plans, written as per-unit values and planned again, is the same plan:
// the same changes and datagrams, so `orvanta apply` of a written plan sends what the
// window would.
TEST(CommissionPlan, AWrittenPlanPlansTheSame) {
    Fixture fx;
    const std::vector<Bytes> units = {Unit(Family::Ub, 1), Unit(Family::Ub, 2), Unit(Family::Ub, 3)};
    const PlanTemplate plan{.firstIp = Ip(192, 168, 1, 101),
                            .gateway = Ip(192, 168, 1, 1),
                            .relay1 = "10.0.0.7",
                            .port = "7100",
                            .namePattern = "Door-{n:02}"};
    const auto planned = Plan(Family::Ub, units, plan, fx.context);
    std::vector<UnitValues> written;
    for (const PlannedUnit& u : planned)
        written.push_back({u.record, PlannedValues(Family::Ub, plan, u)});
    using V = std::vector<std::pair<FieldId, std::string>>;
    EXPECT_EQ(written[1].values, (V{{FieldId::Ip, "192.168.1.102"},
                                    {FieldId::Gateway, "192.168.1.1"},
                                    {FieldId::Relay1, "10.0.0.7"},
                                    {FieldId::Port, "7100"},
                                    {FieldId::Name, "Door-02"}}));
    const auto again = MakeUnitPlan(Family::Ub, written, fx.context);
    ASSERT_EQ(again.size(), planned.size());
    for (std::size_t k = 0; k < again.size(); ++k) {
        EXPECT_EQ(again[k].changes, planned[k].changes) << k;
        EXPECT_EQ(again[k].problems, planned[k].problems) << k;
        EXPECT_EQ(PlannedSave(Family::Ub, again[k], PASSWORD, fx.codec).datagram,
                  PlannedSave(Family::Ub, planned[k], PASSWORD, fx.codec).datagram)
            << k;
    }
}

// A written plan's own mistakes: a field the family lacks, a value refused, two rows with
// one address; a unit whose address the file leaves alone only warns of a clash.
TEST(CommissionPlan, AWrittenPlanRefusesWhatATemplateWould) {
    Fixture fx;
    const std::vector<UnitValues> rows = {
        {Unit(Family::Ub, 1), {{FieldId::Ip, "192.168.1.101"}, {FieldId::Relay2, "10.0.0.8"}}},
        {Unit(Family::Ub, 2), {{FieldId::Ip, "192.168.1.101"}, {FieldId::Port, "70000"}}},
        {Unit(Family::Ub, 3), {{FieldId::Name, "Door-3"}}},
        {Unit(Family::Ub, 4), {{FieldId::Name, "Door-4"}}},
    };
    const auto planned = MakeUnitPlan(Family::Ub, rows, fx.context);
    const auto kinds = [](const PlannedUnit& u) {
        std::vector<std::pair<Kind, bool>> out;
        for (const PlanProblem& p : u.problems)
            out.emplace_back(p.kind, p.refuses);
        return out;
    };
    using K = std::vector<std::pair<Kind, bool>>;
    // The new address is outside the unit's gateway's subnet: asked about, as a single Save does.
    EXPECT_EQ(kinds(planned[0]),
              (K{{Kind::FieldRefused, true}, {Kind::GatewayOutside, false}, {Kind::DuplicateInPlan, true}}));
    EXPECT_EQ(planned[0].problems[0].field, FieldId::Relay2);
    // A port past 65535 is typed as it stands and refused by the single Save's checks.
    EXPECT_EQ(kinds(planned[1]), (K{{Kind::SaveRefused, true}, {Kind::DuplicateInPlan, true}}));
    // Both keep the factory address: asked about, not refused.
    EXPECT_EQ(kinds(planned[2]), (K{{Kind::DuplicateInPlan, false}}));
    EXPECT_EQ(kinds(planned[3]), (K{{Kind::DuplicateInPlan, false}}));
}

} // namespace
} // namespace orv
