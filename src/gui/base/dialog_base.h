#pragma once
// A dialog built from a template table: one widget per control, placed by dialog units of
// the template font, labelled in the interface language and reachable by control id.
#include "gui/base/dialog_template.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QRadioButton;

namespace orv {

// Fixed: the dialog has the template's size. Resizable: the template's controls sit on a page
// in a scroll area that fills the dialog's layout; a window smaller than the template scrolls,
// and the room of a larger one goes to the growing control (SetGrowingControl).
enum class DialogSizing { Fixed, Resizable };

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit CDialogBase(const DialogTemplate& tpl, QWidget* parent = nullptr,
                         DialogSizing sizing = DialogSizing::Fixed);

    int TemplateId() const { return m_nTemplateId; }

    // The widget of control `id`; nullptr for an id the template does not have.
    QWidget* control(int id) const { return m_controls.value(id, nullptr); }
    template <class T> T* controlAs(int id) const { return qobject_cast<T*>(control(id)); }

    void SetCheck(int id, bool checked);
    bool IsChecked(int id) const;
    // A control that loses the keyboard focus by being disabled gets it back when it is enabled
    // again, unless the focus has moved on in the meantime.
    void EnableControl(int id, bool enable);
    bool IsControlEnabled(int id) const;
    void ShowControl(int id, bool show);
    // The control's own hidden flag: true for a control not hidden, even before the dialog shows.
    bool IsControlShown(int id) const;
    // Also renames, for screen readers, the control and any field that this label names.
    void SetControlText(int id, const QString& text);
    QString ControlText(int id) const;

    QRect DialogUnitsToPixels(int x, int y, int w, int h) const;
    // The template's extent in pixels.
    QSize TemplateSize() const { return m_templateSize; }
    // Resizable dialogs: the smallest page that shows every control without scrolling; the
    // template's extent less the height that the growing control may give up.
    QSize SmallestPage() const;

protected:
    // Resizable dialogs: control `id` takes the extra width and height of a window larger than
    // the template, and in a shorter one gives up height, down to `shortest` pixels, before
    // the page scrolls; the controls below it move with its bottom edge, the others stay.
    void SetGrowingControl(int id, int shortest = -1);

    // Called when Enter or Return is pressed anywhere in the dialog; `focus` is the widget that
    // has the keyboard focus. Enter is swallowed whatever this returns, so it never presses a
    // button nor closes the dialog; return true when the key was acted on.
    virtual bool OnEnterKey(QWidget* focus);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls(const DialogTemplate& tpl, QWidget* page);
    // The label names the field that follows it (its buddy, and its spoken name).
    void PairWithLabel(QLabel* label, QWidget* field);
    // Where the template puts the control, in pixels.
    void PlaceControl(const ControlSpec& ctl, QWidget* w);
    // A radio button joins the running group, or starts one.
    void JoinRadioGroup(const ControlSpec& ctl, QRadioButton* radio, QButtonGroup*& group);
    // The template's checked, disabled and hidden flags.
    static void ApplyStateFlags(const ControlSpec& ctl, QWidget* w);
    // Hands the page's room beyond the template to the growing control.
    void GrowPage();
    bool HandleEnter();
    // Names `w` for screen readers from its spoken-name pattern and its label's current text.
    void UpdateSpokenName(QWidget* w);
    // The checked radio button of a group is the group's tab stop; arrows move inside the group.
    static void MakeTabStop(QButtonGroup* group, QAbstractButton* checked);

    int m_nTemplateId;
    int m_nBaseUnitX = 1; // average character width in pixels
    int m_nBaseUnitY = 1; // line height in pixels
    QSize m_templateSize;
    QWidget* m_page = nullptr;              // the controls' parent: the dialog or its scrolled page
    QHash<QWidget*, QRect> m_templateRects; // where the template puts each control
    QWidget* m_growing = nullptr;
    QSize m_grownBy{0, 0};  // the room already handed to the growing control (< 0: taken)
    int m_heightToGive = 0; // how much shorter than the template the growing control may get
    QHash<int, QWidget*> m_controls;
    QHash<int, QButtonGroup*> m_radioGroups; // control id of a radio button -> its group
    QHash<QWidget*, QString> m_spokenNames;  // control -> its name pattern, "%1" for the label
    QHash<QWidget*, QLabel*> m_labelOf;      // field -> the static text that names it
    QHash<QWidget*, QWidget*> m_fieldOf;     // static text -> the field it names
    // The control whose disabling took the focus, and where the focus went then.
    QPointer<QWidget> m_focusTakenFrom;
    QPointer<QWidget> m_focusMovedTo;
};

} // namespace orv
