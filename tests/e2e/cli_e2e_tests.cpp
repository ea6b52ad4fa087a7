// The command-line tool against simulated units over real UDP (scripts/e2e-netns): what it
// prints in each format, its exit status, and the exact bytes a unit receives from `set`
// and `passwd`, compared with what the core builds from the window's panel for the same
// change. The units record what they receive into files the test reads.
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/save_checks.h"
#include "core/text_codec.h"
#include "core/unit_fields.h"
#include "platform/instance_guard.h"

#include "cli_e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {
namespace {

class CliE2e : public testing::Test {
protected:
    // The expected datagrams are built with this codec, so its code page has to be the one the
    // tool uses; a refusal message further down names CP1252.
    CTextCodec m_codec{"CP1252"};
};

// What `list` prints: for people a table of the shared fields, for programs typed JSON and
// CSV with LF line ends; the count per family on standard error, never in the output.
TEST_F(CliE2e, ListInEveryFormat) {
    // The adapter's address appears in the wide, JSON and CSV output, so the expected text is put
    // together at run time.
    const std::string adapter = Env("ORV_E2E_ADAPTER");
    // Used by several cases, because --expect changes the exit status and standard error but not
    // the table. A dash stands for a field the family does not have, here relay1 and port.
    const std::string relayTable = "family             mac                ip           netmask        "
                                   "gateway      dhcp  name     relay1  port\n"
                                   "Orvanta RL Server  02:00:00:00:01:01  192.168.7.5  255.255.255.0  "
                                   "192.168.7.1  0     Relay-A  -       -\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
        std::string err;
    };
    // The formats treat the same value differently. DHCP is 0 in the table and CSV but false in
    // JSON, where the port is a number too. The UB2 name holds a comma and quotes, so JSON puts a
    // backslash before each quote while CSV wraps the cell and doubles them. --columns also sets
    // the order: port,mac prints the port first. Too few answers exit with 2 and keep the table,
    // while an unknown column exits with 1 and prints no table.
    const std::vector<Case> cases = {
        {{"--family", "relay"}, 0, relayTable, "orvanta: 1 unit: RL Server 1\n"},
        {{"--family", "relay", "--wide"},
         0,
         "no  family             name     mac                ip           netmask        gateway      dhcp  "
         "adapter\n"
         "1   Orvanta RL Server  Relay-A  02:00:00:00:01:01  192.168.7.5  255.255.255.0  192.168.7.1  0    "
         " " +
             adapter + "\n",
         "orvanta: 1 unit: RL Server 1\n"},
        {{"--family", "relay", "--format", "json"},
         0,
         "[\n  {\"no\": 1, \"family\": \"relay\", \"name\": \"Relay-A\", \"mac\": \"02:00:00:00:01:01\", "
         "\"ip\": "
         "\"192.168.7.5\", \"netmask\": \"255.255.255.0\", \"gateway\": \"192.168.7.1\", \"dhcp\": false, "
         "\"adapter\": \"" +
             adapter + "\"}\n]\n",
         "orvanta: 1 unit: RL Server 1\n"},
        {{"--family", "ub2", "--format", "json"},
         0,
         "[\n  {\"no\": 1, \"family\": \"ub2\", \"name\": \"=SMS, \\\"A\\\"\", \"mac\": "
         "\"02:00:00:00:03:01\", "
         "\"ip\": \"192.168.7.20\", \"netmask\": \"255.255.255.0\", \"gateway\": \"192.168.7.1\", \"dhcp\": "
         "false, \"relay1\": \"10.0.0.250\", \"relay2\": \"10.0.0.5\", \"port\": 7000, \"adapter\": \"" +
             adapter + "\"}\n]\n",
         "orvanta: 1 unit: PX SMS 1\n"},
        {{"--family", "ub2", "--format", "csv"},
         0,
         "no,family,name,mac,ip,netmask,gateway,dhcp,relay1,relay2,port,adapter\n"
         "1,ub2,\"=SMS, \"\"A\"\"\",02:00:00:00:03:01,192.168.7.20,255.255.255.0,192.168.7.1,0,10.0.0.250,"
         "10.0.0.5,7000," +
             adapter + "\n",
         "orvanta: 1 unit: PX SMS 1\n"},
        {{"--family", "ub2", "--format", "csv", "--columns", "mac,port,adapter"},
         0,
         "mac,port,adapter\n02:00:00:00:03:01,7000," + adapter + "\n",
         "orvanta: 1 unit: PX SMS 1\n"},
        {{"--family", "ub2", "--columns", "port,mac"},
         0,
         "port  mac\n7000  02:00:00:00:03:01\n",
         "orvanta: 1 unit: PX SMS 1\n"},
        // --expect: too few units answering fails, and what did answer is still printed.
        {{"--family", "relay", "--expect", "1"}, 0, relayTable, "orvanta: 1 unit: RL Server 1\n"},
        {{"--family", "relay", "--expect", "2"},
         2,
         relayTable,
         "orvanta: 1 unit: RL Server 1\norvanta: fewer units answered than expected: 1 of 2 (--expect).\n"},
        {{"--family", "relay", "--columns", "mac,password"},
         1,
         "",
         "orvanta: unknown column 'password'. Columns: no family name mac ip netmask gateway dhcp relay1 "
         "relay2 "
         "port mode wifi ap ap-auth ap-ssid sta sta-auth sta-ssid sta-mac sta-ip sta-netmask sta-gateway "
         "sta-dhcp adapter\n"},
    };
    for (const Case& c : cases) {
        // Because --adapter is already among the arguments, the Orvanta helper does not add it a
        // second time.
        std::vector<std::string> args = {"list", "--adapter", adapter};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Orvanta(With(args));
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }

