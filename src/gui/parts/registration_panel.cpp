// The MAC registration panel (1024-1027): posts the selected unit's MAC address, the
// registration type and the buyer name to the maker's registration server.
#include "gui/parts/registration_panel.h"
#include "core/family_profile.h"
#include "core/registration_form.h"
#include "gui/control_ids.h"

#include "gui/base/dialog_base.h"
#include "gui/base/message_box.h"
#include "gui/controls/my_color_edit.h"
#include "gui/parts/registration_request.h"
#include "platform/http_post.h"
#include "platform/settings.h"

#include <QEvent>
#include <QPushButton>

#include <functional>

namespace orv {

namespace {

const char* const DEFAULT_REGISTRATION_HOST = "reg.halvery.co.kr";
constexpr int DEFAULT_REGISTRATION_PORT = 80;
// Identifies this program to the registration server; never shown or logged.
const char* const DEFAULT_ACCESS_WORD = "qvtrmza";

// Calls `handler` when the watched widget loses the input focus.
class CFocusOutFilter : public QObject {
public:
    CFocusOutFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), m_handler(std::move(handler)) {}

protected:
    // The handler runs before the widget sees the event. The base class returns false, so the
    // widget still gets its own focus handling afterwards.
    bool eventFilter(QObject* watched, QEvent* event) override {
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

// Reads the settings afresh for each request. A port that is not a number, or is outside 1 to
// 65535, such as 0 or 70000, becomes the default 80; the host is taken as it is.
RegistrationServer Server() {
    bool ok = false;
    int port = ReadSetting("Registration/Port", DEFAULT_REGISTRATION_PORT).toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        port = DEFAULT_REGISTRATION_PORT;
    return {ReadSetting("Registration/Host", QString::fromLatin1(DEFAULT_REGISTRATION_HOST)).toString(),
            port};
}

} // namespace

CRegistrationPanel::CRegistrationPanel(CDialogBase& dialog, std::function<Family()> shownFamily)
    : QObject(&dialog), m_dialog(dialog), m_shownFamily(std::move(shownFamily)) {}

// Defined here because deleting the request needs its complete type, which the header only
// declares. Members go in reverse order, so the request joins its worker before the queue it posts
// to is destroyed.
CRegistrationPanel::~CRegistrationPanel() = default;

// Meant to be called once: a second call would add another set of connections and another filter,
// and the handlers would run twice. The handler for a control that is not found is dropped.
void CRegistrationPanel::Connect(std::function<void()> onRegist, std::function<void()> onHintFocus,
                                 std::function<void()> onBuyerFocusOut) {
    if (auto* regist = m_dialog.controlAs<QPushButton>(IDC_MAC_REGIST))
        connect(regist, &QPushButton::clicked, this, std::move(onRegist));
    if (auto* hint = m_dialog.controlAs<CMyColorEdit>(IDC_BUYER_HINT))
        connect(hint, &CMyColorEdit::FocusGained, this, std::move(onHintFocus));
    if (QWidget* buyer = m_dialog.control(IDC_BUYER))
        buyer->installEventFilter(new CFocusOutFilter(this, std::move(onBuyerFocusOut)));
}

// Checks first, then starts the request and returns without waiting; the result comes to
// OnRegistrationDone later. A missing type is reported before a missing buyer, one message per
// click.
void CRegistrationPanel::Register() {
    const QString type = m_dialog.ControlText(IDC_REG_TYPE);
    const QString mac = m_dialog.ControlText(IDC_MAC);
    const QString buyer = m_dialog.ControlText(IDC_BUYER);
    if (type.isEmpty()) {
        ShowMessage(MSG_REG_TYPE_MISSING, &m_dialog);
        return;
    }
    if (buyer.isEmpty()) {
        ShowMessage(MSG_BUYER_MISSING, &m_dialog);
        return;
    }
    // Longer names are cut after the last whole character that fits the server's field.
    const std::string buyerUtf8 = Utf8Prefix(buyer.toStdString(), BUYER_MAX_BYTES);
    const std::string macDigits = MacWithoutSeparators(mac.toStdString());

    // The family is asked for at each call. `examineAnswer` is copied into the callback below, so
    // showing another family meanwhile does not change how this answer is treated.
    const FamilyProfile& profile = Profile(m_shownFamily());
    const char* script = profile.registration.script;
    const bool examineAnswer = profile.registration.examineAnswer;
    if (!script)
        return; // relay servers are not registered

    const QString accessWord =
        ReadSetting("Registration/AccessWord", QString::fromLatin1(DEFAULT_ACCESS_WORD)).toString();
    const std::string body =
        RegistrationFormBody(accessWord.toStdString(), macDigits, type.toStdString(), buyerUtf8);
    // One request at a time: assigning over a running one would destroy it, which cancels it, and
    // its answer would be lost.
    if (body.size() > FORM_BODY_MAX_BYTES || m_registration)
        return;

    // Off the window's thread: the server may take up to the time-out to answer.
    const RegistrationServer server = Server();
    ShowRegistrationBusy(true);
    // The callback may hold `this` because the panel owns the request: once the request is
    // destroyed, its queued result finds it gone and is not delivered.
    m_registration = std::make_unique<CRegistrationRequest>(
        server.host, server.port, QString::fromLatin1(script), QByteArray::fromStdString(body),
        m_handOffQueue,
        [this, examineAnswer](const HttpResult& result) { OnRegistrationDone(result, examineAnswer); });
}

void CRegistrationPanel::OnRegistrationDone(const HttpResult& result, bool examineAnswer) {
    // The queued work that called this holds its own copies of the callback and the result, so
    // `result` stays valid after the reset. The worker posts as its last step, so the join is
    // short. Releasing the request before the messages makes Running() false by the time they
    // show.
    m_registration.reset();
    ShowRegistrationBusy(false);
    switch (result.outcome) {
    case HttpOutcome::Answered:
        // For a family whose answers are not examined, an answer ends the request without a
        // message. Otherwise the answer text may give several messages, shown in the order
        // returned.
        if (examineAnswer)
            for (const MessageId id : RegistrationAnswerMessages(result.answer.toStdString()))
                ShowMessage(id, &m_dialog);
        break;
    case HttpOutcome::Failed:
        ShowMessage(MSG_REG_REQUEST_FAILED, &m_dialog);
        break;
    case HttpOutcome::TimedOut:
        ShowMessage(MSG_REG_TIMED_OUT, &m_dialog);
        break;
    case HttpOutcome::Refused:
        ShowMessage(MSG_REG_REFUSED, &m_dialog);
        break;
    case HttpOutcome::TooLarge:
        ShowMessage(MSG_REG_ANSWER_TOO_LONG, &m_dialog);
        break;
    // The request posts nothing after a cancel, so this case only completes the switch.
    case HttpOutcome::Cancelled:
        break;
    }
}

void CRegistrationPanel::ShowRegistrationBusy(bool busy) {
    m_dialog.EnableControl(IDC_MAC_REGIST, !busy);
    // The window still works meanwhile: the arrow with a busy sign, not a wait cursor.
    if (busy)
        m_dialog.setCursor(Qt::BusyCursor);
    else
        m_dialog.unsetCursor();
}

// The field is shown before it gets the focus, since a hidden widget cannot take it at once.
void CRegistrationPanel::ShowBuyerField() {
    m_dialog.ShowControl(IDC_BUYER, true);
    m_dialog.ShowControl(IDC_BUYER_HINT, false);
    if (QWidget* buyer = m_dialog.control(IDC_BUYER))
        buyer->setFocus(Qt::OtherFocusReason);
}

// The hint is a control of its own, so its text is never taken for a buyer name: Register reads
// IDC_BUYER, which is still empty while the hint shows.
void CRegistrationPanel::ShowBuyerHintIfEmpty() {
    if (!m_dialog.ControlText(IDC_BUYER).isEmpty())
        return;
    m_dialog.ShowControl(IDC_BUYER, false);
    m_dialog.ShowControl(IDC_BUYER_HINT, true);
    m_dialog.SetControlText(IDC_BUYER_HINT, QStringLiteral("BUYER"));
}

// Waits for the worker to end, so on return it no longer uses the hand-off queue. Without a
// request this does nothing.
void CRegistrationPanel::Cancel() {
    m_registration.reset();
}

} // namespace orv
