// `orvanta plan` and `orvanta apply` against simulated units over real UDP: four UB3 units
// fresh from the factory (one address, one password), a unit the plan leaves alone and a
// unit with another password. One table of runs in order, each saying what every unit
// received: nothing at all when a row is refused, exactly the single save's SETT for each
// planned unit otherwise, and nothing again for a unit that already has its values.
#include "core/commission_plan.h"
#include "core/field_table.h"
#include "core/formats.h"
#include "core/text_codec.h"

#include "cli_e2e_support.h"

#include <gtest/gtest.h>

#include <map>

namespace orv {
namespace {

// Hex text of the ASCII letters S, E, T, T. It picks saves out of the recorded datagrams, and the
// dry-run case looks for the same four bytes, spaced, in the printed output.
constexpr std::string_view SETT = "53455454";

// The units by the sims that hold them (environment variables naming their record files).
struct SimUnitRef {
    // Twelve hex digits without separators. The same text keys the maps of expected datagrams and
    // earlier counts, so both lookups must use this form and not the one Mac() returns.
    const char* macHex;
    // Holds the name of an environment variable, resolved through Env() at each use. A1 to A4
    // share one record, so a lookup needs the MAC as well to tell them apart.
    const char* record;
};
constexpr SimUnitRef A1{"020000000a01", "REC_FACTORY"};
constexpr SimUnitRef A2{"020000000a02", "REC_FACTORY"};
constexpr SimUnitRef A3{"020000000a03", "REC_FACTORY"};
constexpr SimUnitRef A4{"020000000a04", "REC_FACTORY"};
constexpr SimUnitRef OUTSIDE{"020000000b01", "REC_OUTSIDE"}; // never in a plan; at 10.213.0.150
constexpr SimUnitRef OTHER_PASSWORD{"020000000c01", "REC_OTHER"};
// The checks that a unit received nothing loop over this array, so a unit left out of it could be
// sent a save without any test noticing.
constexpr SimUnitRef ALL[] = {A1, A2, A3, A4, OUTSIDE, OTHER_PASSWORD};

std::string Mac(const SimUnitRef& u) {
    return MacText(FromHex(u.macHex), false);
}

// The count covers all that the record holds so far, not one run, so a test of a single run has to
// compare it with a count taken before.
std::size_t SettCount(const SimUnitRef& u) {
    return Recorded(Env(u.record), Family::Ub3, SETT, u.macHex).size();
}

using Values = std::vector<std::pair<std::string, std::string>>;
// Values keeps its order, and the table test relies on that: it changes an address through
// values[0], which Door() fills with the ip.
struct PlanLine {
    SimUnitRef unit;
    Values values;
};

// Builds the plan text with seven cells in each row, in the order of the header; the two must
// change together. A field that the line lacks becomes an empty cell, so a Door() row ends in a
// comma because it has no port. Nothing is quoted, so a value must not contain a comma.
std::string PlanCsv(const std::vector<PlanLine>& lines, const std::vector<std::string>& extraMacs = {}) {
    std::string text = "mac,family,ip,netmask,gateway,name,port\n";
    const auto cell = [](const Values& v, const char* name) {
        for (const auto& [n, value] : v)
            if (n == name)
                return value;
        return std::string();
    };
    for (const PlanLine& l : lines)
        text += Mac(l.unit) + ",ub3," + cell(l.values, "ip") + "," + cell(l.values, "netmask") + "," +
                cell(l.values, "gateway") + "," + cell(l.values, "name") + "," + cell(l.values, "port") +
                "\n";
    for (const std::string& mac : extraMacs)
        text += mac + ",ub3,10.213.0.99,,,,\n";
    return text;
}

class CommissionCliE2e : public testing::Test {
protected:
    // mkdtemp replaces the X's in place, which is why the template is a local array and not a
    // pointer to a literal.
    void SetUp() override {
        char dir[] = "/tmp/orv-commission-e2e.XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override { std::system(("rm -rf " + Quote(m_dir)).c_str()); }

    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // program opens the path. Each call overwrites the same plan.csv.
    std::string WritePlan(const std::string& text) {
        const std::string path = m_dir + "/plan.csv";
        std::ofstream(path) << text;
        return path;
    }
    // The program with a data directory of its own: its save log is the test's to read.
    Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        return Orvanta(With(args), input, "C", "XDG_DATA_HOME=" + Quote(m_dir) + " ");
    }
    // The directory lasts for one test, so the log gathers the lines of all runs made in that
    // test. The path has to stay below the XDG_DATA_HOME that Run() sets.
    std::string SaveLog() {
        return ReadFile(m_dir + "/Halvery_OrvantaDetector/OrvantaDetector/save-log.jsonl");
    }
    // The SETT the single save sends for each planned unit, from its answer now.
    std::map<std::string, Bytes> Expected(const std::vector<PlanLine>& lines) {
        // Has to run before the program does: the datagram is built from the unit's present
        // answer, and a save changes that. The bytes come from MakeUnitPlan and PlannedSave, so a
        // match shows that the command sends what these functions give, not that their encoding is
        // right.
        std::vector<UnitValues> units;
        for (const PlanLine& l : lines) {
            UnitValues v{AnswerOf(Family::Ub3, l.unit.macHex), {}};
            // The result of FieldIdOf is dereferenced unchecked, so plan lines may use only names
            // it knows.
            for (const auto& [name, value] : l.values)
                v.values.emplace_back(*FieldIdOf(name), value);
            units.push_back(std::move(v));
        }
        const PlanContext context{0x0AD50001, 0xFFFFFF00, {0x0AD50096}, m_codec};
        std::map<std::string, Bytes> out;
        // The loop below pairs planned[i] with lines[i], so it counts on one result for each unit,
        // in the order given. The password there must equal the one the table test writes to
        // standard input.
        const std::vector<PlannedUnit> planned = MakeUnitPlan(Family::Ub3, units, context);
        for (std::size_t i = 0; i < lines.size(); ++i)
            out[lines[i].unit.macHex] = PlannedSave(Family::Ub3, planned[i], "1234", m_codec).datagram;
        return out;
    }