    // Every family, on every adapter: every unit in the table, no password.
    const Result table = Orvanta(With({"list"}));
    ASSERT_EQ(table.code, 0) << table.err;
    // The first column is as wide as its longest cell plus two: Orvanta RL Server has 17
    // characters, which makes 19.
    EXPECT_EQ(table.out.substr(0, 19), "family             ");
    for (const char* mac : {"02:00:00:00:01:01", "02:00:00:00:02:01", "02:00:00:00:03:01",
                            "02:00:00:00:04:01", "02:00:00:00:05:01"})
        EXPECT_NE(table.out.find(mac), std::string::npos) << mac;
    // With several units the count says units, where the single-unit cases above say unit. The
    // start of the line is left open because the total depends on how many units are simulated.
    EXPECT_NE(table.err.find(" units: RL Server "), std::string::npos) << table.err;
    EXPECT_EQ(table.err.find("password"), std::string::npos);
    EXPECT_EQ(table.out.find("1234"), std::string::npos); // no password shows
}

// The adapters a search can use, as --adapter and the shell's completion take them: this
// namespace's two links, never loopback.
TEST_F(CliE2e, AdaptersAreTheOnesASearchCanUse) {
    const Result csv = Orvanta({"adapters", "--format", "csv"});
    EXPECT_EQ(csv.code, 0) << csv.err;
    // The whole output is compared, so one extra adapter, such as loopback, would fail the test.
    // The order is fixed as well.
    EXPECT_EQ(csv.out, "address,interface\n" + Env("ORV_E2E_ADAPTER") + ",orve2e0\n" +
                           Env("ORV_E2E_ADAPTER2") + ",orve2e2\n");
    const Result table = Orvanta({"adapters"});
    // The header's padding fits addresses of ten characters: the word address and five spaces make
    // 12 columns, ten plus the gap of two. Other address lengths in the test setup would need
    // another header here.
    EXPECT_EQ(table.out, "address     interface\n" + Env("ORV_E2E_ADAPTER") + "  orve2e0\n" +
                             Env("ORV_E2E_ADAPTER2") + "  orve2e2\n");
    // The command takes no operand, so an interface name after it is a usage mistake.
    EXPECT_EQ(Orvanta({"adapters", "eth0"}).code, 1);
}

TEST_F(CliE2e, ShowOneUnit) {
    const Result r = Orvanta(With({"show", "02:00:00:00:04:01", "--family", "ub3"}));
    ASSERT_EQ(r.code, 0) << r.err;
    // Values line up behind the longest field name. sta-netmask has 11 characters, so values start
    // after 13 columns and name is followed by 9 spaces.
    const std::vector<std::string> expected = {"name         Wifi-1", "sta-mac      02:01:00:00:00:01",
                                               "ap-ssid      Wifi-1", "wifi         1"};
    // The line end is part of the search, so a longer value that merely starts with the expected
    // one does not pass.
    for (const std::string& line : expected)
        EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;

    // A well-formed MAC that nobody answers for is a search without result and exits with 2. The
    // address with five groups further down is a typing mistake and exits with 1.
    const Result missing = Orvanta(With({"show", "02:00:00:00:99:99"}));
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("no unit with MAC 02:00:00:00:99:99 answered"), std::string::npos)
        << missing.err;

    const Result bad = Orvanta({"show", "02:00:00:00:99"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "orvanta: '02:00:00:00:99' is not a MAC address; write it as 00:1a:2b:3c:4d:5e.\n");
}

TEST_F(CliE2e, PortTakenIsNamed) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // This is the port a ub2 search needs. Binding it on all addresses also blocks it on the
    // test's adapter, so the tool's own bind fails.
    any.sin_port = htons(4724);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    // The socket has to stay open for the whole run. It is closed before the checks, so a failed
    // check cannot leave the port taken for later tests.
    const Result r = Orvanta(With({"list", "--family", "ub2"}));
    ::close(fd);
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.out, "");
    // The window program's guard is free here, so the message can only say that it may be the
    // holder. The next test holds the guard and gets the definite wording.
    EXPECT_EQ(r.err,
              "orvanta: UDP port 4724 on " + Env("ORV_E2E_ADAPTER") +
                  " cannot be used: Address already in use.\n"
                  "orvanta: Another program holds it (the window program OrvantaDetector may): close it, "
                  "then try again.\n");
}

// While the window program runs (its single-instance guard held) it is named plainly.
TEST_F(CliE2e, PortHeldByTheWindowProgram) {
    // Held until the end of the test, so the tool sees the window program as running throughout
    // its search.
    const CInstanceGuard window;
    // If something else already holds the guard the test stops here, since the situation it
    // describes could not be set up.
    ASSERT_TRUE(window.Acquired());
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    // Port 2057 is the relay server's. The command below gives no family, so the search covers the
    // families and runs into this one.
    own.sin_port = htons(2057);
    ::inet_pton(AF_INET, Env("ORV_E2E_ADAPTER").c_str(), &own.sin_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own), 0);
    const Result r = Orvanta(With({"show", "02:00:00:00:01:01"}));
    ::close(fd);
    EXPECT_EQ(r.code, 5);
    // The exit status is 5 as for any taken port; the second line is what differs, naming the
    // running program without a may.
    EXPECT_EQ(r.err,
              "orvanta: UDP port 2057 on " + Env("ORV_E2E_ADAPTER") +
                  " cannot be used: Address already in use.\n"
                  "orvanta: The window program OrvantaDetector is running and holds the units' ports: close "
                  "it, or use it instead.\n");
}

