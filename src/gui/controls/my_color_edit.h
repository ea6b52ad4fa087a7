#pragma once
// A single-line edit that paints with colours of its own: a text colour, and a background
// that follows the focus and the enabled state. In address-entry mode a dot typed after a
// bare host name completes it with the configured domain suffix instead.
#include <QBrush>
#include <QColor>
#include <QLineEdit>

namespace orv {

class CMyColorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CMyColorEdit(QWidget* parent = nullptr);

    // 0: the background follows focus and enabled state. Greater than 0: address entry.
    // Any non-zero mode keeps the colours fixed.
    int Mode() const { return m_nMode; }
    void SetMode(int mode) { m_nMode = mode; }

    QColor TextColor() const { return m_crText; }
    // Takes effect at once.
    void SetTextColor(const QColor& color);
    QColor BackgroundColor() const { return m_crBk; }
    QColor DisabledBackground() const { return m_crDisabledBk; }

signals:
    // Raised after the control's own focus handling, so the owner may move the focus on.
    void FocusGained();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ChangeBackground(const QColor& color);
    // Hands the colours to the palette the style paints with, then repaints at once.
    void ApplyColours();

    int m_nMode = 0;
    QBrush m_brBk; // a value: replacing it releases the previous one
    QColor m_crBk{255, 255, 255};
    QColor m_crText{0, 0, 255};
    QColor m_crFocusBk{255, 255, 0};
    QColor m_crNormalBk{255, 255, 255};
    QColor m_crDisabledBk;
    QColor m_crEnabledBk{255, 255, 255};
};

} // namespace orv
