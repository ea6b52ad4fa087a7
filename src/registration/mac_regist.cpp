// The MAC registration panel (1024-1027): posts the selected unit's MAC address, the
// registration type and the buyer name to the maker's registration server.
#include "app/control_ids.h"
#include "app/main_window.h"
#include "controls/my_color_edit.h"
#include "core/registration_form.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "registration/http_post.h"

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
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            m_handler();
        // The event is passed on, so the widget still does its own focus handling.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

struct RegistrationServer {
    QString host;
    int port;
};

RegistrationServer Server() {
    bool ok = false;
    int port = ReadSetting("Registration/Port", DEFAULT_REGISTRATION_PORT).toInt(&ok);
    // Text that is no number, 0 or 70000 all fall back to the default port, so the URL gets a port
    // from 1 to 65535.
    if (!ok || port < 1 || port > 65535)
        port = DEFAULT_REGISTRATION_PORT;
    return {ReadSetting("Registration/Host", QString::fromLatin1(DEFAULT_REGISTRATION_HOST)).toString(),
            port};
}

} // namespace

void CZRDetectorDlg::ConnectRegistrationPanel() {
    if (auto* regist = controlAs<QPushButton>(IDC_MAC_REGIST))
        connect(regist, &QPushButton::clicked, this, [this] { OnBnClickedMacRegist(); });
    if (auto* hint = controlAs<CMyColorEdit>(IDC_BUYER_HINT))
        connect(hint, &CMyColorEdit::FocusGained, this, [this] { OnEnSetfocusBuyerHint(); });
    // The dialog is the filter's parent and deletes it.
    if (QWidget* buyer = control(IDC_BUYER))
        buyer->installEventFilter(new CFocusOutFilter(this, [this] { OnEnKillfocusBuyer(); }));
}

// Checks the input, picks the script by the checked family, builds the form body and posts it.
// Type is tested before buyer, so with both empty the user sees message 131 alone.
void CZRDetectorDlg::OnBnClickedMacRegist() {
    const QString type = ControlText(IDC_REG_TYPE);
    const QString mac = ControlText(IDC_MAC);
    const QString buyer = ControlText(IDC_BUYER);
    if (type.isEmpty()) {
        ShowMessage(131, this);
        return;
    }
    if (buyer.isEmpty()) {
        ShowMessage(132, this);
        return;
    }
    // Longer names are cut after the last whole character that fits the server's field.
    const std::string buyerUtf8 = Utf8Prefix(buyer.toStdString(), BUYER_MAX_BYTES);
    const std::string macDigits = MacWithoutSeparators(mac.toStdString());

    const char* script = nullptr;
    bool examineAnswer = false;
    // The first checked family decides. Ub and Ub3 share a script and their answer is ignored; Ub2
    // has its own script, and its answer is turned into messages.
    if (FamilyChecked(Family::Ub)) {
        script = "/rlregmac.php";
    } else if (FamilyChecked(Family::Ub2)) {
        script = "/smsregmac.php";
        examineAnswer = true;
    } else if (FamilyChecked(Family::Ub3)) {
        script = "/rlregmac.php";
    }
    if (!script)
        return; // relay servers are not registered

    const QString accessWord =
        ReadSetting("Registration/AccessWord", QString::fromLatin1(DEFAULT_ACCESS_WORD)).toString();
    const std::string body =
        RegistrationFormBody(accessWord.toStdString(), macDigits, type.toStdString(), buyerUtf8);
    // An oversized body ends the attempt before the server is contacted, without a message.
    if (body.size() > FORM_BODY_MAX_BYTES)
        return;

    const RegistrationServer server = Server();
    // Runs synchronously inside the click handler, so the dialog does not respond until the
    // exchange ends or its 15-second limit passes.
    const QString answer = HttpPostForm(server.host, server.port, QString::fromLatin1(script),
                                        QByteArray::fromStdString(body), true);
    if (!examineAnswer)
        return;
    // A failed connection arrives here as empty text and goes through the same mapping to message
    // ids.
    for (int id : RegistrationAnswerMessages(answer.toStdString()))
        ShowMessage(id, this);
}

void CZRDetectorDlg::OnEnSetfocusBuyerHint() {
    // The edit is shown before it is given the focus, because a hidden widget cannot take keyboard
    // input.
    ShowControl(IDC_BUYER, true);
    ShowControl(IDC_BUYER_HINT, false);
    if (QWidget* buyer = control(IDC_BUYER))
        buyer->setFocus(Qt::OtherFocusReason);
}

void CZRDetectorDlg::OnEnKillfocusBuyer() {
    // A typed name keeps the edit visible; the hint returns just for an empty one.
    if (!ControlText(IDC_BUYER).isEmpty())
        return;
    ShowControl(IDC_BUYER, false);
    ShowControl(IDC_BUYER_HINT, true);
    // The placeholder word goes into the hint control, not into IDC_BUYER, so OnBnClickedMacRegist
    // still finds the buyer empty and shows message 132 instead of posting "BUYER" as a name.
    SetControlText(IDC_BUYER_HINT, QStringLiteral("BUYER"));
}

} // namespace orv
