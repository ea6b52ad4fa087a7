// Simulated units over real UDP on loopback: the socket loop in a thread, and the
// built unit-sim program as a child process. Runs in a private network namespace, so
// the fixed port 2057 is ours.
#include "core/ub_records.h"
#include "sim_device.h"
#include "sim_relay.h"
#include "sim_server.h"
#include "sim_test_util.h"
#include "sim_trace.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Tests the simulator over real sockets in two ways: the server loop runs in a thread beside the
// test, or the built program runs as a child whose output is read through pipes. In both, a test
// socket on loopback sends a request, collects the replies with their senders and compares them
// with expected bytes. A port must be bound before the first request goes out, and the loop or the
// child must have ended before its files are read. One fixture adds a second address to the host
// for forged datagrams.
extern char** environ;

namespace orv::sim {
namespace {

using test::Answer;
using test::Hex;
using test::Join;
using test::Text;
using test::Wire;

// Kept in host byte order, like the addresses in SimPeer here; Send and Receive convert at the
// socket.
constexpr std::uint32_t LOOPBACK = 0x7F000001;
// Only a bound on waiting for an answer that never comes, so a broken build fails
// instead of hanging; no assertion depends on it.
constexpr int GIVE_UP_MS = 10000;

// Stands in for the program's relay-server socket.
class CTestSocket {
public:
    CTestSocket() {
        m_nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(m_nFd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(LOOPBACK);
        bind(m_nFd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        getsockname(m_nFd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_nPort = ntohs(sa.sin_port);
    }
    ~CTestSocket() { close(m_nFd); }
    // A copy would close the same descriptor a second time.
    CTestSocket(const CTestSocket&) = delete;
    CTestSocket& operator=(const CTestSocket&) = delete;

    std::uint16_t Port() const { return m_nPort; }

    void Send(const Bytes& bytes, std::uint32_t address, std::uint16_t port) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address);
        to.sin_port = htons(port);
        // ASSERT_EQ leaves only this function, which has to return void for it. The calling test
        // goes on after a failed send and then finds its replies missing.
        ASSERT_EQ(
            sendto(m_nFd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(bytes.size()));
    }

    // Takes in `count` datagrams; fewer when no more arrive.
    std::vector<Bytes> Receive(std::size_t count, std::vector<SimPeer>* senders = nullptr) const {
        std::vector<Bytes> out;
        while (out.size() < count) {
            pollfd p{m_nFd, POLLIN, 0};
            // The time limit starts again for each datagram, so a short result means that nothing
            // arrived for a whole period or that a call failed.
            if (poll(&p, 1, GIVE_UP_MS) <= 0)
                break;
            // Larger than any UDP payload, so a datagram is never cut and its size can be relied
            // on in the checks.
            Bytes buf(65536);
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                recvfrom(m_nFd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            // Zero is a valid result: an empty datagram has arrived and counts as one. The hostile
            // traffic test expects such a datagram.
            if (n < 0)
                break;
            buf.resize(static_cast<std::size_t>(n));
            out.push_back(std::move(buf));
            // Stored at the same index as the bytes, so the two lists can be read side by side.
            if (senders)
                senders->push_back({ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)});
        }
        return out;
    }

private:
    int m_nFd = -1;
    std::uint16_t m_nPort = 0;
};

// Runs the socket loop until the end of the scope.
class CServerThread {
public:
    // The thread starts inside the initialiser list and keeps references to all three arguments,
    // so they must be declared before this object in a test and thereby outlive it.
    CServerThread(CSimServer& server, CSimUnits& units, CSimTrace& trace)
        : m_server(server), m_thread([&] { m_bOk = server.Run(units, trace, m_strError); }) {}
    ~CServerThread() { Join(); }
    // Can be called more than once: a test calls it to read the result, and the destructor calls
    // it again and finds nothing to join. Stop has to come before join, or join would wait for a
    // loop that nobody ended.
    void Join() {
        if (!m_thread.joinable())
            return;
        m_server.Stop();
        m_thread.join();
    }
    // The thread writes this value and the error text without a lock, so read them only after
    // Join.
    bool Ok() const { return m_bOk; }
    const std::string& Error() const { return m_strError; }

private:
    CSimServer& m_server;
    bool m_bOk = false;
    std::string m_strError;
    // Has to stay the last member. Members are initialised in the order of declaration, and a
    // thread started earlier could write its result before m_bOk and m_strError exist.
    std::thread m_thread;
};

std::string TempPath() {
    char name[] = "/tmp/unit-sim-udp-XXXXXX";
    // mkstemp creates the file and writes the unique name into the array. Only the name is needed,
    // so the descriptor is closed at once; the caller removes the file.
    close(mkstemp(name));
    return name;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

const Bytes SEARCH = Hex("02 47 03");

TEST(SimUdp, UnitsAnswerSearchAndSetRequestsOnLoopback) {
    std::vector<SimUnit> list{DefaultUnit(Family::Relay, 0), DefaultUnit(Family::Relay, 1),
                              DefaultUnit(Family::Relay, 2)};
    list[2].name = "ABCDEFGHIJKLMNOP";
    list[2].dhcp = 1;
    CSimUnits units(Family::Relay, list);
    CSimServer server;
    std::string error;
    // Opened before the thread starts, so a search sent right away waits in the socket instead of
    // being lost.
    ASSERT_TRUE(server.Open("127.0.0.1", SEARCH_PORT_RELAY, error)) << error;
    CSimTrace trace(Family::Relay);
    const std::string record = TempPath(), log = TempPath();
    ASSERT_TRUE(trace.OpenRecord(record, error)) << error;
    ASSERT_TRUE(trace.OpenLog(log, error)) << error;

    const Bytes setRequest =
        Hex("02 53 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 03");
    // Declared outside the inner block because its port is still needed for the expected lines
    // after the server has stopped.
    CTestSocket program;
    {
        CServerThread running(server, units, trace);

        program.Send(SEARCH, LOOPBACK, SEARCH_PORT_RELAY);
        std::vector<SimPeer> senders;
        EXPECT_EQ(
            Wire(program.Receive(3, &senders)),
            (std::vector<std::string>{
                Wire("02 47 020000000001 0a000001 0a0000fe ff000000 52656c61792d30303031 000000000000 00"),
                Wire("02 47 020000000002 0a000002 0a0000fe ff000000 52656c61792d30303032 000000000000 00"),
                Wire("02 47 020000000003 0a000003 0a0000fe ff000000 4142434445464748494a4b4c4d4e4f50 01"),
            }));
        // Replies must come from the port the search went to, not from some other socket of the
        // server.
        for (const SimPeer& from : senders)
            EXPECT_EQ(from, (SimPeer{LOOPBACK, SEARCH_PORT_RELAY}));

        program.Send(setRequest, LOOPBACK, SEARCH_PORT_RELAY);
        EXPECT_EQ(Wire(program.Receive(1)),
                  std::vector<std::string>{Wire("02 53 000000000000000000000000000000000000 03")});

        program.Send(SEARCH, LOOPBACK, SEARCH_PORT_RELAY);
        const std::vector<Bytes> after = program.Receive(3);
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(Wire(after[1]),
                  Wire("02 47 020000000002 c0a80114 c0a80101 ffffff00 4e6577204e616d65 0000000000000000 00"));

        // Ends the loop before the files are read, so no line can be added meanwhile.
        running.Join();
        EXPECT_TRUE(running.Ok()) << running.Error();
    }
    const std::string from = "127.0.0.1:" + std::to_string(program.Port()) + " ";
    // Holds incoming datagrams only, hence three lines. The trace is still open here, so the lines
    // must reach the file without waiting for it to be closed.
    EXPECT_EQ(Lines(record),
              (std::vector<std::string>{from + "024703", from + HexBytes(setRequest), from + "024703"}));

    // One log line per datagram in and out, after a timestamp.
    std::vector<std::string> logged = Lines(log);
    // A search logs one line in and three out, the set request one in and one out, the second
    // search four again: 4 + 2 + 4 = 10. That puts the set request at index 4 and its
    // acknowledgement at index 5.
    ASSERT_EQ(logged.size(), 10u);
    for (std::string& line : logged)
        line.erase(0, line.find(' ') + 1);
    EXPECT_EQ(logged[0], "recv " + from + "3 024703");
    EXPECT_EQ(logged[1], "send " + from + "37 " + HexBytes(Answer(list[0])));
    EXPECT_EQ(logged[4], "recv " + from + "37 " + HexBytes(setRequest));
    EXPECT_EQ(logged[5], "send " + from + "21 025300000000000000000000000000000000000003");
    std::remove(record.c_str());
    std::remove(log.c_str());
}

TEST(SimUdp, BoundToAllAddressesAUnitHearsTheLimitedBroadcast) {
    CSimUnits units(Family::Relay, {DefaultUnit(Family::Relay, 0), DefaultUnit(Family::Relay, 1)});
    CSimServer server;
    std::string error;
    ASSERT_TRUE(server.Open("0.0.0.0", SEARCH_PORT_RELAY, error)) << error;
    CSimTrace trace(Family::Relay);
    CServerThread running(server, units, trace);

    CTestSocket program;
    program.Send(SEARCH, 0xFFFFFFFF, SEARCH_PORT_RELAY);
    EXPECT_EQ(Wire(program.Receive(2)), Wire(std::vector<Bytes>{Answer(DefaultUnit(Family::Relay, 0)),
                                                                Answer(DefaultUnit(Family::Relay, 1))}));
}

TEST(SimUdp, DevicesAnswerSearchSetAndPasswordRequestsOnLoopback) {
    for (Family family : {Family::Ub, Family::Ub2, Family::Ub3}) {
        SCOPED_TRACE(FamilyWord(family));
        const std::uint16_t port = Info(family).port;
        const std::size_t size = Info(family).recordSize;
        // Two units, so the later search can show that the second changed and the first did not.
        CSimUnits units(family, {DefaultUnit(family, 0), DefaultUnit(family, 1)});
        CSimServer server;
        std::string error;
        ASSERT_TRUE(server.Open("127.0.0.1", port, error)) << error;
        CSimTrace trace(family);
        CServerThread running(server, units, trace);
        CTestSocket program;

        program.Send(BuildSearchDatagram(family), LOOPBACK, port);
        std::vector<SimPeer> senders;
        const std::vector<Bytes> found = program.Receive(2, &senders);
        EXPECT_EQ(Wire(found), Wire(std::vector<Bytes>{BuildDeviceFind(family, DefaultUnit(family, 0)),
                                                       BuildDeviceFind(family, DefaultUnit(family, 1))}));
        for (const SimPeer& from : senders)
            EXPECT_EQ(from, (SimPeer{LOOPBACK, port}));
        ASSERT_EQ(found.size(), 2u);

        SetRecordFields fields;
        fields.ip = {192, 168, 7, 7};
        fields.relay1Addr = "relay.example";
        fields.relayPort = 5000;
        fields.name = "Saved";
        // The second unit's own answer serves as the base of the request. It brings along the MAC
        // that selects the unit and the stored password at offset 96.
        program.Send(BuildSetRecord(family, found[1], fields), LOOPBACK, port);
        // The acknowledgement is a full-size record that holds only the lower-case word and the
        // unit's MAC; everything else is zero.
        EXPECT_EQ(Wire(program.Receive(1)), std::vector<std::string>{Wire(test::Record(
                                                size, {{0, Text("sett")}, {6, Hex("020000000002")}}))});
        program.Send(BuildPassRecord(family, found[1], "n3w-pw"), LOOPBACK, port);
        EXPECT_EQ(Wire(program.Receive(1)), std::vector<std::string>{Wire(test::Record(
                                                size, {{0, Text("pass")}, {6, Hex("020000000002")}}))});

        program.Send(BuildSearchDatagram(family), LOOPBACK, port);
        const std::vector<Bytes> after = program.Receive(2);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(Wire(after[0]), Wire(found[0]));
        const Bytes& saved = after[1];
        EXPECT_EQ(Wire(Bytes(saved.begin() + 12, saved.begin() + 16)), Wire("c0a80707"));
        // Port 5000 is 0x1388 and is sent high byte first at 62. The name follows at 64, so two
        // bytes of port, five letters and one zero byte make up the eight bytes compared.
        EXPECT_EQ(Wire(Bytes(saved.begin() + 62, saved.begin() + 70)),
                  Wire(Join(Hex("1388"), Text("Saved"))) + "00");
        EXPECT_EQ(Wire(Bytes(saved.begin() + 96, saved.begin() + 103)), Wire(Text("n3w-pw")) + "00");
        running.Join();
        EXPECT_TRUE(running.Ok()) << running.Error();
    }
}

// Adds a second address to loopback for the test's duration, so the host has an address
// outside 127.0.0.0/8 to forge from. Only inside the test's own network namespace.
class SimUdpOwnAddress : public ::testing::Test {
protected:
    static constexpr std::uint32_t OWN = 0x0A4D0001; // 10.77.0.1
    void SetUp() override {
        // Checked before anything is changed, so that running the test outside its namespace
        // leaves the machine's addresses alone.
        if (!OnlyLoopback())
            GTEST_SKIP() << "needs the test's private network namespace (run it through ctest)";
        ASSERT_EQ(std::system("ip addr add 10.77.0.1/32 dev lo"), 0);
        m_bAdded = true;
    }
    // Also runs after a skipped or failed SetUp, so the flag decides whether there is an address
    // to remove.
    void TearDown() override {
        if (m_bAdded) {
            EXPECT_EQ(std::system("ip addr del 10.77.0.1/32 dev lo"), 0);
        }
    }

private:
    bool m_bAdded = false;
    // True only if loopback is the single kind of interface found. A failed query gives false,
    // which leads to the skip. The list has no length; an entry with index 0 ends it.
    static bool OnlyLoopback() {
        struct if_nameindex* list = ::if_nameindex();
        bool only = list != nullptr;
        for (const struct if_nameindex* i = list; i && i->if_index != 0; ++i)
            only = only && std::string_view(i->if_name) == "lo";
        if_freenameindex(list);
        return only;
    }
};

TEST_F(SimUdpOwnAddress, HostileTrafficReachesTheSearcherBeforeTheAnswers) {
    SimHostile hostile;
    hostile.badSizes = hostile.forgeQuit = hostile.dupMac = true;
    hostile.flood = 20;
    CSimUnits units(Family::Ub, {DefaultUnit(Family::Ub, 0)}, hostile);
    CSimServer server;
    std::string error;
    ASSERT_TRUE(server.Open("0.0.0.0", SEARCH_PORT_UB, error)) << error;
    ASSERT_TRUE(server.OpenOwnAddress("0.0.0.0", error)) << error;
    EXPECT_EQ(server.OwnAddress(), OWN);
    CSimTrace trace(Family::Ub);
    CServerThread running(server, units, trace);

    CTestSocket program;
    program.Send(BuildSearchDatagram(Family::Ub), LOOPBACK, SEARCH_PORT_UB);
    std::vector<SimPeer> from;
    // Three bad sizes, one quit, 20 flood datagrams and two answers, in that order: indexes 0 to
    // 2, 3, 4 to 23, and 24 to 25. The checks below rely on these positions.
    const std::vector<Bytes> got = program.Receive(3 + 1 + 20 + 2, &from);
    ASSERT_EQ(got.size(), 26u);
    const SimPeer familySocket{LOOPBACK, SEARCH_PORT_UB};
    // The bad sizes lie one below and one above the 128 bytes of a UB record, and the third is
    // empty.
    EXPECT_EQ(got[0].size(), 127u);
    EXPECT_EQ(got[1].size(), 129u);
    EXPECT_EQ(got[2].size(), 0u);
    EXPECT_EQ(Wire(got[3]), Wire(BuildQuitDatagram(Family::Ub)));
    // The forged quit comes from the host's own address, never from loopback.
    EXPECT_EQ(from[3].address, OWN);
    EXPECT_EQ(got[4].size(), 1500u);
    for (std::size_t i = 4; i < 24; ++i)
        EXPECT_NE(got[i].size(), 128u);
    const Bytes answer = BuildDeviceFind(Family::Ub, DefaultUnit(Family::Ub, 0));
    EXPECT_EQ(Wire(got[24]), Wire(answer));
    // The twin matches the real answer up to byte 14. Byte 15 ends the address, and 1 + 128 is
    // 0x81.
    EXPECT_EQ(Wire(Bytes(got[25].begin(), got[25].begin() + 16)),
              Wire(Join(Bytes(answer.begin(), answer.begin() + 15), Hex("81"))));
    for (std::size_t i = 0; i < got.size(); ++i)
        if (i != 3) {
            EXPECT_EQ(from[i], familySocket) << i;
        }
}

// The built program, as the end-to-end scripts start it.
class CUnitSimProcess {
public:
    explicit CUnitSimProcess(std::vector<std::string> args) {
        args.insert(args.begin(), UNIT_SIM_PATH);
        // The pointers refer to the strings in args, so args must not change between here and the
        // spawn. The list ends with a null pointer, as the call requires.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Puts the write ends in place of the child's stdout and stderr. The read ends are closed
        // in the child because only the test reads.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        // The process number is not defined after a failed spawn. Setting it to -1 keeps the
        // destructor from signalling some other process.
        if (posix_spawn(&m_nPid, UNIT_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0)
            m_nPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copies of the write ends. Otherwise the pipes would stay
        // open after the child has ended, and ReadLine would wait out its time limit instead of
        // seeing the end.
        close(out[1]);
        close(err[1]);
        m_nOut = out[0];
        m_nErr = err[0];
    }
    ~CUnitSimProcess() {
        // Still positive only if the test did not wait for the child, for instance after a failed
        // assertion. Killing it frees the port for the next test, and waitpid removes the ended
        // process.
        if (m_nPid > 0) {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, nullptr, 0);
        }
        close(m_nOut);
        close(m_nErr);
    }

    // The next line the program prints, or "" when it prints none.
    std::string ReadLine(bool fromStderr = false) {
        const int fd = fromStderr ? m_nErr : m_nOut;
        std::string line;
        char c = 0;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // Reads one byte at a time so that nothing beyond the line break is taken from the
            // pipe and lost to the next call. A time limit or the end of the output also ends the
            // line and returns what came so far.
            if (poll(&p, 1, GIVE_UP_MS) <= 0 || read(fd, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    pid_t Pid() const { return m_nPid; }

    // Sends the signal and returns the exit status, or -1 when it did not exit normally.
    int Stop(int signal) {
        kill(m_nPid, signal);
        return Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(m_nPid, &status, 0);
        // The number may be given to another process once the child has been waited for, so it is
        // forgotten here. The pipes stay open, and output left in them can still be read.
        m_nPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_nPid = -1;
    int m_nOut = -1;
    int m_nErr = -1;
};

TEST(SimProgram, AnswersUntilToldToStop) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string record = TempPath();
        CUnitSimProcess sim({"--bind", "127.0.0.1", "--count", "3", "--record", record});
        // Waiting for this line also makes sure that the port is open before the search is sent.
        ASSERT_EQ(sim.ReadLine(), "unit-sim: 3 relay unit(s) on 127.0.0.1:2057");

        CTestSocket program;
        program.Send(SEARCH, LOOPBACK, SEARCH_PORT_RELAY);
        EXPECT_EQ(Wire(program.Receive(3)), Wire(std::vector<Bytes>{Answer(DefaultUnit(Family::Relay, 0)),
                                                                    Answer(DefaultUnit(Family::Relay, 1)),
                                                                    Answer(DefaultUnit(Family::Relay, 2))}));
        EXPECT_EQ(sim.ReadLine(), "unit-sim: 'G' datagram from 127.0.0.1:" + std::to_string(program.Port()) +
                                      " (3 bytes): 3 answer(s)");
        EXPECT_EQ(sim.Stop(signal), 0);
        // Read after the program has ended, when the file is complete.
        EXPECT_EQ(Lines(record),
                  std::vector<std::string>{"127.0.0.1:" + std::to_string(program.Port()) + " 024703"});
        std::remove(record.c_str());
    }
}

// The version of project() in CMakeLists.txt, the one the Debian package carries; the other
// options are not looked at, so no socket is opened.
TEST(SimProgram, PrintsTheVersionAndEnds) {
    CUnitSimProcess sim({"--version", "--bind", "no-such-address"});
    EXPECT_EQ(sim.ReadLine(), std::string("unit-sim ") + ORV_VERSION);
    // No text comes, so this returns when the child ends and its side of the pipe closes.
    EXPECT_EQ(sim.ReadLine(true), "");
    EXPECT_EQ(sim.Wait(), 0);
}

TEST(SimProgram, RefusesAFieldTheFamilyLacks) {
    CUnitSimProcess sim({"--family", "ub", "--unit", "relay2=10.0.0.5"});
    EXPECT_EQ(sim.ReadLine(true), "unit-sim: unit 1: field 'relay2' is not used by ub units");
    EXPECT_EQ(sim.Wait(), 1);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimProgram, DevicesAnswerAndNoPasswordShowsOutsideTheWire) {
    const std::string log = TempPath();
    // Five generated units and the one described make six. The described unit answers first, and
    // the last answer is that of the generated unit with index 5, so the numbering counts the
    // described one too.
    CUnitSimProcess sim({"--family", "ub3", "--count", "5", "--bind", "127.0.0.1", "--log", log, "--unit",
                         "password=pw-s3cret,ap-password=ap-s3cret,sta-password=sta-s3cret"});
    ASSERT_EQ(sim.ReadLine(), "unit-sim: 6 ub3 unit(s) on 127.0.0.1:4734");
    // Any user can normally read the command line of a process under /proc, so the program must
    // have wiped the passwords from its arguments by the time it prints its first line.
    EXPECT_EQ(ReadFile("/proc/" + std::to_string(sim.Pid()) + "/cmdline").find("s3cret"), std::string::npos);

    CTestSocket program;
    const std::string from = "127.0.0.1:" + std::to_string(program.Port());
    program.Send(BuildSearchDatagram(Family::Ub3), LOOPBACK, SEARCH_PORT_UB3);
    const std::vector<Bytes> answers = program.Receive(6);
    ASSERT_EQ(answers.size(), 6u);
    // The protocol itself carries the password; nothing else may.
    EXPECT_EQ(Wire(Bytes(answers[0].begin() + 96, answers[0].begin() + 105)), Wire(Text("pw-s3cret")));
    EXPECT_EQ(Wire(answers[5]), Wire(BuildDeviceFind(Family::Ub3, DefaultUnit(Family::Ub3, 5))));
    EXPECT_EQ(sim.ReadLine(), "unit-sim: \"FIND\" record from " + from + " (334 bytes): 6 answer(s)");

    SetRecordFields fields;
    fields.name = "Hijacked";
    Bytes stored = answers[0];
    // The ninth byte is the terminator. The stored password has nine letters, and without that
    // byte its last one would remain and make the text wrong-pwt.
    std::copy_n("wrong-pw\0", 9, stored.begin() + 96);
    program.Send(BuildSetRecord(Family::Ub3, stored, fields), LOOPBACK, SEARCH_PORT_UB3);
    // A refusal is answered on the wire as well, so only the program's output tells it from
    // success.
    EXPECT_EQ(program.Receive(1).size(), 1u);
    EXPECT_EQ(sim.ReadLine(), "unit-sim: SETT for 02:00:00:00:00:01 refused: wrong password");
    EXPECT_EQ(sim.ReadLine(), "unit-sim: \"SETT\" record from " + from + " (334 bytes): 1 answer(s)");
    EXPECT_EQ(sim.Stop(SIGTERM), 0);

    const std::string logged = ReadFile(log);
    EXPECT_NE(logged.find(" note SETT for 02:00:00:00:00:01 refused: wrong password"), std::string::npos);
    // The name must appear in hex, which shows that the request really was logged. Without this,
    // the search for secrets below would also pass on an empty log.
    EXPECT_NE(logged.find(HexBytes(Text("Hijacked"))), std::string::npos);
    // The first text is part of all three passwords given at the start. Both are looked for as
    // plain text and as hex, since the log contains both forms.
    for (const char* secret : {"s3cret", "wrong-pw"}) {
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
        EXPECT_EQ(logged.find(HexBytes(Text(secret))), std::string::npos) << secret;
    }
    std::remove(log.c_str());
}

TEST(SimProgram, ForgingAQuitNeedsAnAddressOutsideLoopback) {
    // This test does not use the fixture, so no second address is added and the program has to
    // refuse at the start.
    CUnitSimProcess sim({"--family", "ub", "--bind", "127.0.0.1", "--forge-quit"});
    EXPECT_EQ(sim.ReadLine(true), "unit-sim: no IPv4 address outside 127.0.0.0/8 on this host to send a "
                                  "forged quit from");
    EXPECT_EQ(sim.Wait(), 1);
}

TEST(SimProgram, ReportsAPortInUse) {
    // Without SO_REUSEADDR on the holder the port cannot be shared.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(LOOPBACK);
    sa.sin_port = htons(SEARCH_PORT_RELAY);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa), 0);
    CUnitSimProcess sim({"--bind", "127.0.0.1"});
    EXPECT_EQ(sim.ReadLine(true), "unit-sim: cannot bind 127.0.0.1:2057: Address already in use");
    EXPECT_EQ(sim.Wait(), 1);
    // Closed only after the child has ended, so the port stays taken during its whole attempt.
    close(fd);
}

TEST_F(SimUdpOwnAddress, AHostileStreamGoesToTheSearcherAndEndsByItself) {
    CUnitSimProcess sim({"--bind", "0.0.0.0", "--count", "1", "--flood-rate", "60", "--forge-ack", "6",
                         "--duration", "1", "--seed", "3"});
    ASSERT_EQ(sim.ReadLine(), "unit-sim: 1 relay unit(s) on 0.0.0.0:2057");
    CTestSocket program;
    const std::string searcher = "127.0.0.1:" + std::to_string(program.Port());
    program.Send(SEARCH, LOOPBACK, SEARCH_PORT_RELAY);
    std::vector<SimPeer> from;
    // The unit's answer, 60 flood datagrams and 6 acknowledgements for the one second the stream
    // lasts.
    const std::vector<Bytes> got = program.Receive(1 + 60 + 6, &from);
    ASSERT_EQ(got.size(), 67u);
    // The answer to the starting search leaves before the first datagram of the stream.
    EXPECT_EQ(Wire(got[0]), Wire(Answer(DefaultUnit(Family::Relay, 0))));
    std::size_t quits = 0, acks = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == Hex("02 51 03")) {
            // Forged quits never come from loopback.
            EXPECT_EQ(from[i].address, OWN);
            ++quits;
            continue;
        }
        EXPECT_EQ(from[i], (SimPeer{LOOPBACK, SEARCH_PORT_RELAY})) << i;
        // The letter is checked as well as the frame. A relay answer cut to the same length has G
        // in that place.
        acks += got[i].size() == 21 && got[i][0] == 0x02 && got[i][20] == 0x03 &&
                (got[i][1] == 'S' || got[i][1] == 'D');
    }
    // 60 datagrams over six kinds make ten of each.
    EXPECT_EQ(quits, 10u);
    EXPECT_EQ(acks, 6u);

    EXPECT_EQ(sim.ReadLine(), "unit-sim: 'G' datagram from " + searcher + " (3 bytes): 1 answer(s)");
    EXPECT_EQ(sim.ReadLine(), "unit-sim: family relay: hostile stream to " + searcher + " started");
    const std::string ended = sim.ReadLine();
    // rfind with position 0 tests only the beginning of the line. The time that follows depends on
    // the machine, so it is left out and the comparison resumes after it.
    EXPECT_EQ(ended.rfind("unit-sim: family relay: hostile stream ended after ", 0), 0u) << ended;
    EXPECT_EQ(ended.substr(ended.find(" s: ")),
              " s: 60 datagrams (10 noise, 10 truncated, 10 oversized, 10 wrong family, 10 duplicate MAC, "
              "10 forged quit), 6 forged acknowledgements, 0 failed");

    // Over: the next search gets the unit's answer and nothing more.
    program.Send(SEARCH, LOOPBACK, SEARCH_PORT_RELAY);
    EXPECT_EQ(Wire(program.Receive(1)), Wire(std::vector<Bytes>{Answer(DefaultUnit(Family::Relay, 0))}));
    EXPECT_EQ(sim.ReadLine(), "unit-sim: 'G' datagram from " + searcher + " (3 bytes): 1 answer(s)");
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, AStreamCutShortSaysHowFarItGot) {
    // Without units there are no answers, so whatever arrives belongs to the stream. Its 600
    // seconds are far longer than the test takes, so the signal meets it while it is still
    // running.
    CUnitSimProcess sim({"--bind", "127.0.0.1", "--count", "0", "--forge-ack", "100", "--duration", "600",
                         "--from-search", "2"});
    ASSERT_EQ(sim.ReadLine(), "unit-sim: 0 relay unit(s) on 127.0.0.1:2057");
    CTestSocket program;
    const std::string searcher = "127.0.0.1:" + std::to_string(program.Port());
    // The first search does not start it, the second does.
    for (int search = 0; search < 2; ++search) {
        program.Send(SEARCH, LOOPBACK, SEARCH_PORT_RELAY);
        EXPECT_EQ(sim.ReadLine(), "unit-sim: 'G' datagram from " + searcher + " (3 bytes): 0 answer(s)");
    }
    EXPECT_EQ(sim.ReadLine(), "unit-sim: family relay: hostile stream to " + searcher + " started");
    EXPECT_EQ(program.Receive(5).size(), 5u);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    // The program has already ended, but its last line is still waiting in the pipe.
    const std::string stopped = sim.ReadLine();
    EXPECT_EQ(stopped.rfind("unit-sim: family relay: hostile stream stopped after ", 0), 0u) << stopped;
    // How many were sent depends on when the signal arrived, so only the text after the number is
    // compared.
    EXPECT_NE(stopped.find(" forged acknowledgements, 0 failed"), std::string::npos) << stopped;
}

} // namespace
} // namespace orv::sim