TEST_F(CliE2e, HelpAndVersion) {
    const Result version = Orvanta({"--version"});
    EXPECT_EQ(version.code, 0);
    // Compares just the start, so the test does not change with the version number.
    EXPECT_EQ(version.out.rfind("orvanta ", 0), 0u);
    EXPECT_EQ(Orvanta({"-V"}).out, version.out);
    // Each command must answer to all three ways of asking, with its own usage line first and exit
    // status 0. A new command belongs in this list.
    for (const char* command :
         {"list", "show", "set", "passwd", "plan", "apply", "diff", "adapters", "help"}) {
        const std::string usage = std::string("Usage: orvanta ") + command;
        for (const std::vector<std::string>& asked :
             {std::vector<std::string>{command, "--help"}, {command, "-h"}, {"help", command}}) {
            const Result help = Orvanta(asked);
            EXPECT_EQ(help.code, 0);
            EXPECT_EQ(help.out.rfind(usage, 0), 0u) << asked[0] << " " << asked[1] << "\n" << help.out;
        }
    }
    for (const std::vector<std::string>& asked : {std::vector<std::string>{"help"}, {"-h"}, {"--help"}}) {
        const Result help = Orvanta(asked);
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.rfind("Usage: orvanta COMMAND", 0), 0u) << help.out;
    }
    const Result unknown = Orvanta({"help", "lsit"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err, "orvanta: unknown command 'lsit'. Run 'orvanta --help' for the commands.\n");
    // No arguments at all is a mistake: the same usage text goes to standard error and the exit
    // status is 1. Asked for, it goes to standard output with 0.
    const Result none = Orvanta({});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err.rfind("Usage: orvanta COMMAND", 0), 0u);
    // No option is given for the language; the LANG and LC_ALL variables set by the helper are
    // enough to choose Korean.
    const Result korean = Orvanta({"list", "--help"}, "", "ko_KR.UTF-8");
    EXPECT_EQ(korean.out.rfind("사용법: orvanta list", 0), 0u) << korean.out;
}

// A unit is known by adapter, family and MAC. One MAC answering as two units (here in two
// families) is never settled by taking the first answer, and --force does not settle it.
TEST_F(CliE2e, OneMacAsTwoUnitsIsNeverGuessed) {
    const std::string adapter = Env("ORV_E2E_ADAPTER");
    // None of these names a family, which is the one thing missing. The second and third add
    // --force, to show that it lifts other refusals but not this one.
    const std::vector<std::vector<std::string>> commands = {
        {"set", "02:00:00:00:07:01", "name=X", "--password-stdin"},
        {"set", "02:00:00:00:07:01", "name=X", "--password-stdin", "--force"},
        {"passwd", "02:00:00:00:07:01", "--password-stdin", "--force"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args.back());
        // Two lines serve all three commands: set takes the device password from the first, and
        // passwd reads the current password and then the new one.
        const Result r = Orvanta(With(args), "1234\n1234\n");
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("orvanta: 02:00:00:00:07:01 answered 2 times, as more than one unit:\n", 0), 0u)
            << r.err;
        // Each unit's line is checked in two pieces, before and after the parenthesis, so the text
        // inside it is not compared.
        for (const std::string& line : std::vector<std::string>{
                 "  Orvanta PX RL (--family ub) on adapter " + adapter + " (", "), IP address 192.168.7.71\n",
                 "  Orvanta PX™ 2 (--family ub3) on adapter " + adapter + " (",
                 "), IP address 192.168.7.73\n",
                 "orvanta: Nothing was sent. Name the one unit meant with --family"})
            EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    }
    // In the record file a space separates the sender from the bytes in hex, so a pattern with a
    // leading space matches only at the start of a datagram. 53 45 are the letters SE and 50 41
    // are PA. The whole file is searched, whichever unit a datagram names.
    EXPECT_EQ(ReadFile(Env("REC_SAME_UB")).find(" 5345"), std::string::npos); // no SETT
    EXPECT_EQ(ReadFile(Env("REC_SAME_UB")).find(" 5041"), std::string::npos); // no PASS
    EXPECT_EQ(ReadFile(Env("REC_SAME_UB3")).find(" 5345"), std::string::npos);
    EXPECT_EQ(ReadFile(Env("REC_SAME_UB3")).find(" 5041"), std::string::npos);

    // --family names the one unit.
    const Result picked = Orvanta(
        With({"set", "02:00:00:00:07:01", "name=X", "--family", "ub3", "--password-stdin", "--dry-run"}),
        "1234\n");
    EXPECT_EQ(picked.code, 0) << picked.err;
    // A dry run prints 334 bytes as two digits each with a space between them and a line end after
    // the last, which gives 334 * 3 characters.
    EXPECT_EQ(picked.out.size(), 334u * 3);

    // show prints every answer, each under its family and adapter.
    const Result shown = Orvanta(With({"show", "02:00:00:00:07:01"}));
    // Showing changes nothing, so several answers are no error here as they are for set and
    // passwd.
    EXPECT_EQ(shown.code, 0) << shown.err;
    for (const std::string& part :
         std::vector<std::string>{"Orvanta PX RL (--family ub) on adapter " + adapter + " (",
                                  "Orvanta PX™ 2 (--family ub3) on adapter " + adapter + " (",
                                  "name     Same-UB\n", "name         Same-UB3\n"})
        EXPECT_NE(shown.out.find(part), std::string::npos) << part << "\n" << shown.out;
    const Result json = Orvanta(With({"show", "02:00:00:00:07:01", "--format", "json"}));
    EXPECT_NE(json.out.find("\"family\": \"ub\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"family\": \"ub3\""), std::string::npos) << json.out;
}

