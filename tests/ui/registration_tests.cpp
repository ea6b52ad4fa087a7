// The MAC registration panel: the exact request a registration server receives and the
// messages its answers lead to. A small HTTP server on loopback plays the server; the
// client's request is synchronous, so the server answers from its own thread.
#include "app/control_ids.h"
#include "app/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <thread>

Q_DECLARE_METATYPE(orv::Family)

using namespace orv;
using namespace orvtest;

namespace {

// Seven lower-case letters, as the program's own word is; kept out of every test message.
const QString TEST_ACCESS_WORD = QStringLiteral("wordkey");

// Answers every POST with a fixed body and keeps the raw requests it received.
class CHttpPeer {
public:
    CHttpPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        m_ok = ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
               ::listen(m_listen, 4) == 0 &&
               ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
        m_port = ntohs(sa.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CHttpPeer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    bool Ok() const { return m_ok; }
    int Port() const { return m_port; }
    void SetAnswer(const QByteArray& body, const QByteArray& status = "200 OK") {
        std::lock_guard lock(m_mutex);
        m_answer = body;
        m_status = status;
    }
    std::vector<QByteArray> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                continue;
            const QByteArray request = ReadRequest(conn);
            QByteArray reply;
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
                reply = "HTTP/1.1 " + m_status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                        QByteArray::number(m_answer.size()) + "\r\nConnection: close\r\n\r\n" + m_answer;
            }
            ::send(conn, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
            ::close(conn);
        }
    }
    // The header block and as many body bytes as its Content-Length says.
    static QByteArray ReadRequest(int conn) {
        QByteArray data;
        char buf[4096];
        for (;;) {
            const qsizetype end = data.indexOf("\r\n\r\n");
            if (end >= 0) {
                qsizetype length = 0;
                for (const QByteArray& line : data.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (data.size() >= end + 4 + length)
                    return data;
            }
            pollfd p{conn, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return data;
            const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
            if (n <= 0)
                return data;
            data.append(buf, n);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_answer;
    QByteArray m_status = "200 OK";
    std::vector<QByteArray> m_requests;
};

// A request split into its header block (request line included) and its body, with the
// access word checked and taken off the body's front so the rest can be shown on failure.
struct SeenRequest {
    QByteArray head;
    bool startsWithAccessWord = false;
    QByteArray restOfBody;
};

SeenRequest Split(const QByteArray& raw) {
    SeenRequest r;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    r.head = raw.left(end + 4);
    const QByteArray body = raw.mid(end + 4);
    const QByteArray prefix = "qwert=" + TEST_ACCESS_WORD.toLatin1() + "&";
    r.startsWithAccessWord = body.startsWith(prefix);
    r.restOfBody = r.startsWithAccessWord ? body.mid(prefix.size()) : QByteArray("<no access word in front>");
    return r;
}

QByteArray ExpectedHead(const char* script, int port, qsizetype bodyLength) {
    return QByteArray("POST ") + script + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\n"
           "Accept: text*/*\r\n"
           "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0;* Windows NT)\r\n"
           "Content-type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           QByteArray::number(bodyLength) + "\r\n\r\n";
}

void UseServer(int port) {
    WriteProfileString(QStringLiteral("Registration"), QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    WriteProfileString(QStringLiteral("Registration"), QStringLiteral("Port"), QString::number(port));
    WriteProfileString(QStringLiteral("Registration"), QStringLiteral("AccessWord"), TEST_ACCESS_WORD);
}

// A port nothing listens on: taken from the system, then given back.
int DeadPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(s);
    return ntohs(sa.sin_port);
}

class CPanelFixture {
public:
    CPanelFixture() {
        UseAdapters({});
        w = std::make_unique<CZRDetectorDlg>();
        w->OnInitDialog();
        w->SearchTimer().stop();
    }
    // Chooses the family as the user does, then fills the panel.
    void Fill(Family family, int typeIndex, const QString& mac, const QString& buyer) {
        QTest::mouseClick(w->control(Info(family).buttonId), Qt::LeftButton, {}, QPoint(5, 5));
        w->controlAs<QComboBox>(IDC_REG_TYPE)->setCurrentIndex(typeIndex);
        w->SetControlText(IDC_MAC, mac);
        w->SetControlText(IDC_BUYER, buyer);
    }
    void Register() { w->controlAs<QPushButton>(IDC_MAC_REGIST)->click(); }

    CRecorder rec;
    std::unique_ptr<CZRDetectorDlg> w;
};

bool AnyLineContains(const CRecorder& rec, const QString& word) {
    for (const std::string& line : rec.Lines())
        if (QString::fromStdString(line).contains(word))
            return true;
    return false;
}

} // namespace

class RegistrationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        SetSleepScale(0.01);
        // The request must reach the loopback server, not a proxy of the machine.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!w->isVisible());
    }

    void ub2RequestIsByteExact_data() {
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<QByteArray>("sentBuyer");
        QTest::newRow("plain name") << QStringLiteral("Shop1") << QByteArray("Shop1");
        QTest::newRow("Korean name as UTF-8")
            << QStringLiteral("가게 1") << QByteArray("%EA%B0%80%EA%B2%8C+1");
        QTest::newRow("reserved characters")
            << QStringLiteral("Kim & Sons/Co.=1") << QByteArray("Kim+%26+Sons%2FCo.%3D1");
        // 1 + 23 x 3 = 70 bytes: cut after the 20th syllable (61 bytes), never inside one.
        QByteArray cut = "A";
        for (int i = 0; i < 20; ++i)
            cut += "%EA%B0%80";
        QTest::newRow("70 bytes cut at a character")
            << (QStringLiteral("A") + QString(23, QChar(0xAC00))) << cut;
    }
    void ub2RequestIsByteExact() {
        QFETCH(QString, buyer);
        QFETCH(QByteArray, sentBuyer);
        CHttpPeer server;
        QVERIFY(server.Ok());
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(Family::Ub2, 1, QStringLiteral("00:1A:2B:3C:4D:5E"), buyer);
        QCOMPARE(fx.w->ControlText(IDC_REG_TYPE), QStringLiteral("SMS_PUSH"));
        fx.Register();

        const auto requests = server.Requests();
        QCOMPARE(requests.size(), std::size_t{1});
        const SeenRequest seen = Split(requests[0]);
        QVERIFY(seen.startsWithAccessWord);
        QCOMPARE(seen.restOfBody, "mac=001A2B3C4D5E&type=SMS_PUSH&buyer=" + sentBuyer);
        const qsizetype bodyLength = 6 + TEST_ACCESS_WORD.size() + 1 + seen.restOfBody.size();
        QCOMPARE(seen.head, ExpectedHead("/smsregmac.php", server.Port(), bodyLength));
        // The panel keeps what the user entered.
        QCOMPARE(fx.w->ControlText(IDC_BUYER), buyer);
        QCOMPARE(fx.w->ControlText(IDC_MAC), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QVERIFY(!AnyLineContains(fx.rec, TEST_ACCESS_WORD));
    }

    void ub2AnswerWordsShowMessagesInOrder_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<std::vector<int>>("messages");
        QTest::newRow("first between white space")
            << QByteArray(" first\r\n") << QByteArray("200 OK") << std::vector<int>{136};
        QTest::newRow("fail and first")
            << QByteArray("fail first") << QByteArray("200 OK") << std::vector<int>{135, 136};
        QTest::newRow("all three, tested in their own order")
            << QByteArray("first fail double") << QByteArray("200 OK") << std::vector<int>{134, 135, 136};
        QTest::newRow("duplicate") << QByteArray("double") << QByteArray("200 OK") << std::vector<int>{134};
        QTest::newRow("words are case-sensitive")
            << QByteArray("FIRST Fail") << QByteArray("200 OK") << std::vector<int>{};
        QTest::newRow("empty answer") << QByteArray() << QByteArray("200 OK") << std::vector<int>{};
        QTest::newRow("text ends at a zero byte")
            << QByteArray("fail\0first", 10) << QByteArray("200 OK") << std::vector<int>{135};
        QTest::newRow("status is not consulted")
            << QByteArray("first") << QByteArray("500 Internal Server Error") << std::vector<int>{136};
    }
    void ub2AnswerWordsShowMessagesInOrder() {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, status);
        QFETCH(std::vector<int>, messages);
        CHttpPeer server;
        QVERIFY(server.Ok());
        server.SetAnswer(answer, status);
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(Family::Ub2, 0, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Register();
        QCOMPARE(server.Requests().size(), std::size_t{1});
        QCOMPARE(fx.rec.Messages(), messages);
    }

    void ubAndUb3PostToTheRelayScriptAndShowNothing_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("UB, success word") << Family::Ub << QByteArray("first");
        QTest::newRow("UB, all words") << Family::Ub << QByteArray("double fail first");
        QTest::newRow("UB3, success word") << Family::Ub3 << QByteArray("first");
        QTest::newRow("UB3, failure word") << Family::Ub3 << QByteArray("fail");
    }
    void ubAndUb3PostToTheRelayScriptAndShowNothing() {
        QFETCH(Family, family);
        QFETCH(QByteArray, answer);
        CHttpPeer server;
        QVERIFY(server.Ok());
        server.SetAnswer(answer);
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(family, 2, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Register();

        const auto requests = server.Requests();
        QCOMPARE(requests.size(), std::size_t{1});
        const SeenRequest seen = Split(requests[0]);
        QVERIFY(seen.startsWithAccessWord);
        QCOMPARE(seen.restOfBody, QByteArray("mac=001A2B3C4D5E&type=RL_SOCKET&buyer=Shop1"));
        QVERIFY(seen.head.startsWith("POST /rlregmac.php HTTP/1.1\r\n"));
        QCOMPARE(fx.rec.Messages(), std::vector<int>{});
    }

    void incompletePanelSendsNothing_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<int>("message");
        // The relay-server family empties the type list, so no type can be chosen.
        QTest::newRow("relay family") << Family::Relay << 0 << QStringLiteral("Shop1") << 131;
        QTest::newRow("no type chosen") << Family::Ub2 << -1 << QStringLiteral("Shop1") << 131;
        QTest::newRow("no type and no buyer") << Family::Ub << -1 << QString() << 131;
        QTest::newRow("empty buyer") << Family::Ub2 << 0 << QString() << 132;
    }
    void incompletePanelSendsNothing() {
        QFETCH(Family, family);
        QFETCH(int, typeIndex);
        QFETCH(QString, buyer);
        QFETCH(int, message);
        CHttpPeer server;
        QVERIFY(server.Ok());
        server.SetAnswer("first");
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(family, typeIndex, QStringLiteral("00:1A:2B:3C:4D:5E"), buyer);
        fx.Register();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{message});
        // The request is synchronous: had one been sent, the server would hold it now.
        QCOMPARE(server.Requests().size(), std::size_t{0});
    }

    void emptyMacIsSentEmpty() {
        CHttpPeer server;
        QVERIFY(server.Ok());
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(Family::Ub2, 0, QString(), QStringLiteral("Shop1"));
        fx.Register();
        const auto requests = server.Requests();
        QCOMPARE(requests.size(), std::size_t{1});
        const SeenRequest seen = Split(requests[0]);
        QVERIFY(seen.startsWithAccessWord);
        QCOMPARE(seen.restOfBody, QByteArray("mac=&type=SMS_SWITCH&buyer=Shop1"));
    }

    void deadServerEndsWithoutMessage() {
        UseServer(DeadPort());
        CPanelFixture fx;
        fx.Fill(Family::Ub2, 1, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Register();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{});
        QVERIFY(!AnyLineContains(fx.rec, TEST_ACCESS_WORD));
    }
};

QTEST_MAIN(RegistrationTest)
#include "registration_tests.moc"
