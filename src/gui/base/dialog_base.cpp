#include "gui/base/dialog_base.h"

#include "gui/controls/accessible_widgets.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/controls/item_delegates.h"
#include "gui/controls/my_color_edit.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orv {

namespace {

// Families tried in order: the template's own font exists only on Windows; the Nanum and
// Noto fonts carry the Korean glyphs on Linux.
const char* const FALLBACK_FAMILIES[] = {"NanumGothic", "Noto Sans CJK KR", "UnDotum", "Sans Serif"};
// Drawn before the Korean fonts for the Latin letters, digits and punctuation: at nine points
// NanumGothic's full stop looks like a comma, so "10.214.0.1" read "10,214,0,1". This one is as
// tall and no wider, so every text still fits where the Korean font's measures put it.
const char* const LATIN_FAMILY = "DejaVu Sans Condensed";

QFont TemplateFont(const DialogTemplate& tpl, const char* latin = nullptr) {
    QStringList families;
    if (latin)
        families << QString::fromLatin1(latin);
    families << QString::fromUtf8(tpl.fontFamily);
    for (const char* family : FALLBACK_FAMILIES)
        families << QString::fromLatin1(family);
    QFont font;
    font.setFamilies(families);
    font.setPointSize(tpl.fontPointSize);
    return font;
}

// Rounds like the Windows MulDiv, which the dialog manager uses to map dialog units.
int MulDiv(int value, int num, int den) {
    const long long p = static_cast<long long>(value) * num;
    return static_cast<int>(p >= 0 ? (p + den / 2) / den : (p - den / 2) / den);
}

QString Utf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

QWidget* CreateColorEdit(QWidget* parent) {
    return new CMyColorEdit(parent);
}

QWidget* CreateListView(QTreeView* list) {
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderHidden(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    list->setItemDelegate(new CGridItemDelegate(list));
    return list;
}

QWidget* CreateIcon(QWidget* parent) {
    auto* label = new QLabel(parent);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = parent->style()->standardIcon(QStyle::SP_ComputerIcon);
    label->setPixmap(icon.pixmap(32, 32));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The one place where a control kind becomes a widget.
QWidget* CreateControl(const ControlSpec& ctl, const QString& label, QWidget* parent) {
    switch (ctl.kind) {
    case CtlKind::PushButton:
    case CtlKind::DefPushButton: {
        // Enter never presses a button here, so no button is default, not even the "default" kind.
        auto* button = new QPushButton(label, parent);
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case CtlKind::RadioButton: {
        auto* radio = new QRadioButton(label, parent);
        radio->setAutoExclusive(false); // exclusivity comes from the template's groups
        return radio;
    }
    case CtlKind::CheckBox:
        return new QCheckBox(label, parent);
    case CtlKind::Edit:
    case CtlKind::PasswordEdit: {
        auto* edit = new QLineEdit(label, parent);
        if (ctl.kind == CtlKind::PasswordEdit)
            edit->setEchoMode(QLineEdit::Password);
        edit->setReadOnly((ctl.flags & CTL_READONLY) != 0);
        return edit;
    }
    case CtlKind::ColorEdit: {
        QWidget* w = CreateColorEdit(parent);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(label);
            edit->setReadOnly((ctl.flags & CTL_READONLY) != 0);
        }
        return w;
    }
    case CtlKind::IpAddress:
        return new CIpAddressCtrl(parent);
    case CtlKind::DropList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        return combo;
    }
    case CtlKind::ListView:
        return CreateListView(new QTreeWidget(parent));
    case CtlKind::ModelList:
        return CreateListView(new QTreeView(parent));
    case CtlKind::Static: {
        auto* text = new QLabel(label, parent);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return text;
    }
    case CtlKind::GroupBox:
        return new QGroupBox(label, parent);
    case CtlKind::Icon:
        return CreateIcon(parent);
    }
    return new QWidget(parent);
}

// Kinds without a text of their own: a static text right before one names it.
bool TakesNameFromLabel(CtlKind kind) {
    switch (kind) {
    case CtlKind::Edit:
    case CtlKind::PasswordEdit:
    case CtlKind::IpAddress:
    case CtlKind::DropList:
    case CtlKind::ListView:
    case CtlKind::ModelList:
        return true;
    default:
        return false;
    }
}

QString SpokenPattern(const SpokenName& name, bool korean) {
    const char* text = korean ? name.korean : name.english;
    return text ? Utf8(text) : QStringLiteral("%1");
}

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CDialogBase::CDialogBase(const DialogTemplate& tpl, QWidget* parent, DialogSizing sizing)
    : QDialog(parent), m_nTemplateId(tpl.id) {
    InstallAccessibleWidgets();
    const bool korean = CurrentUiLanguage() == UiLanguage::Korean;
    setWindowTitle(Utf8(korean ? tpl.captionKorean : tpl.captionEnglish));
    setObjectName(QStringLiteral("dlg%1").arg(tpl.id));

    setFont(TemplateFont(tpl, LATIN_FAMILY));

    // Dialog base units as the Windows dialog manager takes them from the dialog font: the
    // template's own, whatever draws the Latin text, so that no control moves with it.
    const QFontMetrics fm(TemplateFont(tpl));
    const int lettersWidth =
        fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    m_nBaseUnitX = qMax(1, (lettersWidth / 26 + 1) / 2);
    m_nBaseUnitY = qMax(1, fm.height());

    m_templateSize = DialogUnitsToPixels(0, 0, tpl.width, tpl.height).size();
    if (sizing == DialogSizing::Fixed) {
        BuildControls(tpl, this);
        setFixedSize(m_templateSize);
        return;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pageScroller"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // the tab order runs through the controls only
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    page->setMinimumSize(m_templateSize);
    scroll->setWidget(page);
    BuildControls(tpl, page);
    page->installEventFilter(this);
    layout->addWidget(scroll);
    resize(m_templateSize);
}

void CDialogBase::SetGrowingControl(int id, int shortest) {
    m_growing = control(id);
    const int tall = m_templateRects.value(m_growing).height();
    m_heightToGive = m_growing && shortest >= 0 ? std::max(0, tall - shortest) : 0;
    if (m_page && m_page != this)
        m_page->setMinimumSize(SmallestPage());
    GrowPage();
}

QSize CDialogBase::SmallestPage() const {
    // The template's empty margin below its lowest control goes too, all but a little.
    constexpr int KEPT_MARGIN = 2;
    int lowest = 0;
    for (const QRect& r : m_templateRects)
        lowest = std::max(lowest, r.bottom() + 1);
    const int height = std::min(m_templateSize.height(), lowest + KEPT_MARGIN);
    return {m_templateSize.width(), height - m_heightToGive};
}

void CDialogBase::GrowPage() {
    if (!m_page || m_page == this || !m_growing)
        return;
    const QSize room = (m_page->size() - m_templateSize).expandedTo(QSize(0, -m_heightToGive));
    const QSize step = room - m_grownBy;
    if (step.isNull())
        return;
    m_grownBy = room;
    // Steps rather than places: whatever moved a control since keeps its offset.
    const int growingBottom = m_templateRects.value(m_growing).bottom();
    for (auto it = m_templateRects.cbegin(); it != m_templateRects.cend(); ++it) {
        QWidget* w = it.key();
        if (w == m_growing)
            w->resize(w->size() + step);
        else if (it.value().top() > growingBottom)
            w->move(w->pos() + QPoint(0, step.height()));
    }
}

QRect CDialogBase::DialogUnitsToPixels(int x, int y, int w, int h) const {
    // Map the edges, not the extent, so that adjoining controls stay adjoining.
    const int left = MulDiv(x, m_nBaseUnitX, 4);
    const int top = MulDiv(y, m_nBaseUnitY, 8);
    const int right = MulDiv(x + w, m_nBaseUnitX, 4);
    const int bottom = MulDiv(y + h, m_nBaseUnitY, 8);
    return QRect(left, top, right - left, bottom - top);
}

void CDialogBase::PairWithLabel(QLabel* label, QWidget* field) {
    label->setBuddy(field); // also tells screen readers which label it is
    m_labelOf.insert(field, label);
    m_fieldOf.insert(label, field);
}

void CDialogBase::PlaceControl(const ControlSpec& ctl, QWidget* w) {
    QRect rect = DialogUnitsToPixels(ctl.x, ctl.y, ctl.w, ctl.h);
    if (ctl.kind == CtlKind::DropList) // the template height includes the opened list
        rect.setHeight(qMin(rect.height(), w->sizeHint().height()));
    w->setGeometry(rect);
    m_templateRects.insert(w, rect);
}

void CDialogBase::JoinRadioGroup(const ControlSpec& ctl, QRadioButton* radio, QButtonGroup*& group) {
    if (!group) {
        group = new QButtonGroup(this);
        group->setExclusive(true);
        connect(group, &QButtonGroup::buttonToggled, this, [group](QAbstractButton* button, bool checked) {
            if (checked)
                MakeTabStop(group, button);
        });
    }
    group->addButton(radio, ctl.id);
    if (ctl.id != ID_NONE)
        m_radioGroups.insert(ctl.id, group);
}

void CDialogBase::ApplyStateFlags(const ControlSpec& ctl, QWidget* w) {
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && (ctl.flags & CTL_CHECKED))
        button->setChecked(true);
    if (ctl.flags & CTL_DISABLED)
        w->setEnabled(false);
    if (ctl.flags & CTL_HIDDEN)
        w->setVisible(false);
}

void CDialogBase::BuildControls(const DialogTemplate& tpl, QWidget* page) {
    m_page = page;
    const bool korean = CurrentUiLanguage() == UiLanguage::Korean;
    QButtonGroup* radioGroup = nullptr;
    QList<QWidget*> frames;
    QLabel* previousStatic = nullptr;
    int index = 0;
    for (const ControlSpec& ctl : tpl.controls) {
        const QString label = Utf8(korean ? ctl.korean : ctl.english);
        QWidget* w = CreateControl(ctl, label, page);
        w->setObjectName(ctl.id == ID_NONE ? QStringLiteral("item%1").arg(index)
                                           : QStringLiteral("ctl%1").arg(ctl.id));
        if (previousStatic && TakesNameFromLabel(ctl.kind))
            PairWithLabel(previousStatic, w);
        previousStatic = ctl.kind == CtlKind::Static ? static_cast<QLabel*>(w) : nullptr;
        m_spokenNames.insert(w, SpokenPattern(ctl.name, korean));
        UpdateSpokenName(w);
        PlaceControl(ctl, w);

        // A group flag closes the running radio group; a radio starts one when none runs.
        if (ctl.flags & CTL_GROUP)
            radioGroup = nullptr;
        if (auto* radio = qobject_cast<QRadioButton*>(w))
            JoinRadioGroup(ctl, radio, radioGroup);
        ApplyStateFlags(ctl, w);
        if (ctl.kind == CtlKind::GroupBox)
            frames << w;

        if (ctl.id != ID_NONE)
            m_controls.insert(ctl.id, w);
        ++index;
    }
    for (QButtonGroup* group : findChildren<QButtonGroup*>(Qt::FindDirectChildrenOnly))
        if (QAbstractButton* checked = group->checkedButton())
            MakeTabStop(group, checked);
    // Frames stay behind the controls they enclose.
    for (QWidget* frame : frames)
        frame->lower();

    // Enter must not reach any control: a line edit or button would pass it on to the dialog.
    installEventFilter(this);
    // Pop-up windows (an opened drop-down list) keep Enter for picking their item.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->window() == this)
            child->installEventFilter(this);
    }
}

void CDialogBase::UpdateSpokenName(QWidget* w) {
    const QString pattern = m_spokenNames.value(w, QStringLiteral("%1"));
    QString label;
    if (const QLabel* named = m_labelOf.value(w, nullptr))
        label = named->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        label = button->text();
    else if (const auto* text = qobject_cast<const QLabel*>(w))
        label = text->text();
    else if (const auto* frame = qobject_cast<const QGroupBox*>(w))
        label = frame->title();
    const QString name = pattern.contains(QLatin1String("%1")) ? pattern.arg(label) : pattern;
    if (auto* ip = qobject_cast<CIpAddressCtrl*>(w))
        ip->SetSpokenName(name);
    else
        w->setAccessibleName(name);
}

void CDialogBase::MakeTabStop(QButtonGroup* group, QAbstractButton* checked) {
    for (QAbstractButton* b : group->buttons())
        b->setFocusPolicy(b == checked ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                       : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
}

void CDialogBase::SetCheck(int id, bool checked) {
    auto* button = controlAs<QAbstractButton>(id);
    if (!button)
        return;
    QButtonGroup* group = m_radioGroups.value(id, nullptr);
    if (!checked && group && group->exclusive() && button->isChecked()) {
        // An exclusive group refuses to uncheck its checked button.
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

bool CDialogBase::IsChecked(int id) const {
    const auto* button = controlAs<QAbstractButton>(id);
    return button && button->isChecked();
}

void CDialogBase::EnableControl(int id, bool enable) {
    QWidget* w = control(id);
    if (!w)
        return;
    if (!enable) {
        QWidget* focus = focusWidget();
        const bool hadFocus = focus && (focus == w || w->isAncestorOf(focus));
        w->setEnabled(false);
        if (hadFocus) {
            // Controls disabled together pass the focus along; it goes back to the first.
            if (!m_focusTakenFrom || focus != m_focusMovedTo)
                m_focusTakenFrom = w;
            m_focusMovedTo = focusWidget();
        }
        return;
    }
    w->setEnabled(true);
    if (w == m_focusTakenFrom) {
        // The user who pressed it finds the focus where it was, if it has not moved on since.
        if (focusWidget() == m_focusMovedTo)
            w->setFocus(Qt::OtherFocusReason);
        m_focusTakenFrom = nullptr;
        m_focusMovedTo = nullptr;
    }
}

bool CDialogBase::IsControlEnabled(int id) const {
    const QWidget* w = control(id);
    return w && w->isEnabled();
}

void CDialogBase::ShowControl(int id, bool show) {
    if (QWidget* w = control(id))
        w->setVisible(show);
}

bool CDialogBase::IsControlShown(int id) const {
    const QWidget* w = control(id);
    if (!w)
        return false;
    // Before the dialog shows, every child counts as hidden; only an explicit hide is its own.
    return !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void CDialogBase::SetControlText(int id, const QString& text) {
    QWidget* w = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
        return; // a value, not a label
    }
    if (auto* ip = qobject_cast<CIpAddressCtrl*>(w)) {
        ip->SetText(text);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* frame = qobject_cast<QGroupBox*>(w))
        frame->setTitle(text);
    else
        return;
    UpdateSpokenName(w);
    if (QWidget* field = m_fieldOf.value(w, nullptr))
        UpdateSpokenName(field);
}

QString CDialogBase::ControlText(int id) const {
    const QWidget* w = control(id);
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* ip = qobject_cast<const CIpAddressCtrl*>(w))
        return ip->Text();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (const auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title();
    return {};
}

bool CDialogBase::OnEnterKey(QWidget*) {
    return false;
}

bool CDialogBase::HandleEnter() {
    OnEnterKey(QApplication::focusWidget());
    return true;
}

bool CDialogBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && m_page != this && event->type() == QEvent::Resize)
        GrowPage();
    if (IsEnterKey(event))
        return HandleEnter();
    return QDialog::eventFilter(watched, event);
}

void CDialogBase::keyPressEvent(QKeyEvent* event) {
    if (IsEnterKey(event)) {
        HandleEnter();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace orv
