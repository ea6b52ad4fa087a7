// One table of changes made through both faces on real UDP (scripts/e2e-netns): in the
// window (a unit selected, a field edited, Save, the password prompt answered) and with
// `orvanta set`. The units keep their settings (unit-sim --ignore-sets), so both faces
// start from the same answer, and each unit records what it receives into a file: the
// record the window sent and the one the command line sent must be the same bytes.
#include "core/families.h"
#include "core/unit_fields.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/pass_template.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace orv;
using namespace orvtest;
using orvtest::Answer;

namespace {

constexpr char PASSWORD[] = "1234";

struct Change {
    const char* what;
    Family family;
    const char* mac;                           // as the list shows it
    int control;                               // the field edited, enabled for the family
    std::function<void(CZRDetectorDlg&)> edit; // the edit in the window's panel
    QStringList fields;                        // the same edit for `orvanta set`
};

void SetAddress(CZRDetectorDlg& w, int id, std::uint32_t address) {
    w.controlAs<CIpAddressCtrl>(id)->SetAddress(address);
}

const std::vector<Change>& Changes() {
    static const std::vector<Change> table = {
        {"UB: new address",
         Family::Ub,
         "02:00:00:00:02:01",
         IDC_IP,
         [](CZRDetectorDlg& w) { SetAddress(w, IDC_IP, 0xC0A8074D); },
         {"ip=192.168.7.77"}},
        // 30 characters: both faces cut it to the 24 the unit stores.
        {"UB: long name",
         Family::Ub,
         "02:00:00:00:02:01",
         IDC_NAME,
         [](CZRDetectorDlg& w) { w.SetControlText(IDC_NAME, "Lobby-Second-Floor-East-Wing-2"); },
         {"name=Lobby-Second-Floor-East-Wing-2"}},
        {"UB2: second relay server by name",
         Family::Ub2,
         "02:00:00:00:03:01",
         IDC_RELAY2,
         [](CZRDetectorDlg& w) { w.SetControlText(IDC_RELAY2, "relay-b.example"); },
         {"relay2=relay-b.example"}},
        {"UB3: station DHCP on",
         Family::Ub3,
         "02:00:00:00:04:01",
         IDC_STA_DHCP,
         [](CZRDetectorDlg& w) {
             QTest::mouseClick(w.control(IDC_STA_DHCP), Qt::LeftButton, {}, QPoint(5, 5));
         },
         {"sta-dhcp=1"}},
        {"relay: new gateway",
         Family::Relay,
         "02:00:00:00:01:01",
         IDC_GATEWAY,
         [](CZRDetectorDlg& w) { SetAddress(w, IDC_GATEWAY, 0xC0A807FE); },
         {"gateway=192.168.7.254"}},
    };
    return table;
}

QByteArray RecordEnv(Family f) {
    switch (f) {
    case Family::Relay:
        return qgetenv("REC_RELAY");
    case Family::Ub:
        return qgetenv("REC_UB");
    case Family::Ub2:
        return qgetenv("REC_UB2");
    case Family::Ub3:
        return qgetenv("REC_UB3");
    }
    return {};
}

// The set records a unit received for its MAC, in order, as hex.
QStringList SetRecords(const Change& c) {
    QFile file(QString::fromLocal8Bit(RecordEnv(c.family)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString word = c.family == Family::Relay ? "0253" : "53455454"; // 02 'S' / "SETT"
    const QString mac = QString(c.mac).remove(':');
    const int macAt = static_cast<int>(Info(c.family).macOffset) * 2;
    QStringList out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString hex = QString::fromLatin1(line.mid(line.indexOf(' ') + 1));
        if (hex.startsWith(word) && hex.mid(macAt, 12).compare(mac, Qt::CaseInsensitive) == 0)
            out << hex;
    }
    return out;
}

} // namespace

class TwoFacesEndToEnd : public QObject {
    Q_OBJECT
    std::vector<int> m_messages;
    QStringList m_fromWindow; // per change: the record the window sent

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        SetSleepScale(0.05); // the 5 s wait after a save becomes 250 ms
        SetMessageSink([this](int id, const QString&) { m_messages.push_back(id); });
        QVERIFY2(!qEnvironmentVariableIsEmpty("ORV_E2E_ADAPTER"), "run through scripts/e2e-netns");
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
    }