// One unit reached through two adapters answers on each: a save must name the adapter, and
// then goes out on that adapter only.
TEST_F(CliE2e, OneMacOnTwoAdaptersIsNeverGuessed) {
    const std::string first = Env("ORV_E2E_ADAPTER"), second = Env("ORV_E2E_ADAPTER2");
    // The second half of the test names this adapter in its command, so an empty variable must
    // stop the test first.
    ASSERT_FALSE(second.empty());
    // The search has to run on all adapters to meet the unit twice. --force is given to show that
    // it does not pick one of the two.
    const Result refused = Orvanta(
        With({"set", "02:00:00:00:08:01", "name=X", "--adapter", "all", "--password-stdin", "--force"}),
        "1234\n");
    EXPECT_EQ(refused.code, 3);
    for (const std::string& part : std::vector<std::string>{
             "02:00:00:00:08:01 answered 2 times, as more than one unit:\n",
             "  Orvanta PX™ 2 (--family ub3) on adapter " + first + " (",
             "  Orvanta PX™ 2 (--family ub3) on adapter " + second + " (", "orvanta: Nothing was sent."})
        EXPECT_NE(refused.err.find(part), std::string::npos) << part << "\n" << refused.err;
    // Checked before the next command, so any save found in the file afterwards comes from that
    // one.
    EXPECT_EQ(ReadFile(Env("REC_LINKS")).find(" 5345"), std::string::npos); // no SETT

    const Result saved = Orvanta(With({"set", "02:00:00:00:08:01", "name=Second", "--adapter", second,
                                       "--password-stdin", "--confirm-wait", "300"}),
                                 "1234\n");
    EXPECT_EQ(saved.code, 0) << saved.err;
    std::vector<std::string> senders;
    // A line starts with the sender's address and a colon, so cutting at the colon leaves the
    // adapter a save came from.
    std::istringstream lines(ReadFile(Env("REC_LINKS")));
    for (std::string line; std::getline(lines, line);)
        if (line.find(" 53455454") != std::string::npos)
            senders.push_back(line.substr(0, line.find(':')));
    // The exact list is compared: one save, sent from the second adapter. A copy through the first
    // adapter or a repeated save would add an entry.
    EXPECT_EQ(senders, std::vector<std::string>{second});
}

// A MAC no single unit can own (here a multicast one) is refused unless forced.
TEST_F(CliE2e, AnOddMacNeedsForce) {
    // The lowest bit of the first byte marks a group address, and 01 has it set. The MAC is typed
    // in lower case here and comes back in upper case in the message.
    const Result refused =
        Orvanta(With({"set", "01:00:5e:00:00:01", "name=X", "--password-stdin"}), "1234\n");
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(
        refused.err,
        "orvanta: 01:00:5E:00:00:01 is not a MAC address a single unit can own (all zeros, broadcast or "
        "multicast): the unit is misconfigured, or the answer is forged.\n"
        "orvanta: Nothing was sent. Add --force to send it anyway.\n");
    EXPECT_EQ(ReadFile(Env("REC_ODD")).find(" 5345"), std::string::npos);
    // The dry run shows that --force gets past the check without changing the simulated unit.
    const Result forced = Orvanta(
        With({"set", "01:00:5e:00:00:01", "name=X", "--password-stdin", "--force", "--dry-run"}), "1234\n");
    EXPECT_EQ(forced.code, 0) << forced.err;
}

// A number in a --from file is judged as written: 1e12 is not port 1.
TEST_F(CliE2e, FromFileNumbersAreNotCut) {
    const std::string path = Env("CLI_E2E_DIR") + "/port-1e12.json";
    std::ofstream(path) << "{\"port\": 1e12}\n";
    // Other tests save to this unit as well, so the count before is kept and compared instead of
    // expecting none.
    const std::size_t before = Recorded(Env("REC_UB"), Family::Ub, "53455454", "020000000201").size();
    const Result r = Orvanta(
        With({"set", "02:00:00:00:02:01", "--from", path, "--password-stdin", "--family", "ub"}), "1234\n");
    // If reading stopped at the letter e, the port would be 1, which is a valid number, and the
    // save would go out. The refusal shows that the whole number was judged.
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "orvanta: Server port is not correct.\n");
    EXPECT_EQ(Recorded(Env("REC_UB"), Family::Ub, "53455454", "020000000201").size(), before);
}

