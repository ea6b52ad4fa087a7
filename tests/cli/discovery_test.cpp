// The search of the command-line tool over real UDP on loopback, in a network namespace of
// its own: answers the kernel dropped become one warning per family and adapter, in each
// interface language.
#include "cli/cli_texts.h"
#include "cli/discovery.h"
#include "core/families.h"
#include "platform/ui_language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace orv::cli {
namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "cli_discovery_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Sends datagrams to the relay-server port on 127.0.0.1, as a unit would.
class CSender {
public:
    CSender() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~CSender() { ::close(m_fd); }
    CSender(const CSender&) = delete;
    CSender& operator=(const CSender&) = delete;
    void Send(const std::vector<std::uint8_t>& bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(Info(Family::Relay).port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int m_fd;
};

struct LostCase {
    UiLanguage language;
    const char* warning; // %1: how many
};

class CliLostAnswers : public ::testing::TestWithParam<LostCase> {
protected:
    void SetUp() override {
        App();
        SetUiLanguage(GetParam().language);
    }
    void TearDown() override { SetUiLanguage(UiLanguage::English); }
};

// The receive thread is made to fall behind for sure: when the search has gone out the
// test keeps the tool's thread busy sending, so the receive thread stops taking once 1024
// events wait for it, and the socket holds only a few datagrams meanwhile. Relay-server
// acknowledgements nobody awaits are such events and change nothing else.
TEST_P(CliLostAnswers, DroppedAnswersAreWarnedAbout) {
    CDiscovery discovery(std::vector<AdapterTarget>{{"127.0.0.1", "lo"}});
    std::ostringstream warnings;
    discovery.SetWarningStream(warnings);
    const Family families[] = {Family::Relay};
    std::vector<std::string> errors;
    bool inUse = false;
    ASSERT_TRUE(discovery.Open(families, errors, inUse)) << (errors.empty() ? "" : errors.front());
    CEngine& engine = discovery.Engine(0);
    const int smallest = 1;
    ASSERT_EQ(
        ::setsockopt(engine.Socket(Family::Relay).Fd(), SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest),
        0);
    constexpr int SENT = 1200;
    CSender sender;
    std::vector<std::uint8_t> ack(21, 0);
    ack[0] = 0x02;
    ack[1] = 'S';
    ack[20] = 0x03;
    const auto sending = QObject::connect(&engine, &CEngine::searchDone, &engine, [&] {
        for (int i = 0; i < SENT; ++i)
            sender.Send(ack);
    });
    discovery.Search(families, 1000, 1);
    QObject::disconnect(sending);
    // Each acknowledgement taken is counted as ignored; every other one was lost.
    const int lost = SENT - engine.IgnoredAcks();
    EXPECT_GT(lost, 100);
    const std::string expected = "orvanta: " + Fill(GetParam().warning, {std::to_string(lost)}) + "\n";
    EXPECT_EQ(warnings.str(), expected);

    // The next search starts from nothing lost, and says nothing.
    warnings.str({});
    discovery.Search(families, 100, 1);
    EXPECT_EQ(warnings.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CliLostAnswers,
    ::testing::Values(
        LostCase{UiLanguage::English,
                 "%1 answers (--family relay, adapter 127.0.0.1 (lo)) were lost: this PC's receive buffer "
                 "was full, so the list may lack units. Search again, or raise net.core.rmem_max (e.g. "
                 "sysctl -w net.core.rmem_max=4194304)."},
        LostCase{
            UiLanguage::Korean,
            "응답 %1개(--family relay, 어댑터 127.0.0.1 (lo))를 잃었습니다. 이 PC의 수신 버퍼가 가득 차서 "
            "목록에 빠진 장비가 있을 수 있습니다. 다시 검색하거나 net.core.rmem_max 를 늘리세요 (예: "
            "sysctl -w net.core.rmem_max=4194304)."}),
    [](const ::testing::TestParamInfo<LostCase>& info) {
        return info.param.language == UiLanguage::Korean ? std::string("Korean") : std::string("English");
    });

} // namespace
} // namespace orv::cli
