#pragma once
// Shared pieces of the window tests: a recording of debug lines and messages, fake
// adapters, the window as most tests open it, and (from ../support/wire.h) a peer that
// plays units over real UDP on loopback. The tests run in a private network namespace,
// so the fixed family ports are theirs alone.
#include "../support/list_view.h"
#include "../support/wire.h"
#include "core/adapters.h"
#include "core/families.h"
#include "core/ub_records.h"
#include "gui/base/dialog_base.h"
#include "gui/base/message_box.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/adapter_query.h"
#include "platform/arp_flush.h"
#include "platform/sleep.h"
#include "platform/udp_socket.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvtest {

// Collects debug lines (from any thread), shown messages and the yes/no questions asked,
// answered yes unless a test says otherwise.
class CRecorder : public CLineRecorder {
public:
    CRecorder() {
        orv::SetMessageSink([this](int id, const QString& text) {
            m_messages.push_back(id);
            m_texts.push_back(text);
        });
        orv::SetQuestionSink([this](int id, const QString& text) {
            m_questions.push_back(id);
            m_questionTexts.push_back(text);
            return m_answer;
        });
    }
    ~CRecorder() {
        orv::SetMessageSink({});
        orv::SetQuestionSink({});
    }
    const std::vector<int>& Messages() const { return m_messages; }
    const QStringList& MessageTexts() const { return m_texts; }
    const std::vector<int>& Questions() const { return m_questions; }
    const QStringList& QuestionTexts() const { return m_questionTexts; }
    void AnswerQuestions(bool yes) { m_answer = yes; }

private:
    std::vector<int> m_messages;
    QStringList m_texts;
    std::vector<int> m_questions;
    QStringList m_questionTexts;
    bool m_answer = true;
};

inline void UseAdapters(std::vector<orv::AdapterInfo> adapters) {
    orv::SetAdapterQueryOverride([adapters] { return std::optional(adapters); });
}

// Answers the next modal dialog of ours: fills its edits by id, then clicks the buttons
// in order (a click that closed the dialog ends the list).
inline void Answer(std::vector<std::pair<int, QString>> texts, std::vector<int> clicks) {
    QTimer::singleShot(0, [texts, clicks] {
        auto* dlg = qobject_cast<orv::CDialogBase*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        for (const auto& [id, text] : texts)
            dlg->controlAs<QLineEdit>(id)->setText(text);
        for (int id : clicks)
            if (dlg->isVisible())
                QTest::mouseClick(dlg->control(id), Qt::LeftButton);
    });
}

// Shown and active, as the user has it in front of them.
inline void ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A search run to its end: the search datagram is out and the commands are back.
inline bool SearchNow(orv::CZRDetectorDlg& w) {
    w.OnBnClickedSearch();
    return WaitUntil([&w] { return !w.SearchPending(); });
}

// What every window test file does first: settings and data in a test location of its
// own (test programs run side by side, and each stores the adapter, the window's place and
// the save log), an English interface, and the program's fixed waits shortened by `sleepScale`.
inline void InitWindowTests(double sleepScale) {
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    orv::SetUiLanguage(orv::UiLanguage::English);
    orv::SetSleepScale(sleepScale);
}

// A UB unit that a save can be sent to: device password `password`, relay server 10.1.2.3
// port 7000.
inline Bytes SavableUbUnit(std::uint16_t macTail, std::array<std::uint8_t, 4> ip, const char* password,
                           const std::string& name = "unit") {
    Bytes r = DeviceFind(orv::Family::Ub, macTail, ip, name);
    std::copy_n(password, std::strlen(password), r.begin() + orv::ub::PASSWORD);
    std::copy_n("10.1.2.3", 8, r.begin() + orv::ub::RELAY1_ADDR);
    r[orv::ub::RELAY_PORT] = 0x1B; // 7000, most significant byte first
    r[orv::ub::RELAY_PORT + 1] = 0x58;
    return r;
}

// How a test wants its main window: WindowOptions().WithAdapters({...}).Shown().
struct WindowOptions {
    // The adapters the window finds; none: nothing to bind to, no unit answers.
    std::vector<orv::AdapterInfo> adapters;
    // The interface language while the window lives, English again afterwards; none:
    // whichever the test has set.
    std::optional<orv::UiLanguage> language;
    // Keep the start-up search: it searches relay servers soon after the start.
    bool startupSearch = false;
    // Shown and asked to become active (Active() waits for it); closed at the end.
    bool show = false;