    std::string m_dir;
    CTextCodec m_codec{"CP1252"};
};

// The ip stays first because callers overwrite values[0]. The name has a fixed zero before n, so
// only 1 to 9 give two digits: 3 becomes Door-03, while 10 would become Door-010.
Values Door(int n, const std::string& ip) {
    return {{"ip", ip},
            {"netmask", "255.255.255.0"},
            {"gateway", "10.213.0.254"},
            {"name", "Door-0" + std::to_string(n)}};
}

TEST_F(CommissionCliE2e, PlanWritesTheUnitsNumberedAndAddressedInMacOrder) {
    // All six units are listed, including the one with another password, since no password is
    // given here. With step 2 the addresses run 101, 103 and so on to 111. No gateway is asked
    // for, and the expected header has no such column.
    const Result r = Run({"plan", "--family", "ub3", "--first-ip", "10.213.0.101", "--step", "2", "--order",
                          "mac", "--netmask", "255.255.255.0", "--name", "Door-{n:02}"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string adapter = Env("ORV_E2E_ADAPTER");
    EXPECT_EQ(r.out, "mac,family,adapter,ip,netmask,name\n"
                     "02:00:00:00:0a:01,ub3," +
                         adapter +
                         ",10.213.0.101,255.255.255.0,Door-01\n"
                         "02:00:00:00:0a:02,ub3," +
                         adapter +
                         ",10.213.0.103,255.255.255.0,Door-02\n"
                         "02:00:00:00:0a:03,ub3," +
                         adapter +
                         ",10.213.0.105,255.255.255.0,Door-03\n"
                         "02:00:00:00:0a:04,ub3," +
                         adapter +
                         ",10.213.0.107,255.255.255.0,Door-04\n"
                         "02:00:00:00:0b:01,ub3," +
                         adapter +
                         ",10.213.0.109,255.255.255.0,Door-05\n"
                         "02:00:00:00:0c:01,ub3," +
                         adapter + ",10.213.0.111,255.255.255.0,Door-06\n");
    // A plan one save would refuse is not written: every unit's problem is named.
    const Result refused = Run({"plan", "--family", "ub3", "--first-ip", "10.213.0.1", "--netmask",
                                "255.255.255.0", "--format", "json"});
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("02:00:00:00:0a:01"), std::string::npos) << refused.err; // this PC's address
    // An absolute zero, so it holds only while the units have had no save; the table test sends
    // four.
    for (const SimUnitRef& u : ALL)
        EXPECT_EQ(SettCount(u), 0u) << u.macHex;
}

TEST_F(CommissionCliE2e, ApplyRunsTheTableOfPlans) {
    const std::vector<PlanLine> full = {{A1, Door(1, "10.213.0.101")},
                                        {A2, Door(2, "10.213.0.103")},
                                        {A3, Door(3, "10.213.0.105")},
                                        {A4, Door(4, "10.213.0.107")},
                                        {OTHER_PASSWORD, Door(5, "10.213.0.109")}};
    const std::vector<PlanLine> firstTwo = {full[0], full[1]};
    // Each variant below breaks one thing in an otherwise good plan of two units, so a refusal can
    // have only that cause. Here A2 takes the address of A1.
    std::vector<PlanLine> duplicate = firstTwo;
    duplicate[1].values[0].second = "10.213.0.101";
    std::vector<PlanLine> badPort = firstTwo;
    // 70000 is above 65535, the highest port number.
    badPort[0].values.emplace_back("port", "70000");
    std::vector<PlanLine> outsidesAddress = firstTwo;
    outsidesAddress[0].values[0].second = "10.213.0.150";
    // An address this PC cannot reach: a warning, not a refusal.
    std::vector<PlanLine> outsideSubnet = firstTwo;
    outsideSubnet[0].values = {{"name", "Far"}, {"ip", "192.168.9.10"}};
    // Leaves out the unit with another password, so that a repeated run can end with code 0.
    const std::vector<PlanLine> factoryUnits = {full[0], full[1], full[2], full[3]};

    struct Case {
        const char* what;
        std::string plan;
        std::vector<std::string> args;
        int code;
        std::vector<PlanLine> sentTo;    // each receives exactly its planned SETT
        std::vector<std::string> outHas; // in standard output
        std::vector<std::string> errHas; // in standard error
    };
    const std::string missing = "02:00:00:00:ff:01";
    // The order matters, as the units keep what they were sent. The first seven cases send
    // nothing, so the dry runs still see the factory address 192.168.1.100. The eighth saves A1
    // and A2, the ninth finds those unchanged and saves A3 and A4, and the last finds all four
    // unchanged.
    const Case cases[] = {
        {"dry run: changes and masked bytes, nothing sent",
         PlanCsv(full),
         {"--dry-run"},
         0,
         {},
         {"02:00:00:00:0a:01: ip 192.168.1.100 -> 10.213.0.101", "53 45 54 54", "** **"},
         {"02:00:00:00:0c:01: the password does not open this unit", "Dry run: nothing was sent."}},
        {"dry run as JSON: each unit's state before anything is sent",
         PlanCsv(full),
         {"--dry-run", "--format", "json"},
         0,
         {},
         {"{\"mac\":\"02:00:00:00:0a:01\",\"state\":\"waiting\",\"differing\":[],\"changes\":[{\"field\":"
          "\"ip\","
          "\"old\":\"192.168.1.100\",\"new\":\"10.213.0.101\"}",
          "{\"mac\":\"02:00:00:00:0c:01\",\"state\":\"wrong-password\""},
         {"02:00:00:00:0c:01: the password does not open this unit", "Dry run: nothing was sent."}},
        {"two units on one address",
         PlanCsv(duplicate),
         {},
         3,
         {},
         {},
         {"02:00:00:00:0a:02: ", "10.213.0.101", "Nothing was sent: "}},
        {"a port one save refuses", PlanCsv(badPort), {}, 3, {}, {}, {"02:00:00:00:0a:01: "}},
        {"the address of a unit outside the plan",
         PlanCsv(outsidesAddress),
         {},
         3,
         {},
         {},
         {"02:00:00:00:0a:01: ", "10.213.0.150"}},
        {"a warning without --force",
         PlanCsv(outsideSubnet),
         {},
         3,
         {},
         {},
         {"02:00:00:00:0a:01: warning: ", "Add --force"}},
        {"a MAC that does not answer",
         PlanCsv(firstTwo, {missing}),
         {},
         2,
         {},
         {},
         {"02:00:00:00:ff:01: no unit with this MAC answered", "--skip-missing"}},
        {"the rest with --skip-missing",
         PlanCsv(firstTwo, {missing}),
         {"--skip-missing", "--format", "csv"},
         0,
         firstTwo,
         {"02:00:00:00:0a:01,confirmed", "02:00:00:00:0a:02,confirmed"},
         {"02:00:00:00:ff:01: not found, skipped."}},
        {"the whole plan: two unchanged, two sent, one wrong password",
         PlanCsv(full),
         {"--format", "csv"},
         4,
         {full[2], full[3]},
         {"02:00:00:00:0a:01,unchanged", "02:00:00:00:0a:03,confirmed", "02:00:00:00:0c:01,wrong-password"},
         {"2 confirmed, 2 unchanged, 1 not confirmed."}},
        {"the same plan again: all unchanged",
         PlanCsv(factoryUnits),
         {"--format", "json"},
         0,
         {},
         {R"("mac":"02:00:00:00:0a:04","state":"unchanged")"},
         {"0 confirmed, 4 unchanged, 0 not confirmed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::size_t> before;
        // Records grow from case to case, so the counts are taken afresh before each run.
        for (const SimUnitRef& u : ALL)
            before[u.macHex] = SettCount(u);
        const std::map<std::string, Bytes> expected = Expected(c.sentTo);
        std::vector<std::string> args = {"apply", WritePlan(c.plan), "--password-stdin", "--confirm-wait",
                                         "2000"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Run(args, "1234\n");
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        for (const std::string& s : c.outHas)
            EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
        for (const std::string& s : c.errHas)
            EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
        for (const SimUnitRef& u : ALL) {
            const auto sent = Recorded(Env(u.record), Family::Ub3, SETT, u.macHex);
            const auto planned = expected.find(u.macHex);
            // With an empty sentTo the map is empty, and this branch then checks every unit for
            // silence.
            if (planned == expected.end()) {
                EXPECT_EQ(sent.size(), before[u.macHex]) << u.macHex << " received something";
                continue;
            }
            // A fatal check, because back() on an empty list is undefined and later cases build on
            // this save having arrived.
            ASSERT_EQ(sent.size(), before[u.macHex] + 1) << u.macHex;
            EXPECT_EQ(sent.back(), planned->second) << u.macHex;
        }
    }
    // Every unit of a run that sent got its line; those that got nothing say why.
    const std::string log = SaveLog();
    // The log is searched for MACs in upper case, while the program's output is matched in lower
    // case.
    for (const char* line : {R"("mac":"02:00:00:00:0A:03","event":"save","result":"confirmed")",
                             R"("mac":"02:00:00:00:0A:01","event":"save","result":"unchanged")",
                             R"("mac":"02:00:00:00:0C:01","event":"save","result":"wrong-password")"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

} // namespace
} // namespace orv
