// unit-sim: simulated Orvanta units on real UDP, for end-to-end tests and for trying the
// program without hardware. See --help.
#include "sim_options.h"
#include "sim_server.h"
#include "sim_trace.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int g_nStopFd = -1;

void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_nStopFd, &byte, 1);
}

void InstallStopHandlers(int stopFd) {
    g_nStopFd = stopFd;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A closed stdout (a test that stopped reading) must not kill us.
    signal(SIGPIPE, SIG_IGN);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "unit-sim: %s\n", message.c_str());
    return 1;
}

} // namespace

#ifndef ORV_SIM_HOSTILE
#error "ORV_SIM_HOSTILE: 1 for the tests' and benchmarks' unit-sim, 0 for the installed one"
#endif

int main(int argc, char** argv) {
    using namespace orv::sim;
    constexpr SimEdition EDITION = ORV_SIM_HOSTILE ? SimEdition::Hostile : SimEdition::Tame;
    SimOptions options;
    std::string error;
    const bool parsed = ParseSimOptions(argc, argv, options, error, EDITION);
    MaskSecretArguments(argc, argv);
    if (!parsed)
        return Fail(error);
    if (options.help) {
        std::fputs(SimUsage(EDITION).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("unit-sim %s\n", ORV_VERSION);
        return 0;
    }

    CSimTrace trace(options.family);
    trace.SetConsole(!options.quiet);
    if (!options.recordPath.empty() && !trace.OpenRecord(options.recordPath, error))
        return Fail(error);
    if (!options.logPath.empty() && !trace.OpenLog(options.logPath, error))
        return Fail(error);

    CSimServer server;
    server.SetTiming(options.timing);
    server.SetPace(options.paceMbit);
    InstallStopHandlers(server.StopFd());
    const std::uint16_t port = orv::Info(options.family).port;
    if (!server.Open(options.bindAddress, port, error))
        return Fail(error);
    // Forged quits, per search or in the stream, never leave from the family socket.
    const bool forgesQuits = options.hostile.forgeQuit || options.stream.floodRate > 0;
    if (forgesQuits && !server.OpenOwnAddress(options.bindAddress, error))
        return Fail(error);

    const std::size_t count = options.units.size();
    CHostileStream stream(options.family, options.units, options.stream, options.hostile.seed);
    server.SetStream(&stream);
    CSimUnits units(options.family, std::move(options.units), options.hostile);
    if (!options.quiet) {
        // Tests wait for this line: the socket is bound once it is out.
        std::printf("unit-sim: %zu %s unit(s) on %s:%u\n", count, FamilyWord(options.family),
                    options.bindAddress.c_str(), port);
        std::fflush(stdout);
    }
    if (!server.Run(units, trace, error))
        return Fail(error);
    if (!options.quiet)
        std::printf("unit-sim: stopped\n");
    return 0;
}
