/*
 * Starts the tool as a child process and also watches the units from outside, so that a test can
 * compare what was printed with what arrived. Orvanta turns its arguments into a shell command and
 * hands back the exit status and both output streams. Recorded picks datagrams out of a simulated
 * unit's log, while AnswerOf sends a search itself and returns the record of one unit. The
 * program's path and the adapter come from environment variables, which have to be set before a
 * test starts.
 */
#pragma once
// What the command-line tool's end-to-end tests share: running `orvanta` (ORVANTA) on the
// test's adapter, the datagrams a simulated unit recorded, and a unit's answer right now.
#include "core/datagrams.h"
#include "core/families.h"
#include "core/family_profile.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orv {

struct Result {
    // Stays -1 when no temporary directory could be made, and is also -1 when the command did not
    // exit normally, so it matches no real exit status.
    int code = -1;
    std::string out;
    std::string err;
};

// An unset variable reads as empty text, because a std::string must not be built from a null
// pointer.
inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A file that cannot be opened reads as empty, so a log that does not exist yet counts as no
// datagrams.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs orvanta with `args`; `input` is its standard input.
// `env`: further variables, "NAME=value NAME=value ".
inline Result Orvanta(const std::vector<std::string>& args, const std::string& input = "",
                      const std::string& lang = "C", const std::string& env = "") {
    char dir[] = "/tmp/orv-cli-e2e.XXXXXX";
    if (!::mkdtemp(dir))
        return {};
    const std::string d = dir;
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // shell opens it.
    std::ofstream(d + "/in") << input;
    std::string cmd = env + "LANG=" + lang + " LC_ALL=" + lang + " " + Quote(Env("ORVANTA"));
    for (const std::string& a : args)
        cmd += " " + Quote(a);
    // A command searches on the test's adapter; help and version take no options.
    const bool searches = !args.empty() && !args[0].starts_with("-") &&
                          std::find(args.begin(), args.end(), "--help") == args.end() &&
                          std::find(args.begin(), args.end(), "--adapter") == args.end();
    if (searches)
        cmd += " --adapter " + Env("ORV_E2E_ADAPTER");
    cmd += " <" + d + "/in >" + d + "/out 2>" + d + "/err";
    const int status = std::system(cmd.c_str());
    // Both outputs must be read here, before the directory is removed.
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(d + "/out"), ReadFile(d + "/err")};
    std::system(("rm -rf " + d).c_str());
    return r;
}

inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// The datagrams a sim recorded that start with `word` (hex) and name the unit `macHex`, in order.
inline std::vector<Bytes> Recorded(const std::string& path, Family f, std::string_view wordHex,
                                   std::string_view macHex) {
    std::vector<Bytes> out;
    std::istringstream lines(ReadFile(path));
    std::string line;
    // The log is text with two digits per byte, so a MAC at byte 6 starts at digit 12.
    const std::size_t macAt = Info(f).macOffset * 2;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string_view hex = std::string_view(line).substr(space + 1);
        if (hex.substr(0, wordHex.size()) == wordHex && hex.substr(macAt, 12) == macHex)
            out.push_back(FromHex(hex));
    }
    return out;
}

// What the units of a family answer to a search right now, from a socket of the test's own.
inline std::vector<Bytes> Ask(Family f) {
    // The port is left at 0, so the system picks a free one and the search does not take a port
    // the tool needs.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, Env("ORV_E2E_ADAPTER").c_str(), &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(Info(f).port);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const Bytes search = BuildSearchDatagram(f);
    ::sendto(fd, search.data(), search.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::vector<Bytes> out;
    pollfd p{fd, POLLIN, 0};
    // Waits until 300 ms pass without a datagram; each arrival starts the wait again.
    while (::poll(&p, 1, 300) > 0) {
        Bytes b(2048);
        const ssize_t n = ::recv(fd, b.data(), b.size(), 0);
        // A failed receive gives -1, which becomes an empty buffer and is dropped by the size
        // check.
        b.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (b.size() == Info(f).recordSize)
            out.push_back(b);
    }
    ::close(fd);
    return out;
}

// Returns the first matching answer, or empty bytes when the unit is silent. Ask has already
// checked the record size, so the MAC lies within the record.
inline Bytes AnswerOf(Family f, std::string_view macHex) {
    const Bytes mac = FromHex(macHex);
    for (const Bytes& r : Ask(f))
        if (std::equal(mac.begin(), mac.end(), r.begin() + static_cast<std::ptrdiff_t>(Info(f).macOffset)))
            return r;
    return {};
}

inline const std::vector<std::string> FAST = {"--wait", "400", "--retries", "2"};
inline std::vector<std::string> With(std::vector<std::string> args,
                                     const std::vector<std::string>& more = FAST) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

} // namespace orv
