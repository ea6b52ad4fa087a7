#include "sim_options.h"

#include "core/text_codec.h"
#include "core/ub_records.h"
#include "sim_json.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <random>
#include <sstream>
#include <string_view>
#include <utility>

namespace orv::sim {

namespace {

constexpr std::size_t MAX_FROM_SEARCH = 1000000;

bool ParseFamily(std::string_view text, Family& family) {
    for (Family f : ALL_FAMILIES) {
        if (text == FamilyWord(f)) {
            family = f;
            return true;
        }
    }
    return false;
}

bool ReadUnitsFile(const std::string& path, std::vector<UnitFields>& units, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseUnitsJson(text.str(), units, error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

// Texts are typed as UTF-8; a unit stores them as code-page bytes when asked to, cut to
// whole characters that fit the field.
bool EncodeTexts(std::vector<SimUnit>& units, Family family, const std::string& codePage,
                 std::string& error) {
    if (codePage.empty())
        return true;
    const iconv_t probe = iconv_open(codePage.c_str(), "UTF-8");
    if (probe == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
        error = "unknown code page '" + codePage + "'";
        return false;
    }
    iconv_close(probe);
    const CTextCodec codec(codePage);
    const std::pair<std::string SimUnit::*, std::size_t> deviceTexts[] = {
        {&SimUnit::relay1, ub::ADDR_SIZE},       {&SimUnit::password, ub::PASSWORD_SIZE},
        {&SimUnit::relay2, ub::ADDR_SIZE},       {&SimUnit::companyId, ub::COMPANY_ID_SIZE},
        {&SimUnit::apSsid, ub::WIFI_TEXT_SIZE},  {&SimUnit::apPassword, ub::WIFI_TEXT_SIZE},
        {&SimUnit::staSsid, ub::WIFI_TEXT_SIZE}, {&SimUnit::staPassword, ub::WIFI_TEXT_SIZE},
    };
    for (SimUnit& unit : units) {
        unit.name = codec.Encode(unit.name, NameBytes(family));
        if (family == Family::Relay)
            continue;
        for (const auto& [text, size] : deviceTexts)
            unit.*text = codec.Encode(unit.*text, size);
    }
    return true;
}

bool ParseRange(std::string_view arg, std::string_view v, std::size_t min, std::size_t max,
                std::size_t& count, std::string& error) {
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), count);
    if (ec != std::errc{} || end != v.data() + v.size() || v.empty() || count < min || count > max) {
        error = "bad " + std::string(arg) + " '" + std::string(v) + "' (" + std::to_string(min) + " to " +
                std::to_string(max) + ")";
        return false;
    }
    return true;
}

bool ParseCount(std::string_view arg, std::string_view v, std::size_t max, std::size_t& count,
                std::string& error) {
    return ParseRange(arg, v, 0, max, count, error);
}

bool IsKnownField(std::string_view key) {
    for (Family f : ALL_FAMILIES)
        if (IsUnitFieldOf(f, key))
            return true;
    return false;
}

bool DescribeUnit(Family family, std::size_t index, const UnitFields& fields, SimUnit& unit,
                  std::string& error) {
    unit = DefaultUnit(family, index);
    for (const auto& [key, value] : fields) {
        if (IsKnownField(key) && !IsUnitFieldOf(family, key)) {
            error = "field '" + key + "' is not used by " + FamilyWord(family) + " units";
            return false;
        }
        if (!ApplyUnitField(unit, key, value, error))
            return false;
    }
    return true;
}

} // namespace

bool IsHostileOption(std::string_view arg) {
    for (std::string_view o : {"--dup-mac", "--bad-sizes", "--forge-quit", "--flood", "--flood-rate",
                               "--forge-ack", "--duration", "--from-search", "--seed"})
        if (arg == o)
            return true;
    return false;
}

bool ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error,
                     SimEdition edition) {
    std::vector<UnitFields> described;
    std::size_t count = 0;
    bool countGiven = false;
    bool seedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = "option " + std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (edition == SimEdition::Tame && IsHostileOption(arg)) {
            error = std::string(arg) +
                    " is not in this unit-sim: hostile traffic exists only in the unit-sim built with the "
                    "tests (tools/unit-sim/README.md)";
            return false;
        }
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return true;
        } else if (arg == "--version") {
            options.version = true;
            return true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "--timing") {
            options.timing = true;
        } else if (arg == "--pace-mbit") {
            if (!value(v) || !ParseRange(arg, v, 1, MAX_PACE_MBIT, options.paceMbit, error))
                return false;
        } else if (arg == "--family") {
            if (!value(v))
                return false;
            if (!ParseFamily(v, options.family)) {
                error = "unknown family '" + std::string(v) + "' (relay, ub, ub2 or ub3)";
                return false;
            }
        } else if (arg == "--count") {
            if (!value(v) || !ParseCount(arg, v, MAX_GENERATED_UNITS, count, error))
                return false;
            countGiven = true;
        } else if (arg == "--dup-mac") {
            options.hostile.dupMac = true;
        } else if (arg == "--bad-sizes") {
            options.hostile.badSizes = true;
        } else if (arg == "--ignore-sets") {
            options.hostile.ignoreSets = true;
        } else if (arg == "--forge-quit") {
            options.hostile.forgeQuit = true;
        } else if (arg == "--flood") {
            if (!value(v) || !ParseCount(arg, v, MAX_FLOOD, options.hostile.flood, error))
                return false;
        } else if (arg == "--flood-rate") {
            if (!value(v) || !ParseCount(arg, v, MAX_FLOOD_RATE, options.stream.floodRate, error))
                return false;
        } else if (arg == "--forge-ack") {
            if (!value(v) || !ParseCount(arg, v, MAX_ACK_RATE, options.stream.ackRate, error))
                return false;
        } else if (arg == "--duration") {
            if (!value(v) || !ParseRange(arg, v, 1, MAX_STREAM_SECONDS, options.stream.seconds, error))
                return false;
        } else if (arg == "--from-search") {
            if (!value(v) || !ParseRange(arg, v, 1, MAX_FROM_SEARCH, options.stream.fromSearch, error))
                return false;
        } else if (arg == "--seed") {
            std::size_t seed = 0;
            if (!value(v) || !ParseCount(arg, v, 0xFFFFFFFF, seed, error))
                return false;
            options.hostile.seed = static_cast<std::uint32_t>(seed);
            seedGiven = true;
        } else if (arg == "--unit") {
            if (!value(v))
                return false;
            UnitFields fields;
            if (!SplitUnitFields(v, fields, error))
                return false;
            described.push_back(std::move(fields));
        } else if (arg == "--units") {
            if (!value(v))
                return false;
            if (!ReadUnitsFile(std::string(v), described, error))
                return false;
        } else if (arg == "--bind") {
            if (!value(v))
                return false;
            in_addr addr{};
            options.bindAddress = v;
            if (inet_pton(AF_INET, options.bindAddress.c_str(), &addr) != 1) {
                error = "bad --bind address '" + options.bindAddress + "'";
                return false;
            }
        } else if (arg == "--codepage") {
            if (!value(v))
                return false;
            options.codePage = v;
        } else if (arg == "--log") {
            if (!value(v))
                return false;
            options.logPath = v;
        } else if (arg == "--record") {
            if (!value(v))
                return false;
            options.recordPath = v;
        } else {
            error = "unknown argument '" + std::string(arg) + "' (see --help)";
            return false;
        }
    }
    if (!seedGiven)
        options.hostile.seed = std::random_device{}();
    if (options.stream.ackRate > 0 && options.family != Family::Relay) {
        error = "--forge-ack needs --family relay (acknowledgements go to port 2057)";
        return false;
    }
    if (!countGiven && described.empty())
        count = 1;
    if (described.size() + count > MAX_GENERATED_UNITS) {
        error = "too many units";
        return false;
    }
    options.units.clear();
    for (std::size_t i = 0; i < described.size(); ++i) {
        SimUnit unit;
        if (!DescribeUnit(options.family, i, described[i], unit, error)) {
            error = "unit " + std::to_string(i + 1) + ": " + error;
            return false;
        }
        options.units.push_back(std::move(unit));
    }
    for (std::size_t i = 0; i < count; ++i)
        options.units.push_back(DefaultUnit(options.family, described.size() + i));
    return EncodeTexts(options.units, options.family, options.codePage, error);
}

void MaskSecretArguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) != "--unit")
            continue;
        // The same split as SplitUnitFields: items end at a comma, the key at the first '='.
        char* item = argv[++i];
        while (*item) {
            char* end = item + std::strcspn(item, ",");
            char* eq = static_cast<char*>(std::memchr(item, '=', static_cast<std::size_t>(end - item)));
            if (eq && IsSecretUnitField(std::string_view(item, static_cast<std::size_t>(eq - item))))
                std::fill(eq + 1, end, '*');
            item = *end ? end + 1 : end;
        }
    }
}

namespace {
// The hostile options, in the --help of the edition that has them.
constexpr const char* HOSTILE_USAGE =
    R"(Hostile traffic, for tests of how the program copes; sent for every search,
before the answers, to the searcher only:
  --bad-sizes       the first unit's answer one byte short, then one byte long,
                    then an empty datagram.
  --forge-quit      the family's quit datagram (02 'Q' 03, or a "QUIT" record),
                    sent from this host's own address outside 127.0.0.0/8 (the
                    --bind address, else the first one found), never from
                    loopback. Fails at start when the host has no such address.
  --flood N         N datagrams (at most 10000) of random bytes, sizes from 0 to
                    1500 that no valid datagram of the family has (the first
                    is 1500), some starting like a quit or like an answer with a
                    random MAC.
  --seed S          seed of the flood's random numbers (default: random).
  --dup-mac         after each unit's answer, a second answer with the same MAC
                    and the last address octet plus 128.

