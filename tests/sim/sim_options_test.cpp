// The unit-sim command line: which units come out of it, and what it refuses.
#include "sim_device.h"
#include "sim_options.h"
#include "sim_relay.h"
#include "sim_server.h"
#include "sim_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::sim {
namespace {

using test::Answer;
using test::At;
using test::Hex;
using test::Record;
using test::Text;
using test::Wire;

// Puts a program name in front, as main would receive it. The argv pointers borrow from args,
// which is held by value and outlives the call to the parser.
bool Parse(std::vector<std::string> args, SimOptions& options, std::string& error) {
    std::vector<const char*> argv{"unit-sim"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return ParseSimOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Holds a file with the given content for as long as the object lives. A test must keep the object
// in scope until the parser has read the path.
class TempFile {
public:
    explicit TempFile(const std::string& content) {
        // A writable array is needed because mkstemp replaces the X characters in place; the path
        // can be copied only after that call.
        char name[] = "/tmp/unit-sim-test-XXXXXX";
        const int fd = mkstemp(name);
        m_strPath = name;
        close(fd);
        // The descriptor from mkstemp is already closed, so the file is reopened by name. The
        // temporary stream is destroyed at the end of this statement, which flushes and closes the
        // file before a parser opens it.
        std::ofstream(m_strPath, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(m_strPath.c_str()); }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// The expected hex is a whole relay answer: head 02 47, MAC, address, gateway, netmask, a 16-byte
// name padded with zeros, and the DHCP byte, 37 bytes in all. Defaults depend on a unit's place in
// the full list: with two described units and --count 1, the second, which has no name, becomes
// Relay-0002 and the generated one is number 3, although --count stands first on the command line.
TEST(SimOptions, UnitsFromTheCommandLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // One hex answer per expected unit, in list order; an empty list means that parsing
        // succeeds and yields no units.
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
    // In the code page case each Korean syllable takes two bytes. The nine-syllable name would
    // need 18, so the ninth is dropped and the other eight fill the 16-byte field, leaving no zero
    // before the DHCP byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.family, Family::Relay);
        // Must stop the test on a mismatch, because the loop below indexes the units by the number
        // of expected answers.
        ASSERT_EQ(options.units.size(), c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(Wire(Answer(options.units[i])), Wire(c.answers[i])) << "unit " << i;
    }
}

TEST(SimOptions, ManyGeneratedUnitsHaveDistinctMacsAndAddresses) {
    SimOptions options;
    std::string error;
    // 70000 is more than the 65536 values two bytes can hold, so a generator that varied only the
    // last two bytes of a MAC or an address would repeat itself and shrink the sets below.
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
    // Indexes start at 0 and generated names at 1, padded to four digits, so index 599 is
    // Relay-0600.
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
    // Units from the file come first and the --unit one follows, which makes it the fourth.
    ASSERT_TRUE(Parse({"--units", file.Path(), "--unit", "name=Last"}, options, error)) << error;
    ASSERT_EQ(options.units.size(), 4u);
    // The escape becomes the two UTF-8 bytes c3 a9, because no code page was asked for. The name
    // is then nine bytes long and seven zeros pad it to 16. The null address falls back to the
    // generated 10.0.0.1.
    EXPECT_EQ(Wire(Answer(options.units[0])),
              Wire("02 47 020000000009 0a000001 0a0000fe ff000000 436166c3a920223122 00000000000000 01"));
    // The second object has no MAC or name and takes those of generated unit 2; false is accepted
    // for the DHCP byte and gives 0.
    EXPECT_EQ(Wire(Answer(options.units[1])),
              Wire("02 47 020000000002 ac100005 0a0000fe ff000000 52656c61792d30303032 000000000000 00"));
    // An empty object gives exactly the unit that would have been generated at that place, index
    // 2.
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
    // Stays 0 when --pace-mbit is absent. The option itself does not accept 0, so 0 can stand for
    // no pacing.
    EXPECT_EQ(options.paceMbit, 0u);

    SimOptions paced;
    ASSERT_TRUE(Parse({"--family", "ub3", "--pace-mbit", "100"}, paced, error)) << error;
    EXPECT_EQ(paced.paceMbit, 100u);

    SimOptions defaults;
    ASSERT_TRUE(Parse({}, defaults, error));
    EXPECT_EQ(defaults.bindAddress, "0.0.0.0");
    EXPECT_FALSE(defaults.quiet);
}

// How far apart --pace-mbit spaces the answers: each one's time on an Ethernet link,
// headers, frame check, preamble and gap included, a short frame padded to 64 bytes.
TEST(SimOptions, PacingSpacesAnswersByTheirTimeOnTheWire) {
    // The time in nanoseconds is bytes on the wire times 8000 divided by the Mbit rate. A payload
    // gains 46 bytes of headers and frame check, is raised to 64 if shorter, then gains 20 for
    // preamble and gap. For 334 bytes that is 400 bytes, or 3200 bits: 3200 ns at 1000 Mbit/s and
    // 32000 at 100. For 3 bytes it is 49, raised to 64, plus 20: 84 bytes, or 672 ns. A rate of 0
    // must give no delay instead of a division by zero.
    const struct {
        std::size_t payload;
        std::size_t mbit;
        long long ns;
    } cases[] = {
        {334, 1000, 3200}, // UB3 answer: 380-byte frame + 20 = 400 bytes
        {334, 100, 32000}, //
        {188, 1000, 2032}, // UB2: 234 + 20 bytes
        {128, 100, 15520}, // UB: 174 + 20 bytes
        {37, 1000, 824},   // relay server: 83 + 20 bytes
        {3, 1000, 672},    // shorter than a frame's minimum: 64 + 20 bytes
        {334, 100000, 32}, // the fastest pace
        {334, 0, 0},       // no pace
    };
    for (const auto& c : cases)
        EXPECT_EQ(WireTime(c.payload, c.mbit).count(), c.ns) << c.payload << " bytes at " << c.mbit;
}

// What a generated unit of each device family reports in every field.
const std::vector<At> UB_UNIT_1 = {
    {0, Text("find")},     {6, Hex("020000000001")}, {12, Hex("0a000001")},
    {16, Hex("ff000000")}, {20, Hex("0a0000fe")},    {32, Text("10.0.0.250")},
    {62, Hex("1b58")},     {64, Text("UB-0001")},    {96, Text("1234")},
};

TEST(SimOptions, DeviceUnitsFromTheCommandLine) {
    // The keys use mixed letter case and the port is a JSON number, not a string; both must work
    // as they do for --unit. Port 80 appears as 00 50, high byte first.
    const TempFile json(R"([{"company-id": "Acme Corp", "Relay2": "10.0.0.5", "PORT": 80}])");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Family family;
        Bytes first; // the first unit's answer to a search
        // The expected length of the whole unit list, although only the first unit's bytes are
        // compared.
        std::size_t units;
    } cases[] = {
        {"generated UB units", {"--family", "ub", "--count", "2"}, Family::Ub, Record(128, UB_UNIT_1), 2},
        {"generated UB2 unit: company word, no second relay address",
         {"--family", "ub2"},
         Family::Ub2,
         Record(188, UB_UNIT_1 + std::vector<At>{{64, Text("UB2-0001")}, {156, Text("halvery")}}),
         1},
        {"generated UB3 unit: Wi-Fi with a station interface",
         {"--count", "3", "--family", "ub3"},
         Family::Ub3,
         Record(334, UB_UNIT_1 + std::vector<At>{{64, Text("UB3-0001")},
                                                 {242, Text("UB3-0001")},
                                                 {258, Text("12345678")},
                                                 {274, Hex("01")},
                                                 {276, Text("OrvantaNet")},
                                                 {292, Text("12345678")},
                                                 {308, Hex("020100000001")},
                                                 {314, Hex("ac100001")},
                                                 {318, Hex("fff00000")},
                                                 {322, Hex("ac1000fe")},
                                                 {333, Hex("01")}}),
         3},
        {"described UB2 unit",
         {"--family", "ub2", "--unit",
          "mac=00:1a:2b:3c:4d:5e,dhcp=1,relay1=relay.example,relay2=10.0.0.5,company-id=acme,mode=server,"
          "port=80,name=Hall,password=pw"},
         Family::Ub2,
         Record(188, {{0, Text("find")},
                      {6, Hex("001a2b3c4d5e")},
                      {12, Hex("0a000001")},
                      {16, Hex("ff000000")},
                      {20, Hex("0a0000fe")},
                      {24, Hex("01")},
                      {32, Text("relay.example")},
                      {60, Hex("02")},
                      {62, Hex("0050")},
                      {64, Text("Hall")},
                      {96, Text("pw")},
                      {128, Text("10.0.0.5")},
                      {156, Text("acme")}}),
         1},
        {"described UB3 unit, keys in any letter case",
         {"--family", "ub3", "--unit",
          "Wifi=0,AP=1,ap-auth=none,ap-ssid=A,ap-password=B,sta=0,Sta-Auth=7,sta-ssid=C,"
          "sta-password=D,sta-mac=02:aa:bb:cc:dd:ee,sta-ip=192.168.5.5,sta-netmask=255.255.255.0,"
          "sta-gateway=192.168.5.1,sta-dhcp=1,mode=standalone,port=65535"},
         Family::Ub3,
         Record(334, UB_UNIT_1 + std::vector<At>{{60, Hex("01")},
                                                 {62, Hex("ffff")},
                                                 {64, Text("UB3-0001")},
                                                 {240, Hex("01")},
                                                 {241, Hex("03")},
                                                 {242, Text("A")},
                                                 {258, Text("B")},
                                                 {275, Hex("07")},
                                                 {276, Text("C")},
                                                 {292, Text("D")},
                                                 {308, Hex("02aabbccddee")},
                                                 {314, Hex("c0a80505")},
                                                 {318, Hex("ffffff00")},
                                                 {322, Hex("c0a80501")},
                                                 {326, Hex("01")}}),
         1},
        {"UB2 unit from a JSON file",
         {"--family", "ub2", "--units", json.Path()},
         Family::Ub2,
         Record(188, UB_UNIT_1 + std::vector<At>{{62, Hex("0050")},
                                                 {64, Text("UB2-0001")},
                                                 {128, Text("10.0.0.5")},
                                                 {156, Text("Acme Corp")}}),
         1},
        {"device texts in a code page, cut after a whole character that fits the field",
         {"--family", "ub3", "--codepage", "CP949", "--unit",
          "name=한글이름,relay1=서버,password=비밀,ap-ssid=가나다라마바사아자"},
         Family::Ub3,
         Record(334, UB_UNIT_1 + std::vector<At>{{32, Hex("bcadb9f6 000000000000")}, // over "10.0.0.250"
                                                 {64, Hex("c7d1b1dbc0ccb8a7")},
                                                 {96, Hex("baf1b9d0")},
                                                 {242, Hex("b0a1b3aab4d9b6f3b8b6b9d9bbe7bec6")},
                                                 {258, Text("12345678")},
                                                 {274, Hex("01")},
                                                 {276, Text("OrvantaNet")},
                                                 {292, Text("12345678")},
                                                 {308, Hex("020100000001")},
                                                 {314, Hex("ac100001")},
                                                 {318, Hex("fff00000")},
                                                 {322, Hex("ac1000fe")},
                                                 {333, Hex("01")}}),
         1},
    };
    // The cases also fix how words map to bytes: mode standalone is 1 and server is 2, ap-auth
    // none is 3, while a plain number such as Sta-Auth=7 is stored as given. In the code page case
    // the 16 bytes of ap-ssid fill 242 to 257, right up to the next field at 258, so one byte more
    // would spill into it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.family, c.family);
        // Guards the access to units[0] below.
        ASSERT_EQ(options.units.size(), c.units);
        EXPECT_EQ(Wire(BuildDeviceFind(c.family, options.units[0])), Wire(c.first));
    }
}

TEST(SimOptions, HostileTrafficOptions) {
    SimOptions options;
    std::string error;
    // The seed is the largest value 32 bits can hold, so parsing it through a signed 32-bit number
    // would fail here.
    ASSERT_TRUE(Parse({"--family", "ub", "--dup-mac", "--bad-sizes", "--forge-quit", "--flood", "12",
                       "--seed", "4294967295"},
                      options, error))
        << error;
    EXPECT_TRUE(options.hostile.dupMac);
    EXPECT_TRUE(options.hostile.badSizes);
    EXPECT_TRUE(options.hostile.forgeQuit);
    EXPECT_EQ(options.hostile.flood, 12u);
    EXPECT_EQ(options.hostile.seed, 4294967295u);
    // Must be asked for by itself; the other hostile options do not switch it on.
    EXPECT_FALSE(options.hostile.ignoreSets);

    SimOptions ignoring;
    ASSERT_TRUE(Parse({"--family", "ub3", "--ignore-sets"}, ignoring, error)) << error;
    EXPECT_TRUE(ignoring.hostile.ignoreSets);
    EXPECT_FALSE(ignoring.hostile.Any()); // it adds no traffic to a search

    SimOptions plain;
    ASSERT_TRUE(Parse({"--family", "ub"}, plain, error));
    EXPECT_FALSE(plain.hostile.Any());
    // The duration and the starting search have defaults even when no stream is wanted, so Any()
    // must not count them as a sign of stream traffic.
    EXPECT_FALSE(plain.stream.Any());
    EXPECT_EQ(plain.stream.seconds, 10u);
    EXPECT_EQ(plain.stream.fromSearch, 1u);
}

// The values include the upper limits that are still accepted: 20000 for --flood-rate, 1000 for
// --forge-ack and 600 for --duration, as well as the lowest duration, 1. The refusal test below
// covers the values just outside. An option left out keeps its default of rate 0, 10 seconds or
// search 1.
TEST(SimOptions, HostileStreamOptions) {
    const struct {
        std::vector<std::string> args;
        std::size_t floodRate, ackRate, seconds, fromSearch;
    } cases[] = {
        {{"--flood-rate", "2000"}, 2000, 0, 10, 1},
        {{"--forge-ack", "50", "--duration", "600"}, 0, 50, 600, 1},
        {{"--family", "ub3", "--flood-rate", "20000", "--duration", "1", "--from-search", "2"},
         20000,
         0,
         1,
         2},
        // The family may come after --forge-ack.
        {{"--forge-ack", "1000", "--family", "relay"}, 0, 1000, 10, 1},
    };
    // In the last case --forge-ack is read before the family is known, so whether the two fit
    // together can be judged only once all arguments have been read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        SimOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.stream.floodRate, c.floodRate);
        EXPECT_EQ(options.stream.ackRate, c.ackRate);
        EXPECT_EQ(options.stream.seconds, c.seconds);
        EXPECT_EQ(options.stream.fromSearch, c.fromSearch);
        // Stream settings are kept apart from the hostile ones, so a search alone still draws
        // plain answers.
        EXPECT_FALSE(options.hostile.Any()); // nothing added to the answers of a search
    }
}

// Masking overwrites the arguments in place with one star per character, so lengths do not change:
// s3cret becomes six stars. A value runs from the first equals sign to the next comma, so x=y is
// hidden as three stars. Keys match in any letter case and keep their spelling, and an empty
// password stays empty.
TEST(SimOptions, PasswordsAreBlankedOutOfTheCommandLine) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> masked;
    } cases[] = {
        {{"--unit", "name=a,password=s3cret,ap-password=k,Sta-Password=kk,sta-ssid=net"},
         {"--unit", "name=a,password=******,ap-password=*,Sta-Password=**,sta-ssid=net"}},
        {{"--family", "ub", "--unit", "password=", "--unit", "password=x=y,mac=02:00:00:00:00:01"},
         {"--family", "ub", "--unit", "password=", "--unit", "password=***,mac=02:00:00:00:00:01"}},
        // Only values of --unit are unit fields.
        {{"--log", "password=x", "--units", "password=y"}, {"--log", "password=x", "--units", "password=y"}},
        {{"--unit"}, {"--unit"}},
    };
    for (const auto& c : cases) {
        // A copy, because masking writes through the pointers and the case table is const. The
        // strings must not be moved or resized once argv points into them.
        std::vector<std::string> storage = c.args;
        // The program name's slot is null, so masking must start at the first real argument and
        // leave this one unread.
        std::vector<char*> argv{nullptr};
        for (std::string& a : storage)
            argv.push_back(a.data());
        // The array has no null at its end, so argc is the only limit. The case with a lone --unit
        // checks that a missing value is not looked for beyond it.
        MaskSecretArguments(static_cast<int>(argv.size()), argv.data());
        // Compares all arguments, so masking too much fails just as masking too little does.
        EXPECT_EQ(storage, c.masked);
    }
}