    // The window first; it is closed before the command line runs, as the two cannot hold
    // the family ports at once.
    void windowSavesEachChange() {
        auto w = std::make_unique<CZRDetectorDlg>();
        w->OnInitDialog();
        QTRY_COMPARE_WITH_TIMEOUT(Rows(w->List()), 1, 10000); // the relay server
        for (const Change& c : Changes()) {
            const QString what = c.what;
            QTest::mouseClick(w->control(FamilyButton(c.family)), Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY2(orvtest::SearchNow(*w), qPrintable(what));
            QTRY_COMPARE_WITH_TIMEOUT(Rows(w->List()), 1, 10000);
            QCOMPARE(Cell(w->List(), 0, 2), QString(c.mac));
            SetCurrentRow(w->List(), 0);
            const qsizetype before = SetRecords(c).size();
            QVERIFY2(w->IsControlEnabled(c.control), qPrintable(what));
            c.edit(*w);
            if (c.family != Family::Relay)
                Answer({{IDC_PASS_PASSWORD, PASSWORD}}, {IDC_PASS_OK});
            m_messages.clear();
            QTest::mouseClick(w->control(IDC_SAVE_SETTING), Qt::LeftButton);
            QVERIFY2(m_messages.empty(), qPrintable(what));
            QTRY_COMPARE_WITH_TIMEOUT(SetRecords(c).size(), before + 1, 5000);
            m_fromWindow << SetRecords(c).back();
            // The save ends with the window searching again for the unit.
            QTRY_VERIFY_WITH_TIMEOUT(w->IsControlEnabled(IDC_SAVE_SETTING), 10000);
        }
    }

    void commandLineSendsTheSameBytes() {
        QCOMPARE(std::size_t(m_fromWindow.size()), Changes().size());
        for (std::size_t i = 0; i < Changes().size(); ++i) {
            const Change& c = Changes()[i];
            const QString what = c.what;
            const qsizetype before = SetRecords(c).size();
            QProcess orvanta;
            // One reply is all each search waits for: a short wait, one broadcast.
            QStringList args = {"set", c.mac, "--family", QString::fromLatin1(FamilyName(c.family))};
            args << "--adapter" << qEnvironmentVariable("ORV_E2E_ADAPTER") << "--password-stdin";
            args += QStringList{"--wait", "100", "--retries", "1", "--confirm-wait", "100"};
            args << c.fields;
            orvanta.start(qEnvironmentVariable("ORVANTA"), args);
            QVERIFY2(orvanta.waitForStarted(), qPrintable(what));
            orvanta.write(c.family == Family::Relay ? QByteArray() : QByteArray(PASSWORD) + "\n");
            orvanta.closeWriteChannel();
            QVERIFY2(orvanta.waitForFinished(10000), qPrintable(what));
            const QString err = QString::fromUtf8(orvanta.readAllStandardError());
            // The units keep their settings, so the tool reports them not confirmed (4).
            QVERIFY2(orvanta.exitCode() == 4, qPrintable(what + ": " + err));

            const QStringList sent = SetRecords(c);
            QCOMPARE(sent.size(), before + 1);
            QVERIFY2(sent.back() == m_fromWindow[qsizetype(i)],
                     qPrintable(what + "\nwindow:   " + m_fromWindow[qsizetype(i)] +
                                "\norvanta:  " + sent.back()));
        }
    }
};

QTEST_MAIN(TwoFacesEndToEnd)
#include "two_faces_e2e_tests.moc"