    WindowOptions& WithAdapters(std::vector<orv::AdapterInfo> list) {
        adapters = std::move(list);
        return *this;
    }
    WindowOptions& InLanguage(orv::UiLanguage l) {
        language = l;
        return *this;
    }
    WindowOptions& WithStartupSearch() {
        startupSearch = true;
        return *this;
    }
    WindowOptions& Shown() {
        show = true;
        return *this;
    }
};

// The main window, initialised as the program starts it, with a recording of what it
// logs and shows.
class CWindowFixture {
public:
    explicit CWindowFixture(WindowOptions options = {}) {
        m_restoreLanguage = options.language.has_value();
        if (options.language)
            orv::SetUiLanguage(*options.language);
        UseAdapters(options.adapters);
        w = std::make_unique<orv::CZRDetectorDlg>();
        initialised = w->OnInitDialog();
        if (!options.startupSearch)
            w->SearchTimer().stop();
        if (options.show) {
            w->show();
            w->activateWindow();
        }
    }
    ~CWindowFixture() {
        if (w && w->isVisible())
            w->close();
        w.reset();
        if (m_restoreLanguage)
            orv::SetUiLanguage(orv::UiLanguage::English);
    }
    CWindowFixture(const CWindowFixture&) = delete;
    CWindowFixture& operator=(const CWindowFixture&) = delete;
    bool Active() { return QTest::qWaitForWindowActive(w.get()); }

    CRecorder rec;
    std::unique_ptr<orv::CZRDetectorDlg> w;
    bool initialised = false; // what OnInitDialog() returned

private:
    bool m_restoreLanguage = false;
};

// The peers of CUnitsFixture, there before its window.
struct CUnitPeers {
    explicit CUnitPeers(orv::Family f) : relay(orv::Family::Relay), peer(f) {}
    CUnitPeer relay;
    CUnitPeer peer;
};

// The window listing units of one family that a peer plays over real UDP on loopback,
// with the ARP flush counted instead of run.
class CUnitsFixture : public CUnitPeers, public CWindowFixture {
public:
    explicit CUnitsFixture(orv::Family f)
        : CUnitPeers(f),
          CWindowFixture(WindowOptions().WithAdapters({{"loopback", "127.0.0.1", {}}}).WithStartupSearch()),
          family(f) {
        orv::SetArpFlushHook([this] { ++arpFlushes; });
        relay.NextBroadcast();
        if (f != orv::Family::Relay) {
            QTest::mouseClick(w->control(orv::FamilyButton(f)), Qt::LeftButton, {}, QPoint(5, 5));
            SearchNow(*w);
            peer.NextBroadcast();
        }
    }
    ~CUnitsFixture() { orv::SetArpFlushHook({}); }
    void List(const std::vector<Bytes>& units) {
        CUnitPeer& p = Peer();
        for (const Bytes& u : units)
            p.Reply(u);
        QTRY_COMPARE(Rows(w->List()), int(units.size()));
    }
    void Select(int row) { SetCurrentRow(w->List(), row); }
    void Save() { QTest::mouseClick(w->control(orv::IDC_SAVE_SETTING), Qt::LeftButton); }
    CUnitPeer& Peer() { return family == orv::Family::Relay ? relay : peer; }
    // What the unit received after the save; nothing when the save sent nothing.
    std::optional<Bytes> Sent() { return Peer().NextBroadcast(300); }

    orv::Family family;
    int arpFlushes = 0;
};

// One thing the user does in the list.
struct Step {
    enum Kind { Click, Key, ClickBelowRows, TabIn } kind;
    int row = 0; // Click
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
inline Step Click(int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return {Step::Click, row, Qt::Key_unknown, m};
}
inline Step Press(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return {Step::Key, 0, key, m};
}
inline const Step BELOW{Step::ClickBelowRows};
// The keyboard focus comes into the list with Tab.
inline const Step TAB_IN{Step::TabIn};

inline void Do(QTreeView* list, const Step& s) {
    switch (s.kind) {
    case Step::Click: {
        const QRect r = RowRect(list, s.row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, s.modifiers, r.center());
        break;
    }
    case Step::Key:
        QTest::keyClick(list, s.key, s.modifiers);
        break;
    case Step::ClickBelowRows: {
        const QRect last = RowRect(list, Rows(list) - 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(last.center().x(), last.bottom() + 20));
        break;
    }
    case Step::TabIn: {
        list->setFocus(Qt::TabFocusReason);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(list, &in);
        break;
    }
    }
}

} // namespace orvtest
