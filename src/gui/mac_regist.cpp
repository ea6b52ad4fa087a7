// The MAC registration panel (1024-1027): posts the selected unit's MAC address, the
// registration type and the buyer name to the maker's registration server.
#include "core/control_ids.h"
#include "core/family_profile.h"
#include "core/registration_form.h"
#include "gui/main_window.h"
#include "gui/message_box.h"
#include "gui/my_color_edit.h"
#include "gui/registration_request.h"
#include "platform/http_post.h"
#include "platform/settings.h"

#include <QEvent>
#include <QPushButton>

#include <functional>

namespace orv {

namespace {

// Used when the settings name no host.
const char* const DEFAULT_REGISTRATION_HOST = "reg.halvery.co.kr";
constexpr int DEFAULT_REGISTRATION_PORT = 80;
// Identifies this program to the registration server; never shown or logged.
const char* const DEFAULT_ACCESS_WORD = "qvtrmza";

// Calls `handler` when the watched widget loses the input focus.
class CFocusOutFilter : public QObject {
public:
    // The parent owns the filter and deletes it; whatever the handler captures must live as long.
    CFocusOutFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only watches: the handler runs before the widget gets the event, which is then passed on
        // as usual.
        if (event->type() == QEvent::FocusOut)
            m_handler();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

struct RegistrationServer {
    QString host;
    int port;
};

// Reads the settings on each call, so a change counts from the next registration on. A port that
// isn't a number or lies outside 1 to 65535 gives the default: both "abc" and 70000 end as 80.
RegistrationServer Server() {
    bool ok = false;
    int port = ReadSetting("Registration/Port", DEFAULT_REGISTRATION_PORT).toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        port = DEFAULT_REGISTRATION_PORT;
    return {ReadSetting("Registration/Host", QString::fromLatin1(DEFAULT_REGISTRATION_HOST)).toString(),
            port};
}

} // namespace

// A control that isn't found is skipped and the others are still connected.
void CZRDetectorDlg::ConnectRegistrationPanel() {
    if (auto* regist = controlAs<QPushButton>(IDC_MAC_REGIST))
        connect(regist, &QPushButton::clicked, this, [this] { OnBnClickedMacRegist(); });
    if (auto* hint = controlAs<CMyColorEdit>(IDC_BUYER_HINT))
        connect(hint, &CMyColorEdit::FocusGained, this, [this] { OnEnSetfocusBuyerHint(); });
    if (QWidget* buyer = control(IDC_BUYER))
        buyer->installEventFilter(new CFocusOutFilter(this, [this] { OnEnKillfocusBuyer(); }));
}

// Checks the panel, builds the form body and starts the request; the outcome arrives later in
// OnRegistrationDone. The type is checked before the buyer, so with both empty only the message
// about the type appears.
void CZRDetectorDlg::OnBnClickedMacRegist() {
    const QString type = ControlText(IDC_REG_TYPE);
    const QString mac = ControlText(IDC_MAC);
    const QString buyer = ControlText(IDC_BUYER);
    if (type.isEmpty()) {
        ShowMessage(MSG_REG_TYPE_MISSING, this);
        return;
    }
    if (buyer.isEmpty()) {
        ShowMessage(MSG_BUYER_MISSING, this);
        return;
    }
    // Longer names are cut after the last whole character that fits the server's field.
    const std::string buyerUtf8 = Utf8Prefix(buyer.toStdString(), BUYER_MAX_BYTES);
    const std::string macDigits = MacWithoutSeparators(mac.toStdString());

    // Filled from the first checked family in ALL_FAMILIES. It stays null when none is checked, or
    // when the family's profile has no script.
    const char* script = nullptr;
    bool examineAnswer = false;
    for (Family f : ALL_FAMILIES) {
        if (!FamilyChecked(f))
            continue;
        script = Profile(f).registration.script;
        examineAnswer = Profile(f).registration.examineAnswer;
        break;
    }
    if (!script)
        return; // relay servers are not registered

    const QString accessWord =
        ReadSetting("Registration/AccessWord", QString::fromLatin1(DEFAULT_ACCESS_WORD)).toString();
    const std::string body =
        RegistrationFormBody(accessWord.toStdString(), macDigits, type.toStdString(), buyerUtf8);
    // m_registration doubles as the busy mark: until OnRegistrationDone resets it, no second
    // request starts. A body over the limit isn't sent either.
    if (body.size() > FORM_BODY_MAX_BYTES || m_registration)
        return;

    // Off the window's thread: the server may take up to the time-out to answer.
    const RegistrationServer server = Server();
    ShowRegistrationBusy(true);
    // examineAnswer is captured by value, so the answer is treated by the rule of the family that
    // was registered, even if the user picks another family while waiting.
    m_registration = std::make_unique<CRegistrationRequest>(
        server.host, server.port, QString::fromLatin1(script), QByteArray::fromStdString(body),
        m_handOffQueue,
        [this, examineAnswer](const HttpResult& result) { OnRegistrationDone(result, examineAnswer); });
}

// Ends the busy state before any message is shown, so a new registration is possible whatever the
// outcome was.
void CZRDetectorDlg::OnRegistrationDone(const HttpResult& result, bool examineAnswer) {
    m_registration.reset();
    ShowRegistrationBusy(false);
    switch (result.outcome) {
    case HttpOutcome::Answered:
        // One answer can give several messages, shown in turn. For a family whose answers aren't
        // examined, an answered request ends without a message.
        if (examineAnswer)
            for (int id : RegistrationAnswerMessages(result.answer.toStdString()))
                ShowMessage(id, this);
        break;
    case HttpOutcome::Failed:
        ShowMessage(MSG_REG_REQUEST_FAILED, this);
        break;
    case HttpOutcome::TimedOut:
        ShowMessage(MSG_REG_TIMED_OUT, this);
        break;
    case HttpOutcome::Refused:
        ShowMessage(MSG_REG_REFUSED, this);
        break;
    case HttpOutcome::TooLarge:
        ShowMessage(MSG_REG_ANSWER_TOO_LONG, this);
        break;
    // A cancelled request ends without a message.
    case HttpOutcome::Cancelled:
        break;
    }
}

// Each call with true needs a later one with false, or the button stays disabled and the busy
// cursor remains.
void CZRDetectorDlg::ShowRegistrationBusy(bool busy) {
    EnableControl(IDC_MAC_REGIST, !busy);
    // The window still works meanwhile: the arrow with a busy sign, not a wait cursor.
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// The hint stands in for the empty buyer field and gives way once it gets the focus. The field is
// shown first, because a hidden widget can't take the focus.
void CZRDetectorDlg::OnEnSetfocusBuyerHint() {
    ShowControl(IDC_BUYER, true);
    ShowControl(IDC_BUYER_HINT, false);
    if (QWidget* buyer = control(IDC_BUYER))
        buyer->setFocus(Qt::OtherFocusReason);
}

// The way back: only an empty field is swapped for the hint, so a name already typed stays in
// view.
void CZRDetectorDlg::OnEnKillfocusBuyer() {
    if (!ControlText(IDC_BUYER).isEmpty())
        return;
    ShowControl(IDC_BUYER, false);
    ShowControl(IDC_BUYER_HINT, true);
    SetControlText(IDC_BUYER_HINT, QStringLiteral("BUYER"));
}

} // namespace orv