// Two different answers for one MAC may be two devices: nothing is sent unless forced.
TEST_F(CliE2e, TwoAnswersNeedForce) {
    const Result refused =
        Orvanta(With({"set", "02:00:00:00:06:01", "name=Twin", "--password-stdin"}), "1234\n");
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(
        refused.err,
        "orvanta: 02:00:00:00:06:01: 2 different answers for this MAC. The list shows the first; another "
        "device may be using this MAC address.\n"
        "orvanta: Nothing was sent. Use --force to send to this MAC address anyway.\n");
    // The record file is looked at before the forced run. That run is a dry one, so this unit gets
    // no save from the test.
    EXPECT_TRUE(Recorded(Env("REC_TWIN"), Family::Ub3, "53455454", "020000000601").empty());
    const Result forced =
        Orvanta(With({"set", "02:00:00:00:06:01", "name=Twin", "--password-stdin", "--force", "--dry-run"}),
                "1234\n");
    EXPECT_EQ(forced.code, 0) << forced.err;
    // 53 45 54 54 are the letters SETT, so the forced run got as far as building a save.
    EXPECT_EQ(forced.out.substr(0, 11), "53 45 54 54");
}

// One table of changes: what the unit receives from `orvanta set` equals what the core
// builds from the window's panel showing the unit with the same change typed in.
TEST_F(CliE2e, SetSendsTheWindowsBytesAndConfirms) {
    struct Case {
        const char* what;
        Family family;
        const char* mac;
        std::vector<std::string> fields;
        std::string input;  // standard input: passwords
        // Filled in by hand, not with the tool's own editing code, so the two ways to the same
        // bytes stay independent.
        PanelValues panel;  // the window's panel after the same edit
        // Names the environment variable, not the file; it is looked up when the records are read.
        const char* record; // environment variable naming the sim's record file
    };
    PanelValues relay;
    // Addresses are held as one number with the first octet highest: C0 A8 07 06 is 192.168.7.6.
    relay.ip = 0xC0A80706; // 192.168.7.6
    relay.netmask = 0xFFFFFF00;
    relay.gateway = 0xC0A80701;
    // The flag after the text is false for fields that set refuses on that family: the name of a
    // relay server or a UB2, and the MAC.
    relay.name = {"Relay-A", false};

    PanelValues ub;
    ub.ip = 0xC0A8070A;
    ub.netmask = 0xFFFFFF00;
    ub.gateway = 0xC0A80701;
    ub.mac = {"02:00:00:00:02:01", false};
    ub.name = {"Gate-North-Entrance-0001", true}; // typed 30 characters, cut to 24
    ub.relay1 = {"10.0.0.250", true};
    ub.port = {"7100", true};
    // Three choices of which exactly one is ticked. The middle one is standalone; the others are
    // client, which other tests see as 0 in the record, and server, seen as 2.
    ub.modeChecked = {false, true, false};

    PanelValues ub2;
    // The three addresses are therefore left at their initial value in this panel; filling in the
    // unit's reported ones would describe a different edit.
    ub2.dhcp = true; // ticking DHCP cleared the addresses
    ub2.mac = {"02:00:00:00:03:01", false};
    ub2.name = {"=SMS, \"A\"", false};
    ub2.relay1 = {"relay.example", true};
    ub2.relay2 = {"10.0.0.5", true};
    ub2.port = {"7000", true};

    // Most of these values are simply what the simulated unit reports. They have to be written out
    // because the save is built from the whole panel, so a change to the simulated unit's settings
    // must be repeated here.
    PanelValues ub3;
    ub3.ip = 0x0A000001;
    ub3.netmask = 0xFF000000;
    ub3.gateway = 0x0A0000FE;
    ub3.mac = {"02:00:00:00:04:01", false};
    ub3.name = {"Wifi-1", true};
    ub3.relay1 = {"10.0.0.250", true};
    ub3.port = {"7000", true};
    ub3.apEnabled = true;
    ub3.apAuth = 0;
    ub3.apSsid = {"Wifi-1", true};
    // The value comes from the second line of standard input: ap-password=- on the command line
    // says to read it there.
    ub3.apPassword = {"new-ap-key", true};
    ub3.staEnabled = true;
    // The value that sta-auth=NONE gives.
    ub3.staAuth = 3;
    ub3.staSsid = {"OrvantaNet", true};
    ub3.staPassword = {"12345678", true};
    ub3.staIp = 0xAC100901; // 172.16.9.1
    ub3.staNetmask = 0xFFF00000;
    ub3.staGateway = 0xAC1000FE;

    // The input starts with the device password, followed by a Wi-Fi key where the fields ask for
    // one. The relay server has no password, so its input is empty although --password-stdin is
    // given.
    const Case cases[] = {
        {"relay address", Family::Relay, "020000000101", {"ip=192.168.7.6"}, "", relay, "REC_RELAY"},
        {"ub name, port, mode",
         Family::Ub,
         "020000000201",
         {"name=Gate-North-Entrance-0001-extra", "port=7100", "mode=standalone"},
         "1234\n",
         ub,
         "REC_UB"},
        {"ub2 dhcp and relay1",
         Family::Ub2,
         "020000000301",
         {"dhcp=1", "relay1=relay.example"},
         "1234\n",
         ub2,
         "REC_UB2"},
        {"ub3 wifi",
         Family::Ub3,
         "020000000401",
         {"ap=1", "ap-password=-", "sta-auth=NONE", "sta-ip=172.16.9.1"},
         "1234\nnew-ap-key\n",
         ub3,
         "REC_UB3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is fetched now, not written into the test, because earlier tests may have
        // changed the unit. It must be read before the save, since both the tool and the expected
        // datagram start from it.
        const Bytes stored = AnswerOf(c.family, c.mac);
        ASSERT_FALSE(stored.empty());
        const Bytes expected = c.family == Family::Relay
                                   ? BuildRelaySave(stored, c.panel, m_codec)
                                   : BuildDeviceSave(c.family, stored, c.panel, m_codec).datagram;
        // An empty datagram would mean that the panel itself was turned down, and the comparisons
        // below would have nothing to check.
        ASSERT_FALSE(expected.empty());
        const std::string macText = MacText(FromHex(c.mac), false);
        std::vector<std::string> args = {"set",
                                         macText,
                                         "--family",
                                         std::string(FamilyName(c.family)),
                                         "--password-stdin",
                                         "--confirm-wait",
                                         "300"};
        args.insert(args.end(), c.fields.begin(), c.fields.end());

        // A dry run prints the bytes, the passwords masked, and sends nothing.
        const std::size_t before =
            Recorded(Env(c.record), c.family, c.family == Family::Relay ? "0253" : "53455454", c.mac).size();
        // The inner With adds --dry-run and the outer one the usual wait and retry options;
        // everything else is the same command that is sent for real below.
        const Result dry = Orvanta(With(With(args, {"--dry-run"})), c.input);
        ASSERT_EQ(dry.code, 0) << dry.err;
        // Drops the line end, so that n bytes leave exactly n * 3 - 1 characters.
        const std::string hex = dry.out.substr(0, dry.out.size() - 1);
        ASSERT_EQ(hex.size(), expected.size() * 3 - 1);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Room for two digits and the terminating zero.
            char cell[3];
            std::snprintf(cell, sizeof cell, "%02x", expected[i]);
            const std::string shown = hex.substr(i * 3, 2);
            // A masked cell is accepted at any position, because the Wi-Fi keys are hidden too.
            // The next check insists on the mask where the device password lies, bytes 96 to 127.
            EXPECT_TRUE(shown == cell || shown == "**") << i;
            if (c.family != Family::Relay && i >= 96 && i < 128) {
                EXPECT_EQ(shown, "**") << i;
            }
        }

        const Result r = Orvanta(With(args), c.input);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, MacText(FromHex(c.mac), true) + " now reports the new settings\n");
        const auto sent =
            Recorded(Env(c.record), c.family, c.family == Family::Relay ? "0253" : "53455454", c.mac);
        ASSERT_EQ(sent.size(), before + 1); // the dry run sent nothing
        // The record is compared as a whole, so a field that was not meant to change also fails
        // the test if it did.
        EXPECT_EQ(sent.back(), expected);
    }
}

