#pragma once
// The MAC registration panel (1024-1027): the registration type, the buyer field with its
// grey hint, and the request that posts the unit's MAC address to the maker's server off
// the window's thread.
#include "core/families.h"
#include "engine/hand_off_queue.h"

#include <QObject>
#include <functional>
#include <memory>

namespace orv {

class CDialogBase;
class CRegistrationRequest;
struct HttpResult;

class CRegistrationPanel : public QObject {
    Q_OBJECT
public:
    // `shownFamily` names the family whose units the window shows.
    CRegistrationPanel(CDialogBase& dialog, std::function<Family()> shownFamily);
    ~CRegistrationPanel() override;

    // The window's handlers for the button click and the buyer pair's focus changes.
    void Connect(std::function<void()> onRegist, std::function<void()> onHintFocus,
                 std::function<void()> onBuyerFocusOut);
    // Posts the shown unit's MAC address; the button is off until the answer is in.
    void Register();
    void ShowBuyerField();
    void ShowBuyerHintIfEmpty();
    bool Running() const { return m_registration != nullptr; }
    // A request still on its way never answers.
    void Cancel();

private:
    void OnRegistrationDone(const HttpResult& result, bool examineAnswer);
    void ShowRegistrationBusy(bool busy);

    CDialogBase& m_dialog;
    std::function<Family()> m_shownFamily;
    // Brings the answer back to the UI thread; it outlives the request.
    CHandOffQueue m_handOffQueue;
    std::unique_ptr<CRegistrationRequest> m_registration;
};

} // namespace orv
