// The MAC registration panel: the exact request a registration server receives and the
// messages its answers lead to. A small HTTP server on loopback plays the server from its
// own thread; the request runs on a worker, and the window keeps working meanwhile.
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/http_post.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

// Each test starts a loopback server, writes its address and the access word into the profile,
// builds the main window, fills the panel and clicks the button. It then checks both ends: the raw
// bytes the server stored, and the message numbers or texts the window gave out. The server's
// settings are shared with its thread through a mutex and atomics, so a test can hold an answer
// back, look at the window, and let the answer go. The answer has to be set before the click,
// since the server copies it just before it sends. The metatype declarations let both enums be
// columns of the data tables.
Q_DECLARE_METATYPE(orv::Family)
Q_DECLARE_METATYPE(orv::UiLanguage)

using namespace orv;
using namespace orvtest;

namespace {

// Seven lower-case letters, as the program's own word is; kept out of every test message.
const QString TEST_ACCESS_WORD = QStringLiteral("wordkey");

// Answers every POST with a fixed body (or one it makes up as it sends, or raw bytes) and
// keeps the raw requests it received. Held, it takes requests but answers none until released.
class CHttpPeer {
public:
    CHttpPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, so bind() picks a free one and getsockname()
        // reads back which. The three calls below must run in this order, and the first failure
        // leaves m_ok false for the test to check.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        m_ok = ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
               ::listen(m_listen, 4) == 0 &&
               ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
        m_port = ntohs(sa.sin_port);
        // Started last, when the socket and port are settled, so the thread reads them without a
        // lock. It starts even if the setup failed, which lets the destructor join it in either
        // case.
        m_thread = std::thread([this] { Serve(); });
    }
    ~CHttpPeer() {
        // The flag ends both the accept loop and a hold, so a test that leaves early while the
        // server is held does not block here for ever. The socket is closed only after the join,
        // because the thread polls it until then.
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
    // A body of `size` bytes, spaces ending in "first", made up while it is sent; with or
    // without a Content-Length line (without one, its end is the connection's end).
    void SetMadeUpAnswer(qint64 size, bool declareLength) {
        std::lock_guard lock(m_mutex);
        m_madeUpSize = size;
        m_declareLength = declareLength;
    }
    // These bytes instead of an HTTP answer, then the connection is closed.
    void SetRawReply(const QByteArray& bytes) {
        // The flag is kept apart from the bytes because an empty reply is a case of its own: the
        // connection is closed with nothing sent.
        std::lock_guard lock(m_mutex);
        m_raw = bytes;
        m_useRaw = true;
    }
    void Hold(bool hold) { m_hold = hold; }
    // Body bytes the client took before it stopped reading (or all of them).
    qint64 BodyBytesSent() const { return m_bodySent; }
    // Connections answered and closed.
    int Served() const { return m_served; }
    // Returns a copy made under the lock, as the server's thread may be adding to the list. A
    // request appears here before it is answered, so a test can wait for it while the server is
    // held.
    std::vector<QByteArray> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Takes one connection at a time: read, record, wait while held, answer, close, count. The
    // count comes last, so once Served() has gone up, the byte count of that answer is final.
    void Serve() {
        while (!m_stop) {
            // A poll of 20 ms instead of a blocking accept lets the loop notice m_stop soon after
            // the destructor sets it.
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                continue;
            const QByteArray request = ReadRequest(conn);
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            while (m_hold && !m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Answer(conn);
            ::close(conn);
            ++m_served;
        }
    }
    void Answer(int conn) {
        QByteArray head;
        QByteArray body;
        qint64 madeUp = 0;
        {
            // Everything needed is copied under the lock and sent after it is released, so a long
            // or stalled send does not block Requests() or the setters. A raw reply goes before a
            // made-up body, and that before the fixed one.
            std::lock_guard lock(m_mutex);
            if (m_useRaw) {
                head = m_raw;
            } else if (m_madeUpSize > 0) {
                madeUp = m_madeUpSize;
                // The body is not built in memory first. When the length is left out, closing the
                // connection is what marks the end of the body, so the client can find out that it
                // is too long only by counting.
                head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" +
                       (m_declareLength ? "Content-Length: " + QByteArray::number(madeUp) + "\r\n"
                                        : QByteArray()) +
                       "Connection: close\r\n\r\n";
            } else {
                // The length is taken from the byte array and not from a C string, so a body with
                // a zero byte inside is announced and sent whole: "fail", a zero and "first" give
                // 10.
                head = "HTTP/1.1 " + m_status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                       QByteArray::number(m_answer.size()) + "\r\nConnection: close\r\n\r\n";
                body = m_answer;
            }
        }
        if (!SendAll(conn, head) || !SendAll(conn, body))
            return;
        // For a fixed body this is the final count; for a made-up one the body is empty here, so
        // the count starts at 0 and grows with each chunk. It counts bytes the socket accepted,
        // which can be more than the client has read.
        m_bodySent = body.size();
        // Spaces, then "first" as the last five bytes; stops when the client has gone.
        const QByteArray spaces(64 * 1024, ' ');
        for (qint64 sent = 0; sent < madeUp;) {
            // The last chunk is cut to what is left. 100 MB is 1600 full chunks, while 64 KiB and
            // one byte is a full chunk followed by a single byte.
            const qint64 left = madeUp - sent;
            QByteArray chunk = spaces.left(static_cast<qsizetype>(std::min<qint64>(left, spaces.size())));
            if (left <= chunk.size())
                chunk.replace(chunk.size() - 5, 5, "first");
            if (!SendAll(conn, chunk))
                return;
            sent += chunk.size();
            m_bodySent = sent;
        }
    }
    static bool SendAll(int conn, const QByteArray& data) {
        for (qsizetype done = 0; done < data.size();) {
            // send() may take only part of the data, so the loop goes on from what was taken.
            // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
            // would end the whole test program whenever the client hangs up early. Empty data
            // sends nothing and counts as success.
            const ssize_t n =
                ::send(conn, data.constData() + done, static_cast<size_t>(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // The header block and as many body bytes as its Content-Length says.
    static QByteArray ReadRequest(int conn) {
        QByteArray data;
        char buf[4096];
        for (;;) {
            // The data is searched again after each read, since the header block and the body may
            // arrive in any number of pieces.
            const qsizetype end = data.indexOf("\r\n\r\n");
            if (end >= 0) {
                qsizetype length = 0;
                // Splitting at the line feed leaves a carriage return on each line, which
                // trimmed() removes along with the space after the colon. The 15 is the length of
                // "content-length:". Without such a line the length stays 0 and the request ends
                // with its header block.
                for (const QByteArray& line : data.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (data.size() >= end + 4 + length)
                    return data;
            }
            // A client that sends nothing for five seconds, or closes, ends the reading. What came
            // so far is still recorded, so a broken request shows up in the test's comparison.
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
    // The atomics are read and written by both threads without the mutex. The socket, port and
    // m_ok need neither, as they are set before the thread starts and not changed later.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hold{false};
    std::atomic<qint64> m_bodySent{0};
    std::atomic<int> m_served{0};
    // Left empty here and assigned in the constructor's body. Starting it as a member initializer
    // would let it run before the mutex and the answers declared below it exist.
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_answer;
    QByteArray m_status = "200 OK";
    qint64 m_madeUpSize = 0;
    bool m_declareLength = true;
    QByteArray m_raw;
    bool m_useRaw = false;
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
    // The access word has to be the first field of the body, directly followed by the next one.
    // Checking it here means that the comparisons in the tests work on text without it.
    const QByteArray prefix = "qwert=" + TEST_ACCESS_WORD.toLatin1() + "&";
    r.startsWithAccessWord = body.startsWith(prefix);
    // A body that does not begin as expected is replaced by a fixed text, because printing it on
    // failure could show the word.
    r.restOfBody = r.startsWithAccessWord ? body.mid(prefix.size()) : QByteArray("<no access word in front>");
    return r;
}

// The whole header block is compared as one string, so the order, the letter case and the unusual
// Accept and User-Agent values all count. Any header added to the request makes the comparison
// fail.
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
    // The socket is bound but never listens, and is closed before the port is used, so a
    // connection to that port is refused at once instead of waiting for an answer.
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

class CPanelFixture : public CWindowFixture {
public:
    // Chooses the family as the user does, then fills the panel.
    void Fill(Family family, int typeIndex, const QString& mac, const QString& buyer) {
        // The family comes first because the list of types depends on it. An index of -1 leaves
        // the list with no choice, which is how a test stands for a user who picked no type.
        QTest::mouseClick(w->control(FamilyButton(family)), Qt::LeftButton, {}, QPoint(5, 5));
        w->controlAs<QComboBox>(IDC_REG_TYPE)->setCurrentIndex(typeIndex);
        w->SetControlText(IDC_MAC, mac);
        w->SetControlText(IDC_BUYER, buyer);
    }
    // Clicks the button and waits until the request it may have started has ended.
    void Register() {
        Click();
        // If the panel refused to send, nothing is running and this returns at once. The wait
        // handles window events, so the worker's result can be delivered. Tests compare the
        // messages right afterwards, so they must have been shown by then. On a timeout the macro
        // leaves this helper and not the test that called it.
        QTRY_VERIFY_WITH_TIMEOUT(!w->RegistrationRunning(), 30000);
    }
    void Click() { w->controlAs<QPushButton>(IDC_MAC_REGIST)->click(); }
};

// Used to make sure that the access word does not turn up in the lines the recorder collected.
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
        InitWindowTests(0.01);
        // The request must reach the loopback server, not a proxy of the machine.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
    // Runs after each data row, when the row's own window has been destroyed, so a window still
    // visible here was left behind by that row.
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
        // Each syllable is three bytes in UTF-8. Twenty of them and the "A" make 61 bytes, and one
        // more would make 64, so this row holds for a limit of 61, 62 or 63 bytes.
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
        // The address is typed with colons and must arrive without them, as 001A2B3C4D5E.
        fx.Fill(Family::Ub2, 1, QStringLiteral("00:1A:2B:3C:4D:5E"), buyer);
        QCOMPARE(fx.w->ControlText(IDC_REG_TYPE), QStringLiteral("SMS_PUSH"));
        fx.Register();

        const auto requests = server.Requests();
        QCOMPARE(requests.size(), std::size_t{1});
        const SeenRequest seen = Split(requests[0]);
        QVERIFY(seen.startsWithAccessWord);
        QCOMPARE(seen.restOfBody, "mac=001A2B3C4D5E&type=SMS_PUSH&buyer=" + sentBuyer);
        // The removed front part is added again: 6 for "qwert=", 7 for the word and 1 for the
        // ampersand. For Shop1 the rest is 42 bytes, so the header must say 56.
        const qsizetype bodyLength = 6 + TEST_ACCESS_WORD.size() + 1 + seen.restOfBody.size();
        QCOMPARE(seen.head, ExpectedHead("/smsregmac.php", server.Port(), bodyLength));
        // The panel keeps what the user entered.
        QCOMPARE(fx.w->ControlText(IDC_BUYER), buyer);
        QCOMPARE(fx.w->ControlText(IDC_MAC), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QVERIFY(!AnyLineContains(fx.rec, TEST_ACCESS_WORD));
    }

    // For this family "double" leads to message 134, "fail" to 135 and "first" to 136. Each word
    // is looked for on its own, so one answer can lead to several messages, in the order of that
    // list and not of the text. An answer with none of them shows nothing.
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
        // The explicit length keeps the bytes after the zero. Without it the array would end at
        // "fail", and the row would pass without testing anything.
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
    // The answers include words that lead to messages for UB2. Here the request has the same form
    // but goes to another script, and the message list must stay empty.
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
        // With both missing only the type is reported, which fixes the order of the checks: type
        // first, then buyer.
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
        // Were a request sent by mistake, this answer could add a message for UB2, so the
        // comparison of messages would notice it as well as the count of requests.
        server.SetAnswer("first");
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(family, typeIndex, QStringLiteral("00:1A:2B:3C:4D:5E"), buyer);
        fx.Register();
        QCOMPARE(fx.rec.Messages(), std::vector<int>{message});
        // Register() waits for a request to end: had one been sent, the server would hold it now.
        QCOMPARE(server.Requests().size(), std::size_t{0});
    }

    // Unlike the type and the buyer, an empty address does not stop the request: the field is sent
    // with nothing after its equals sign.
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

    void failedExchangesAreReported_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<QByteArray>("rawReply");
        QTest::addColumn<int>("message");
        QTest::newRow("UB2, connection closed without an answer") << Family::Ub2 << QByteArray() << 155;
        // The header promises 100 bytes and only five come before the connection closes. Those
        // five are the success word, yet the result must be 155 and not 136: a partial answer is
        // not searched for words.
        QTest::newRow("UB2, answer cut short")
            << Family::Ub2 << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst") << 155;
        QTest::newRow("UB2, not HTTP") << Family::Ub2 << QByteArray("first\r\n\r\n") << 155;
        // The answer is not examined for UB and UB3, but a failure is still told.
        QTest::newRow("UB, connection closed without an answer") << Family::Ub << QByteArray() << 155;
        QTest::newRow("UB3, answer cut short")
            << Family::Ub3 << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst") << 155;
    }
    void failedExchangesAreReported() {
        QFETCH(Family, family);
        QFETCH(QByteArray, rawReply);
        QFETCH(int, message);
        CHttpPeer server;
        QVERIFY(server.Ok());
        server.SetRawReply(rawReply);
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(family, 0, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Register();
        QCOMPARE(server.Requests().size(), std::size_t{1});
        QCOMPARE(fx.rec.Messages(), std::vector<int>{message});
        // A failed exchange must leave the button usable, so that the user can try again.
        QVERIFY(fx.w->IsControlEnabled(IDC_MAC_REGIST));
    }

    void refusedConnectionIsReported_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << UiLanguage::English
                                 << QStringLiteral("The registration server refused the connection.");
        QTest::newRow("Korean") << UiLanguage::Korean << QStringLiteral("등록 서버가 연결을 거부했습니다.");
    }
    void refusedConnectionIsReported() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, text);
        UseServer(DeadPort());
        SetUiLanguage(language);
        // The guard also runs when a failed check returns early, so the Korean row cannot leave
        // its language to the tests after it.
        const auto restore = qScopeGuard([] { SetUiLanguage(UiLanguage::English); });
        CPanelFixture fx;
        QStringList shown;
        // The texts are collected instead of the numbers, since a number would not tell which
        // language was shown.
        SetMessageSink([&](int, const QString& t) { shown << t; });
        fx.Fill(Family::Ub2, 1, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Register();
        QCOMPARE(shown, QStringList{text});
        QVERIFY(!AnyLineContains(fx.rec, TEST_ACCESS_WORD));
    }

    void serverThatNeverAnswersTimesOut() {
        CHttpPeer server;
        QVERIFY(server.Ok());
        server.Hold(true);
        UseServer(server.Port());
        // Short times keep the test brief. The server does accept the connection and read the
        // request, so this is a missing answer, reported as 156, and not the failed exchange that
        // 155 stands for.
        SetHttpTimeouts(5000, 300);
        const auto restore = qScopeGuard([] { SetHttpTimeouts(0, 0); });
        CPanelFixture fx;
        fx.Fill(Family::Ub2, 1, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Register();
        QCOMPARE(server.Requests().size(), std::size_t{1});
        QCOMPARE(fx.rec.Messages(), std::vector<int>{156});
        server.Hold(false);
    }

    void answerIsCappedAt64KiB_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("declared");
        QTest::addColumn<std::vector<int>>("messages");
        // The limit itself is still allowed: 65536 bytes give 136 and 65537 give 158. As the
        // success word stands at the very end of the 64 KiB body, 136 also shows that the body was
        // read to its last byte.
        const qint64 limit = 64 * 1024;
        QTest::newRow("64 KiB, length declared") << limit << true << std::vector<int>{136};
        QTest::newRow("64 KiB, until the connection ends") << limit << false << std::vector<int>{136};
        QTest::newRow("one byte more, length declared") << limit + 1 << true << std::vector<int>{158};
        QTest::newRow("one byte more, until the connection ends")
            << limit + 1 << false << std::vector<int>{158};
        QTest::newRow("100 MB, length declared")
            << qint64(100) * 1024 * 1024 << true << std::vector<int>{158};
        QTest::newRow("100 MB, until the connection ends")
            << qint64(100) * 1024 * 1024 << false << std::vector<int>{158};
    }
    void answerIsCappedAt64KiB() {
        QFETCH(qint64, size);
        QFETCH(bool, declared);
        QFETCH(std::vector<int>, messages);
        CHttpPeer server;
        QVERIFY(server.Ok());
        server.SetMadeUpAnswer(size, declared);
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(Family::Ub2, 1, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Register();
        QCOMPARE(fx.rec.Messages(), messages);
        // A long answer is not read to its end: the client went away long before.
        QTRY_COMPARE(server.Served(), 1);
        // Socket buffers accept data the client never reads, so the count cannot be compared with
        // the limit itself. Half of 100 MB leaves ample room for them and still shows that the
        // client stopped early. The small rows are left out because they may fit into the buffers
        // whole.
        if (size > 1024 * 1024)
            QVERIFY(server.BodyBytesSent() < size / 2);
    }

    void windowKeepsWorkingWhileTheServerThinks() {
        CHttpPeer server;
        QVERIFY(server.Ok());
        server.SetAnswer("first");
        server.Hold(true);
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(Family::Ub2, 1, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Click();
        // The click returned while the server holds the request.
        QTRY_COMPARE(server.Requests().size(), std::size_t{1});
        QVERIFY(fx.w->RegistrationRunning());
        bool timerRan = false;
        // A timer of 0 ms fires only when the event loop gets its turn, so its running shows that
        // the window's thread is not blocked by the request.
        QTimer::singleShot(0, fx.w.get(), [&] { timerRan = true; });
        QTRY_VERIFY(timerRan);
        // Busy meanwhile: the button cannot start a second request, the cursor says so.
        QVERIFY(fx.w->RegistrationRunning());
        QVERIFY(!fx.w->IsControlEnabled(IDC_MAC_REGIST));
        QCOMPARE(fx.w->cursor().shape(), Qt::BusyCursor);
        QVERIFY(fx.rec.Messages().empty());

        // Up to here no message may appear. Letting the server go must bring exactly one, and the
        // button and the cursor must return to their normal state.
        server.Hold(false);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.w->RegistrationRunning(), 30000);
        QCOMPARE(fx.rec.Messages(), std::vector<int>{136});
        QVERIFY(fx.w->IsControlEnabled(IDC_MAC_REGIST));
        QCOMPARE(fx.w->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(server.Requests().size(), std::size_t{1});
    }

    void closingTheWindowEndsTheRequestAtOnce() {
        CHttpPeer server;
        QVERIFY(server.Ok());
        server.SetAnswer("first");
        server.Hold(true);
        UseServer(server.Port());
        CPanelFixture fx;
        fx.Fill(Family::Ub2, 1, QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("Shop1"));
        fx.Click();
        QTRY_COMPARE(server.Requests().size(), std::size_t{1});
        QTest::mouseClick(fx.w->control(IDC_CLOSE), Qt::LeftButton);
        // Checked without waiting: closing has to end the request before the click returns, while
        // the server is still holding its answer.
        QVERIFY(!fx.w->RegistrationRunning());
        // The answer is released only now, so it meets a window already closed. The wait after it
        // handles events, which gives a late result the chance to show a message if one were still
        // on its way.
        server.Hold(false);
        // Nothing is said into the closed window, however the server answers now.
        QTest::qWait(100);
        QVERIFY(fx.rec.Messages().empty());
    }
};

QTEST_MAIN(RegistrationTest)
#include "registration_tests.moc"