A hostile stream, for benchmarks: it starts with a search heard, goes to the
latest searcher only, at a steady rate, and ends by itself after --duration:
  --flood-rate N    N datagrams a second (at most 20000), in turn: noise of
                    sizes no valid datagram has, a unit's answer cut short, one
                    with random bytes after it, another family's answer, the
                    answer with the last address octet plus 128, and a forged
                    quit (sent as with --forge-quit).
  --forge-ack N     relay servers only: N forged set acknowledgements a second
                    (at most 1000): 02 'S' or 'D', 18 random bytes, 03.
  --duration S      how long the stream lasts, 1 to 600 seconds (default 10).
  --from-search K   the K-th search heard starts it (default 1).
  A line "family F: hostile stream to ADDR:PORT started" is printed when it
  starts and "family F: hostile stream ended after T s: N datagrams (...), A
  forged acknowledgements, E failed" when it ends (also with --quiet).

)";
} // namespace

std::string SimUsage(SimEdition edition) {
    return R"(Usage: unit-sim [OPTIONS]

Plays simulated Orvanta units on the family's UDP port: every unit answers each
search, and a unit applies the settings of a set request that carries its MAC.
Devices (ub, ub2, ub3) apply a "SETT" record only when it carries their own
password, and take a new password from a "PASS" record for their MAC.

Options:
  --family F        relay (port 2057; the default), ub (4714), ub2 (4724) or
                    ub3 (4734).
  --count N         add N generated units: MACs 02:00:00:00:00:01 upwards,
                    addresses 10.0.0.1 upwards (gateway 10.0.0.254, mask
                    255.0.0.0), names Relay-0001 (UB-0001, UB2-0001, UB3-0001)
                    upwards. Devices: relay server 10.0.0.250 port 7000, client
                    mode, a fixed default password (see README); UB3: Wi-Fi
                    with a station interface in 172.16.0.0/12.
  --unit FIELDS     add one unit described by comma-separated key=value pairs:
                      mac=02:00:00:aa:bb:cc  ip=A.B.C.D  gateway=A.B.C.D
                      netmask=A.B.C.D  name=TEXT  dhcp=0|1|BYTE
                    devices also:
                      relay1=TEXT  port=0..65535  password=TEXT
                      mode=client|standalone|server|BYTE
                    ub2 also: relay2=TEXT  company-id=TEXT
                    ub3 also: wifi=0|1  ap=0|1
                      ap-auth=wpa2|wpa|wep|none|BYTE
                      ap-ssid=TEXT  ap-password=TEXT  sta=0|1
                      sta-auth=wpa2|wpa|wep|none|BYTE  sta-ssid=TEXT
                      sta-password=TEXT  sta-mac=MAC  sta-ip=A.B.C.D
                      sta-netmask=A.B.C.D  sta-gateway=A.B.C.D  sta-dhcp=0|1
                    Missing keys take the generated unit's values for that
                    position. Repeatable. A value cannot hold a comma here.
                    Password values are blanked out of the process's command
                    line once read; a --units file keeps them out of it.
  --units FILE      add the units of a JSON file: an array of objects with the
                    same keys, e.g. [{"mac":"02:00:00:00:00:09","name":"Hall",
                    "dhcp":1}]. Repeatable.
                    Described units come first, in order, then --count units.
                    Without --count, --unit or --units there is one unit.
  --bind ADDR       local IPv4 address to bind (default 0.0.0.0, which also
                    receives broadcasts to 255.255.255.255).
  --codepage CP     send texts in this code page (e.g. CP949, CP1252); by
                    default the bytes as typed are sent.
  --quiet, -q       print nothing but errors.
  --timing          after each burst of answers, print "family F: sent N replies
                    in T us" (for the benchmarks; printed even with --quiet).
  --pace-mbit N     send the answers of a burst spaced as a link of N Mbit/s
                    (1 to 100000) would deliver them, each by its size on the
                    wire (Ethernet framing included): 1000 or 100 for a wired
                    segment; by default back to back, as fast as this host can.
  --log FILE        append one line per datagram received or sent. Password
                    bytes of device records are masked.
  --record FILE     append every datagram received as one line
                    "<sender-ip>:<port> <hex bytes>", flushed at once; for
                    tests. It holds the raw bytes, passwords included.
  -h, --help        show this text.
  --version         show the version.
  --ignore-sets     acknowledge set and password requests without applying
                    them: units that do not take new settings.

)" + std::string(edition == SimEdition::Hostile ? HOSTILE_USAGE : "") +
           R"(Unless --quiet, a line "unit-sim: N relay unit(s) on ADDR:PORT" is printed once
the socket is bound. SIGTERM or SIGINT stops the program cleanly (status 0).
)";
}

} // namespace orv::sim