TEST(SimOptions, RefusedWithAMessageSayingWhy) {
    // The trailing comma makes the reader expect another field name, but it meets the brace after
    // two spaces on the second line. Lines and columns count from 1, hence :2:3: in the message.
    const TempFile badJson(R"([{"name": "x",
  }])");
    const TempFile notArray(R"({"name": "x"})");
    const TempFile nested(R"([{"name": ["x"]}])");
    // The first object is valid, so the message has to name unit 2; units count from 1 here too.
    const TempFile badField(R"([{"mac": "02:00:00:00:00:01"}, {"mac": "zz"}])");
    // Numeric cases sit just outside their range, such as 10001 for --flood or 65536 for a port,
    // and messages that state a range are matched with it. The unit fields depend on the family:
    // password is refused for relay units and company-id for ub units, though other families take
    // them.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--unit", "relay2=10.0.0.5"}, "unit 1: field 'relay2' is not used by relay units"},
        {{"--family", "ub", "--unit", "name=a", "--unit", "company-id=x"},
         "unit 2: field 'company-id' is not used by ub units"},
        {{"--family", "ub2", "--unit", "wifi=1"}, "field 'wifi' is not used by ub2 units"},
        {{"--unit", "password=x"}, "field 'password' is not used by relay units"},
        {{"--family", "ub", "--unit", "port=65536"}, "bad value for port: '65536'"},
        {{"--family", "ub", "--unit", "mode=turbo"}, "bad value for mode: 'turbo'"},
        {{"--family", "ub3", "--unit", "ap-auth=wpa3"}, "bad value for ap-auth: 'wpa3'"},
        {{"--family", "ub3", "--unit", "sta-mac=02:00"}, "bad value for sta-mac"},
        {{"--flood", "10001"}, "bad --flood '10001' (0 to 10000)"},
        {{"--flood"}, "option --flood needs a value"},
        {{"--flood-rate", "20001"}, "bad --flood-rate '20001' (0 to 20000)"},
        {{"--forge-ack", "1001"}, "bad --forge-ack '1001' (0 to 1000)"},
        {{"--family", "ub", "--forge-ack", "5"}, "--forge-ack needs --family relay"},
        {{"--forge-ack", "5", "--family", "ub2"}, "--forge-ack needs --family relay"},
        {{"--duration", "0"}, "bad --duration '0' (1 to 600)"},
        {{"--duration", "601"}, "bad --duration '601' (1 to 600)"},
        {{"--from-search", "0"}, "bad --from-search '0'"},
        {{"--flood-rate"}, "option --flood-rate needs a value"},
        {{"--seed", "x"}, "bad --seed 'x'"},
        {{"--pace-mbit", "0"}, "bad --pace-mbit '0' (1 to 100000)"},
        {{"--pace-mbit", "1e3"}, "bad --pace-mbit '1e3' (1 to 100000)"},
        {{"--pace-mbit"}, "option --pace-mbit needs a value"},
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
        // Looks for the expected text anywhere in the error, so a case may leave out what comes
        // before it, such as the temporary file's path or the unit number.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The installed unit-sim has no hostile option: it refuses each by name and its help lists
