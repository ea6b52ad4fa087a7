#include "sim_options.h"

#include "core/text_codec.h"
#include "sim_json.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <string_view>

namespace orv::sim {

namespace {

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

// Names are typed as UTF-8; a unit stores them as code-page bytes when asked to.
// Cut to whole characters that fit the family's name field.
bool EncodeNames(std::vector<SimUnit>& units, Family family, const std::string& codePage,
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
    for (SimUnit& unit : units)
        unit.name = codec.Encode(unit.name, NameBytes(family));
    return true;
}

} // namespace

bool ParseSimOptions(int argc, const char* const* argv, SimOptions& options, std::string& error) {
    std::vector<UnitFields> described;
    std::size_t count = 0;
    bool countGiven = false;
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
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "--family") {
            if (!value(v))
                return false;
            if (!ParseFamily(v, options.family)) {
                error = "unknown family '" + std::string(v) + "' (relay, ub, ub2 or ub3)";
                return false;
            }
        } else if (arg == "--count") {
            if (!value(v))
                return false;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), count);
            if (ec != std::errc{} || end != v.data() + v.size() || v.empty() || count > MAX_GENERATED_UNITS) {
                error =
                    "bad --count '" + std::string(v) + "' (0 to " + std::to_string(MAX_GENERATED_UNITS) + ")";
                return false;
            }
            countGiven = true;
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
    if (!IsFamilySupported(options.family)) {
        error = std::string("family ") + FamilyWord(options.family) + " is not yet supported (only relay)";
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
        SimUnit unit = DefaultUnit(options.family, i);
        if (!ApplyUnitFields(unit, described[i], error)) {
            error = "unit " + std::to_string(i + 1) + ": " + error;
            return false;
        }
        options.units.push_back(std::move(unit));
    }
    for (std::size_t i = 0; i < count; ++i)
        options.units.push_back(DefaultUnit(options.family, described.size() + i));
    return EncodeNames(options.units, options.family, options.codePage, error);
}

std::string SimUsage() {
    return R"(Usage: unit-sim [OPTIONS]

Plays simulated Orvanta units on the family's UDP port: every unit answers each
search, and a unit applies the settings of a set request that carries its MAC.

Options:
  --family F        relay (port 2057; the default), ub (4714), ub2 (4724) or
                    ub3 (4734). Only relay is supported so far.
  --count N         add N generated units: MACs 02:00:00:00:00:01 upwards,
                    addresses 10.0.0.1 upwards (gateway 10.0.0.254, mask
                    255.0.0.0), names Relay-0001 upwards.
  --unit FIELDS     add one unit described by comma-separated key=value pairs:
                      mac=02:00:00:aa:bb:cc  ip=A.B.C.D  gateway=A.B.C.D
                      netmask=A.B.C.D  name=TEXT  dhcp=0|1|BYTE
                    Missing keys take the generated unit's values for that
                    position. Repeatable. A name cannot hold a comma here.
  --units FILE      add the units of a JSON file: an array of objects with the
                    same keys, e.g. [{"mac":"02:00:00:00:00:09","name":"Hall",
                    "dhcp":1}]. Repeatable.
                    Described units come first, in order, then --count units.
                    Without --count, --unit or --units there is one unit.
  --bind ADDR       local IPv4 address to bind (default 0.0.0.0, which also
                    receives broadcasts to 255.255.255.255).
  --codepage CP     send names in this code page (e.g. CP949, CP1252); by
                    default the bytes as typed are sent.
  --quiet, -q       print nothing but errors.
  --log FILE        append one line per datagram received or sent. Password
                    bytes of device records are masked.
  --record FILE     append every datagram received as one line
                    "<sender-ip>:<port> <hex bytes>", flushed at once; for
                    tests. It holds the raw bytes, passwords included.
  -h, --help        show this text.

Unless --quiet, a line "unit-sim: N relay unit(s) on ADDR:PORT" is printed once
the socket is bound. SIGTERM or SIGINT stops the program cleanly (status 0).
)";
}

} // namespace orv::sim