TEST_F(CliE2e, RefusalsSendNothing) {
    // The same unit is used throughout, and one comparison with this count at the end covers every
    // case: a single save from any of them would raise it.
    const std::size_t before = Recorded(Env("REC_UB"), Family::Ub, "53455454", "020000000201").size();
    const struct {
        std::vector<std::string> args;
        std::string input;
        int code;
        std::string err;
        // The default lets the other rows leave the language out; one row repeats the wrong
        // password to check the Korean message.
        std::string lang = "C";
    } cases[] = {
        {{"set", "02:00:00:00:02:01", "name=X", "--password-stdin"},
         "wrong\n",
         3,
         "orvanta: Orvanta PX™ Password is not correct.\n"},
        {{"set", "02:00:00:00:02:01", "name=X", "--password-stdin"},
         "wrong\n",
         3,
         "orvanta: Orvanta PX™ 비밀번호 오류입니다.\n",
         "ko_KR.UTF-8"},
        {{"set", "02:00:00:00:02:01", "port=0", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: Server port is not correct.\n"},
        {{"set", "02:00:00:00:02:01", "name=정문", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: name has characters that the unit cannot store (code page CP1252). Change them, then save "
         "again. Nothing was sent.\n"},
        {{"set", "02:00:00:00:02:01", "relay2=10.0.0.1"},
         "",
         3,
         "orvanta: relay2 cannot be set on a ub unit. Nothing was sent.\n"},
        {{"set", "02:00:00:00:02:01", "ip=10.0.0"},
         "",
         1,
         "orvanta: '10.0.0' is not a valid value for ip (an IPv4 address such as 192.168.0.10). Nothing was "
         "sent.\n"},
        {{"set", "02:00:00:00:02:01", "name=X"},
         "",
         1,
         "orvanta: no terminal to ask for the device password: use --password-stdin.\n"},
        // Values a unit cannot hold: never wrapped, read halfway or sent as typed.
        {{"set", "02:00:00:00:02:01", "port=70000", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: Server port is not correct.\n"},
        {{"set", "02:00:00:00:02:01", "port=-1", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: Server port is not correct.\n"},
        {{"set", "02:00:00:00:02:01", "port=1e3", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: Server port is not correct.\n"},
        {{"set", "02:00:00:00:02:01", "ip=10.0.0.256"},
         "",
         1,
         "orvanta: '10.0.0.256' is not a valid value for ip (an IPv4 address such as 192.168.0.10). Nothing "
         "was sent.\n"},
        {{"set", "02:00:00:00:02:01", "ip=192.168.7.255", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: ip 192.168.7.255 is the broadcast address of its subnet (mask 255.255.255.0), which no "
         "unit can use. Enter another address or mask, then save again. Nothing was sent.\n"},
        {{"set", "02:00:00:00:02:01", "ip=0.0.0.0", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: ip 0.0.0.0 cannot be a unit's address: 0.0.0.0, 255.255.255.255, 127.x.x.x and 224.0.0.0 "
         "and above are reserved. Enter the unit's own address, then save again. Nothing was sent.\n"},
        {{"set", "02:00:00:00:02:01", "netmask=255.0.255.0", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: netmask 255.0.255.0 is not a subnet mask: its one bits must all come first, as in "
         "255.255.255.0. Correct it, then save again. Nothing was sent.\n"},
        {{"set", "02:00:00:00:02:01", "gateway=10.0.0.1", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: gateway 10.0.0.1 is outside the subnet of 192.168.7.10 with mask 255.255.255.0, so the "
         "unit may not reach it.\norvanta: Nothing was sent. Add --force to send it anyway.\n"},
        {{"set", "02:00:00:00:02:01", "relay1=300.1.2.3", "--password-stdin"},
         "1234\n",
         3,
         "orvanta: relay1 '300.1.2.3' is neither a host name nor an IPv4 address (four numbers from 0 "
         "to 255, such as 192.168.0.10). Correct it, then save again. Nothing was sent.\n"},
    };
    for (const auto& c : cases) {
        // The language is part of the trace because two rows share the same arguments.
        SCOPED_TRACE(c.args.back() + " " + c.lang);
        const Result r = Orvanta(With(c.args), c.input, c.lang);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(Recorded(Env("REC_UB"), Family::Ub, "53455454", "020000000201").size(), before);

    // A password never goes on the command line.
    const Result secret = Orvanta({"set", "02:00:00:00:04:01", "ap-password=hunter2"});
    // The password must not be repeated in the error either, as that would put it on the screen
    // once more.
    EXPECT_EQ(secret.code, 1);
    EXPECT_EQ(secret.err.find("hunter2"), std::string::npos);
}

TEST_F(CliE2e, AUnitThatKeepsItsSettingsIsNotConfirmed) {
    // This simulated unit receives a save but keeps its old name, so the confirming search finds
    // the name unchanged. Exit status 4 sets this apart from a refusal, where nothing was sent.
    const Result r = Orvanta(
        With({"set", "02:00:00:00:05:01", "name=Renamed", "--password-stdin", "--confirm-wait", "300"}),
        "1234\n");
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("orvanta: 02:00:00:00:05:01 did not come back with the new settings: name\n"),
              std::string::npos)
        << r.err;
    // Exactly one save, although --retries 2 is among the options: the save itself is not repeated
    // when the unit does not confirm it. The count also relies on no other test saving to this
    // unit.
    EXPECT_EQ(Recorded(Env("REC_IGN"), Family::Ub, "53455454", "020000000501").size(), 1u);
}

TEST_F(CliE2e, PasswdChangesThePassword) {
    // Read before the change, because the expected PASS datagram is built from the record the unit
    // had at that time.
    const Bytes stored = AnswerOf(Family::Ub, "020000000201");
    ASSERT_FALSE(stored.empty());
    // The first line is the current password and the second the new one. Here the first is wrong,
    // so the new one does not matter.
    const Result wrong = Orvanta(With({"passwd", "02:00:00:00:02:01", "--password-stdin"}), "nope\nabc\n");
    EXPECT_EQ(wrong.code, 3);
    EXPECT_EQ(wrong.err, "orvanta: Password is incorrect.\n");
    // The current password is right this time, and the new one has 16 characters, over the limit.
    const Result tooLong =
        Orvanta(With({"passwd", "02:00:00:00:02:01", "--password-stdin"}), "1234\n0123456789abcdef\n");
    EXPECT_EQ(tooLong.code, 3);
    EXPECT_EQ(tooLong.err, "orvanta: Password must be under 15 characters long.\n");
    // 50 41 53 53 are the letters PASS. Neither refused attempt may have sent one, and the check
    // expects that no earlier test changed this unit's password.
    EXPECT_TRUE(Recorded(Env("REC_UB"), Family::Ub, "50415353", "020000000201").empty());

    const Result r =
        Orvanta(With({"passwd", "02:00:00:00:02:01", "--password-stdin", "--confirm-wait", "300"}),
                "1234\nn3w-pass\n");
    // From here on the unit's password is n3w-pass. Tests that save to it with 1234 have to run
    // before this one, and later ones need the new password.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "02:00:00:00:02:01 now reports the new settings\n");
    const auto sent = Recorded(Env("REC_UB"), Family::Ub, "50415353", "020000000201");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], BuildPasswordChange(Family::Ub, stored, "n3w-pass", m_codec));
    EXPECT_EQ(r.err.find("n3w-pass"), std::string::npos);

    // A relay server has no password to change, so the command is refused whatever is typed.
    const Result relay = Orvanta(With({"passwd", "02:00:00:00:01:01", "--password-stdin"}), "x\ny\n");
    EXPECT_EQ(relay.code, 3);
}

// Configure one unit by hand, clone it to the rest: its settings, not its identity.
TEST_F(CliE2e, SetFromAnotherUnitsShow) {
    const Result shown = Orvanta(With({"show", "02:00:00:00:05:01", "--format", "json"}));
    ASSERT_EQ(shown.code, 0) << shown.err;
    const std::string file = Env("ORV_E2E_SIM_OUT") + "/stubborn.json";
    std::ofstream(file) << shown.out;
    // Needs the password set by PasswdChangesThePassword, so it must run after that test. The
    // gateway is typed as well, so the result mixes three sources: the file, the command line and
    // the unit's own record.
    const Result r = Orvanta(With({"set", "02:00:00:00:02:01", "--from", file, "gateway=192.168.7.254",
                                   "--password-stdin", "--confirm-wait", "300"}),
                             "n3w-pass\n");
    EXPECT_EQ(r.code, 0) << r.err;
    const auto sent = Recorded(Env("REC_UB"), Family::Ub, "53455454", "020000000201");
    ASSERT_FALSE(sent.empty());
    const Bytes& b = sent.back();
    EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 24),
              (Bytes{192, 168, 7, 10, 255, 255, 255, 0, 192, 168, 7, 254})); // its own address kept
    // SetSendsTheWindowsBytesAndConfirms left this unit in standalone mode on port 7100, so the
    // values here and on the next line must come from the file.
    EXPECT_EQ(b[60], 0);                                                     // client mode copied
    EXPECT_EQ(Bytes(b.begin() + 62, b.begin() + 64), (Bytes{0x58, 0x1B}));   // port 7000 copied
    // The name given by that same earlier test is still there, although the file holds the other
    // unit's name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 64)), "Gate-North-Entrance-0001");
}

// A saved list against the segment now: the same site exits 0; a unit gone, one that came
// and a changed field are each named, and the exit status is 6. The saved file is the
// list's own JSON, edited as a site changes, so the simulated units stay as other tests
// expect them.
TEST_F(CliE2e, DiffAgainstTheSegmentNow) {
    const Result list = Orvanta(With({"list", "--family", "ub", "--format", "json"}));
    ASSERT_EQ(list.code, 0) << list.err;
    const std::string saved = Env("CLI_E2E_DIR") + "/site-ub.json";
    std::ofstream(saved) << list.out;
    const Result same = Orvanta(With({"diff", saved, "--family", "ub"}));
    EXPECT_EQ(same.code, 0) << same.err;
    // The output stays empty when nothing differs, and the counts go to standard error, so a
    // script can test the output alone.
    EXPECT_EQ(same.out, "");
    EXPECT_NE(same.err.find("0 new, 0 missing, 0 changed"), std::string::npos) << same.err;

    // Gate was saved under another MAC (so it is new, and that MAC missing); Stubborn, which
    // ignores every change, had another address when the list was saved.
    std::string edited = list.out;
    // Replaces the first match and fails if there is none; otherwise a changed list format would
    // leave the file as it was and the diff below would be empty for the wrong reason. An ASSERT
    // inside a lambda leaves just the lambda.
    const auto swap = [&](const std::string& from, const std::string& to) {
        const auto at = edited.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        edited.replace(at, from.size(), to);
    };
    swap("02:00:00:00:02:01", "02:00:00:00:02:99");
    swap("\"192.168.7.50\"", "\"192.168.7.99\"");
    std::ofstream(saved, std::ios::trunc) << edited;
    const Result diff = Orvanta(With({"diff", saved, "--family", "ub"}));
    EXPECT_EQ(diff.code, 6) << diff.err;
    // The columns' widths follow the names; the words in each line do not.
    std::vector<std::string> lines;
    std::istringstream text(diff.out);
    for (std::string line; std::getline(text, line);) {
        std::string words;
        std::istringstream in(line);
        // Reading word by word drops the padding, and joining with single spaces gives lines that
        // do not depend on column widths.
        for (std::string w; in >> w;)
            words += (words.empty() ? "" : " ") + w;
        lines.push_back(words);
    }
    ASSERT_FALSE(lines.empty()) << diff.out;
    EXPECT_EQ(lines[0], "CHANGE FAMILY MAC NAME FIELD OLD NEW");
    const std::vector<std::string> wanted = {
        "changed ub 02:00:00:00:05:01 Stubborn ip 192.168.7.99 192.168.7.50",
    };
    for (const std::string& w : wanted)
        EXPECT_NE(std::find(lines.begin(), lines.end(), w), lines.end()) << w << "\n" << diff.out;
    // Gate's name is whatever the tests before gave it; the unit is named once as new, once
    // as missing under the saved MAC.
    for (const char* start : {"new ub 02:00:00:00:02:01 ", "missing ub 02:00:00:00:02:99 "})
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.starts_with(start) && l.ends_with(" - - -"); }),
                  1)
            << start << "\n"
            << diff.out;
    // The header, one new unit, one missing unit and one changed field. A second changed field on
    // any unit would add a line, so this also shows that nothing else differs.
    EXPECT_EQ(lines.size(), 4U) << diff.out;
    EXPECT_NE(diff.err.find("1 new, 1 missing, 1 changed"), std::string::npos) << diff.err;

    const Result json = Orvanta(With({"diff", saved, "--family", "ub", "--format", "json"}));
    // The exit status follows from the differences, not from the format they are written in.
    EXPECT_EQ(json.code, 6) << json.err;
    EXPECT_NE(json.out.find("{\"field\":\"ip\",\"old\":\"192.168.7.99\",\"new\":\"192.168.7.50\"}"),
              std::string::npos)
        << json.out;
}

} // namespace
} // namespace orv