// none; everything else parses as in the tests' unit-sim.
TEST(SimOptions, TheTameEditionRefusesEveryHostileOption) {
    const std::vector<std::vector<std::string>> hostile = {
        {"--bad-sizes"},       {"--forge-quit"},    {"--flood", "10"},
        {"--seed", "7"},       {"--dup-mac"},       {"--flood-rate", "100"},
        {"--forge-ack", "10"}, {"--duration", "5"}, {"--from-search", "2"},
    };
    for (const auto& args : hostile) {
        std::vector<const char*> argv{"unit-sim"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        // Each edition fills its own options, so nothing left by the refused parse can reach the
        // second one.
        SimOptions tame, full;
        std::string error;
        EXPECT_FALSE(
            ParseSimOptions(static_cast<int>(argv.size()), argv.data(), tame, error, SimEdition::Tame))
            << args[0];
        // A reverse search limited to position 0 succeeds only if the error begins with this text,
        // so the option's name has to come first.
        EXPECT_EQ(error.rfind(args[0] + " is not in this unit-sim", 0), 0u) << error;
        EXPECT_TRUE(IsHostileOption(args[0]));
        // Clears the refusal, so that a failure of the full edition below does not print the old
        // message.
        error.clear();
        std::vector<const char*> fullArgv = argv;
        // --forge-ack works with relay units only, so the family is given outright and this parse
        // does not depend on the default.
        if (args[0] == "--forge-ack")
            fullArgv.insert(fullArgv.end(), {"--family", "relay"});
        EXPECT_TRUE(ParseSimOptions(static_cast<int>(fullArgv.size()), fullArgv.data(), full, error))
            << args[0] << ": " << error;
        // The trailing space keeps --flood from matching --flood-rate. Without it, the check of
        // the full help below could pass for --flood on the longer name alone.
        EXPECT_EQ(SimUsage(SimEdition::Tame).find(args[0] + " "), std::string::npos) << args[0];
        EXPECT_NE(SimUsage(SimEdition::Hostile).find(args[0] + " "), std::string::npos) << args[0];
    }
    const char* tame[] = {"unit-sim", "--family",      "ub",       "--count",
                          "3",        "--ignore-sets", "--timing", "--quiet"};
    SimOptions options;
    std::string error;
    EXPECT_TRUE(ParseSimOptions(static_cast<int>(std::size(tame)), tame, options, error, SimEdition::Tame))
        << error;
    EXPECT_EQ(options.units.size(), 3u);
    EXPECT_FALSE(options.hostile.Any());
    // --ignore-sets is stored among the hostile settings, yet the tame edition takes it. It adds
    // no traffic, which is why Any() stays false above.
    EXPECT_TRUE(options.hostile.ignoreSets);
    EXPECT_FALSE(options.stream.Any());
}

// The program the package installs, as built.
TEST(SimOptions, ThePackagedProgramHasNoHostileOption) {
    // Runs the built program through the shell and appends its output to out, with the error
    // stream merged in so that refusals are caught too. Returns the exit code, or -1 if the
    // program could not be started or did not exit normally, for instance when a signal ended it.
    const auto run = [](const std::string& args, std::string& out) {
        FILE* p = popen((std::string(UNIT_SIM_PACKAGED_PATH) + " " + args + " 2>&1").c_str(), "r");
        if (!p)
            return -1;
        char buf[4096];
        std::size_t n = 0;
        // Reads until the program closes its output. This has to finish before pclose, which waits
        // for the program to end and hands back its status.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        const int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string help;
    EXPECT_EQ(run("--help", help), 0);
    EXPECT_NE(help.find("--ignore-sets"), std::string::npos) << help;
    // Here the names have no trailing space, so --flood also rules out --flood-rate. "Hostile"
    // covers a heading or a sentence that would give the options away without naming one.
    for (const char* option :
         {"--flood", "--forge-quit", "--bad-sizes", "--dup-mac", "--forge-ack", "Hostile"})
        EXPECT_EQ(help.find(option), std::string::npos) << option;
    std::string refused;
    // The address is valid and comes first, so the exit code of 1 can be put down to --flood.
    EXPECT_EQ(run("--bind 127.0.0.1 --flood 5", refused), 1);
    // The program puts its own name before the parser's message, so the text must begin with that
    // prefix.
    EXPECT_EQ(refused.rfind("unit-sim: --flood is not in this unit-sim", 0), 0u) << refused;
}

} // namespace
} // namespace orv::sim
