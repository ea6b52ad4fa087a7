/*
 * Builds an IPv4 entry field from four line edits inside one drawn frame, and converts their texts
 * to a 32-bit number and back. The texts are the only store of the address, so Address and Text
 * read them anew on each call. Typing passes a line edit's validator, then OnOctetEdited clamps
 * the value, moves the focus on and emits AddressChanged. Key presses reach eventFilter before the
 * line edit, which lets the caret cross from one octet to the next as if the four were one field.
 */
#include "gui/controls/ip_address_ctrl.h"

#include "platform/ui_language.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionFrame>

namespace orv {

namespace {
constexpr int OCTET_COUNT = 4;
constexpr int OCTET_MAX = 255;

// `number` counts from 1, while the fields are indexed from 0. With an empty `field` the octet
// goes by its number alone.
QString OctetName(const QString& field, int number) {
    const bool korean = CurrentUiLanguage() == UiLanguage::Korean;
    if (field.isEmpty())
        return korean ? QStringLiteral("%1번째 칸").arg(number) : QStringLiteral("Octet %1").arg(number);
    return (korean ? QStringLiteral("%1, %2번째 칸") : QStringLiteral("%1, octet %2")).arg(field).arg(number);
}
} // namespace

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QWidget(parent) {
    // Makes Qt repaint when the mouse enters or leaves, so a style that highlights a hovered edit
    // can do so in paintEvent.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);

    // Empty text has to pass, or an octet could not be cleared. The pattern also lets 256 to 999
    // through; OnOctetEdited brings those down to 255.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < OCTET_COUNT; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("octet%1").arg(i));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(validator);
        field->setTextMargins(0, 0, 0, 0);
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        // Each octet is a tab stop of its own, so the keyboard reaches every part of the address.
        field->setFocusPolicy(Qt::StrongFocus);
        field->installEventFilter(this);
        // textEdited is raised for the user's edits but not for setText, which keeps the setters,
        // and the clamping in OnOctetEdited, from calling back in here.
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnOctetEdited(i); });
        m_fields[static_cast<size_t>(i)] = field;
        layout->addWidget(field, 1);
        if (i + 1 < OCTET_COUNT) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
    }
    // Focus given to the control as a whole lands in the first octet. The fields must exist by
    // now, for this call and for SetSpokenName.
    setFocusProxy(m_fields[0]);
    SetSpokenName(QString());
}

void CIpAddressCtrl::SetSpokenName(const QString& field) {
    setAccessibleName(field);
    for (int i = 0; i < OCTET_COUNT; ++i)
        m_fields[static_cast<size_t>(i)]->setAccessibleName(OctetName(field, i + 1));
}

quint32 CIpAddressCtrl::Address() const {
    quint32 address = 0;
    for (const QLineEdit* field : m_fields)
        address = (address << 8) | (field->text().toUInt() & 0xFFu);
    return address;
}

// The first octet takes the top byte (shift 24), the last the lowest (shift 0). An address of 0
// writes four zeros, after which IsBlank is false; ClearAddress is what empties the fields.
void CIpAddressCtrl::SetAddress(quint32 address) {
    for (int i = 0; i < OCTET_COUNT; ++i)
        m_fields[static_cast<size_t>(i)]->setText(QString::number((address >> (24 - 8 * i)) & 0xFFu));
}

void CIpAddressCtrl::ClearAddress() {
    for (QLineEdit* field : m_fields)
        field->clear();
}

bool CIpAddressCtrl::IsBlank() const {
    for (const QLineEdit* field : m_fields) {
        if (!field->text().isEmpty())
            return false;
    }
    return true;
}

QString CIpAddressCtrl::Text() const {
    const quint32 a = Address();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFFu)
        .arg((a >> 8) & 0xFFu)
        .arg(a & 0xFFu);
}

// "10.0.300" gives 10, 0, empty, empty: 300 is over the limit and the fourth part is missing, so
// `ok` stays false for it. Parts after the fourth are ignored.
void CIpAddressCtrl::SetText(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < OCTET_COUNT; ++i) {
        bool ok = false;
        const uint value = i < parts.size() ? parts[i].trimmed().toUInt(&ok) : 0;
        m_fields[static_cast<size_t>(i)]->setText(ok && value <= OCTET_MAX ? QString::number(value)
                                                                           : QString());
    }
}

// The height comes from a temporary line edit, so the control matches plain edits in the same
// form.
QSize CIpAddressCtrl::sizeHint() const {
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000"));
    return {digits + 16, QLineEdit().sizeHint().height()};
}

void CIpAddressCtrl::OnOctetEdited(int index) {
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    // Clamping comes before the length test: 999 becomes 255, and setText leaves the cursor at the
    // end, so the focus still moves on. The cursor test below keeps the focus in place while a
    // digit is changed in the middle of an octet.
    if (field->text().toInt() > OCTET_MAX)
        field->setText(QString::number(OCTET_MAX));
    // A full octet moves on to the next one.
    if (field->text().size() == 3 && field->cursorPosition() == 3 && index + 1 < OCTET_COUNT)
        FocusField(index + 1, true);
    emit AddressChanged();
}

int CIpAddressCtrl::FieldIndex(const QObject* object) const {
    for (int i = 0; i < OCTET_COUNT; ++i) {
        if (m_fields[static_cast<size_t>(i)] == object)
            return i;
    }
    return -1;
}

void CIpAddressCtrl::FocusField(int index, bool selectAll) {
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    field->setFocus(Qt::OtherFocusReason);
    // With the octet selected, the next digit typed replaces its old value.
    if (selectAll)
        field->selectAll();
}

bool CIpAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    const int index = FieldIndex(watched);
    if (index >= 0 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(); // the shared frame shows the focus of any octet
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    switch (key->key()) {
    case Qt::Key_Period:
        // The dot typed by the user is the separator already drawn: go to the next octet. In an
        // empty octet it is ignored, so "192." after the automatic move from a full octet stays.
        if (index + 1 < OCTET_COUNT && !field->text().isEmpty())
            FocusField(index + 1, true);
        // Consumed even when the focus stays, so the dot does not reach the line edit.
        return true;
    case Qt::Key_Backspace:
        // Nothing is deleted on the way: the caret only moves to the end of the previous octet,
        // and the next Backspace deletes there. A selection is left for the line edit to delete.
        if (field->cursorPosition() == 0 && !field->hasSelectedText() && index > 0) {
            FocusField(index - 1, false);
            m_fields[static_cast<size_t>(index - 1)]->end(false);
            return true;
        }
        break;
    case Qt::Key_Left:
        if (field->cursorPosition() == 0 && index > 0) {
            FocusField(index - 1, false);
            m_fields[static_cast<size_t>(index - 1)]->end(false);
            return true;
        }
        break;
    case Qt::Key_Right:
        // In an empty octet the caret is at the start and the end at once, so either arrow leaves
        // it at the first press.
        if (field->cursorPosition() == field->text().size() && index + 1 < OCTET_COUNT) {
            FocusField(index + 1, false);
            m_fields[static_cast<size_t>(index) + 1]->home(false);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CIpAddressCtrl::paintEvent(QPaintEvent*) {
    // Draw the frame and background of one line edit around the four fields.
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    // initFrom sees focus through the focus proxy, the first octet, so focus in the others has to
    // be added here. focusWidget() may name a child that had the focus earlier, hence the hasFocus
    // test.
    if (isAncestorOf(focusWidget()) && focusWidget() && focusWidget()->hasFocus())
        option.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

void CIpAddressCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace orv
