// The unit-sim command line: which units come out of it, and what it refuses.
#include "sim_options.h"
#include "sim_relay.h"
#include "sim_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <unistd.h>

namespace orv::sim {
namespace {

using test::Answer;
using test::Hex;
using test::Wire;

bool Parse(std::vector<std::string> args, SimOptions& options, std::string& error) {
    std::vector<const char*> argv{"unit-sim"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return ParseSimOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

class TempFile {
public:
    explicit TempFile(const std::string& content) {
        char name[] = "/tmp/unit-sim-test-XXXXXX";
        const int fd = mkstemp(name);
        m_strPath = name;
        close(fd);
        std::ofstream(m_strPath, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(m_strPath.c_str()); }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

TEST(SimOptions, UnitsFromTheCommandLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<const char*> answers;
    } cases[] = {
        {"nothing given: one generated unit",
         {},
         {"02 47 020000000001 0a000001 0a0000fe ff000000 52656c61792d30303031 000000000000 00"}},
        {"generated units",
         {"--count", "3"},
         {"02 47 020000000001 0a000001 0a0000fe ff000000 52656c61792d30303031 000000000000 00",
          "02 47 020000000002 0a000002 0a0000fe ff000000 52656c61792d30303032 000000000000 00",
          "02 47 020000000003 0a000003 0a0000fe ff000000 52656c61792d30303033 000000000000 00"}},
        {"described units first, missing fields as generated, then --count",
         {"--count", "1", "--unit", "mac=02:00:00:AA:bb:cc,name=Hall,dhcp=1", "--unit",
          "ip=192.168.0.9,gateway=192.168.0.1,netmask=255.255.255.0,mac=00-1a-2b-3c-4d-5e"},
         {"02 47 020000aabbcc 0a000001 0a0000fe ff000000 48616c6c 000000000000000000000000 01",
          "02 47 001a2b3c4d5e c0a80009 c0a80001 ffffff00 52656c61792d30303032 000000000000 00",
          "02 47 020000000003 0a000003 0a0000fe ff000000 52656c61792d30303033 000000000000 00"}},
        {"no units at all", {"--count", "0"}, {}},
        {"any DHCP byte",
         {"--unit", "dhcp=2", "--unit", "dhcp=true"},
         {"02 47 020000000001 0a000001 0a0000fe ff000000 52656c61792d30303031 000000000000 02",
          "02 47 020000000002 0a000002 0a0000fe ff000000 52656c61792d30303032 000000000000 01"}},
        {"names in a code page, cut after a whole character",
         {"--codepage", "CP949", "--unit", "name=한글이름", "--unit", "name=가나다라마바사아자"},
         {"02 47 020000000001 0a000001 0a0000fe ff000000 c7d1b1dbc0ccb8a7 0000000000000000 00",
          "02 47 020000000002 0a000002 0a0000fe ff000000 b0a1b3aab4d9b6f3b8b6b9d9bbe7bec6 00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.family, Family::Relay);
        ASSERT_EQ(options.units.size(), c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(Wire(Answer(options.units[i])), Wire(c.answers[i])) << "unit " << i;
    }
}

TEST(SimOptions, ManyGeneratedUnitsHaveDistinctMacsAndAddresses) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--count", "70000"}, options, error)) << error;
    ASSERT_EQ(options.units.size(), 70000u);
    std::set<std::array<std::uint8_t, 6>> macs;
    std::set<std::array<std::uint8_t, 4>> ips;
    for (const SimUnit& u : options.units) {
        macs.insert(u.mac);
        ips.insert(u.ip);
    }
    EXPECT_EQ(macs.size(), 70000u);
    EXPECT_EQ(ips.size(), 70000u);
    EXPECT_EQ(options.units[599].name, "Relay-0600");
}

TEST(SimOptions, UnitsFromAJsonFile) {
    const TempFile file(R"([
  {"mac": "02:00:00:00:00:09", "name": "Caf\u00e9 \"1\"", "dhcp": 1, "ip": null},
  {"ip": "172.16.0.5", "dhcp": false},
  {}
])");
    SimOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--units", file.Path(), "--unit", "name=Last"}, options, error)) << error;
    ASSERT_EQ(options.units.size(), 4u);
    EXPECT_EQ(Wire(Answer(options.units[0])),
              Wire("02 47 020000000009 0a000001 0a0000fe ff000000 436166c3a920223122 00000000000000 01"));
    EXPECT_EQ(Wire(Answer(options.units[1])),
              Wire("02 47 020000000002 ac100005 0a0000fe ff000000 52656c61792d30303032 000000000000 00"));
    EXPECT_EQ(Wire(Answer(options.units[2])), Wire(Answer(DefaultUnit(Family::Relay, 2))));
    EXPECT_EQ(options.units[3].name, "Last");
}

TEST(SimOptions, SocketAndOutputOptions) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(Parse(
        {"--family", "relay", "--bind", "127.0.0.1", "--quiet", "--log", "/tmp/l", "--record", "/tmp/r"},
        options, error))
        << error;
    EXPECT_EQ(options.bindAddress, "127.0.0.1");
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.logPath, "/tmp/l");
    EXPECT_EQ(options.recordPath, "/tmp/r");

    SimOptions defaults;
    ASSERT_TRUE(Parse({}, defaults, error));
    EXPECT_EQ(defaults.bindAddress, "0.0.0.0");
    EXPECT_FALSE(defaults.quiet);
}

TEST(SimOptions, RefusedWithAMessageSayingWhy) {
    const TempFile badJson(R"([{"name": "x",
  }])");
    const TempFile notArray(R"({"name": "x"})");
    const TempFile nested(R"([{"name": ["x"]}])");
    const TempFile badField(R"([{"mac": "02:00:00:00:00:01"}, {"mac": "zz"}])");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--family", "ub"}, "family ub is not yet supported"},
        {{"--family", "ub2", "--count", "2"}, "family ub2 is not yet supported"},
        {{"--family", "ub3"}, "family ub3 is not yet supported"},
        {{"--family", "px"}, "unknown family 'px'"},
        {{"--unit", "mac=02:00:00:00:00"}, "unit 1: bad value for mac: '02:00:00:00:00'"},
        {{"--unit", "name=a", "--unit", "ip=10.0.0.256"}, "unit 2: bad value for ip: '10.0.0.256'"},
        {{"--unit", "dhcp=256"}, "bad value for dhcp"},
        {{"--unit", "colour=red"}, "unknown unit field 'colour'"},
        {{"--unit", "name"}, "expected key=value"},
        {{"--count", "-1"}, "bad --count '-1'"},
        {{"--count", "many"}, "bad --count 'many'"},
        {{"--count"}, "option --count needs a value"},
        {{"--bind", "localhost"}, "bad --bind address 'localhost'"},
        {{"--units", "/nonexistent/units.json"}, "cannot read /nonexistent/units.json"},
        {{"--units", badJson.Path()}, ":2:3: expected a field name"},
        {{"--units", notArray.Path()}, ":1:1: expected '['"},
        {{"--units", nested.Path()}, "plain values"},
        {{"--units", badField.Path()}, "unit 2: bad value for mac: 'zz'"},
        {{"--codepage", "NO-SUCH-PAGE"}, "unknown code page 'NO-SUCH-PAGE'"},
        {{"--frobnicate"}, "unknown argument '--frobnicate'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SimOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
} // namespace orv::sim
