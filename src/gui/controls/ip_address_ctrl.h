#pragma once
// IPv4 address field: four octet fields with dots between them. The value is one 32-bit
// number whose most significant byte is the first octet; an empty octet counts as 0.
#include <QWidget>
#include <array>

class QLineEdit;

namespace orv {

class CIpAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);

    quint32 Address() const;
    void SetAddress(quint32 address);
    void ClearAddress();
    bool IsBlank() const;

    // "a.b.c.d"; an empty octet shows as 0.
    QString Text() const;
    // Accepts dotted text; parts that are missing or not numbers leave their octet empty.
    void SetText(const QString& text);

    QLineEdit* OctetField(int index) const { return m_fields[static_cast<size_t>(index)]; }

    // The field's name for screen readers; each octet is named after it ("IP Address, octet 1").
    void SetSpokenName(const QString& field);

    QSize sizeHint() const override;

signals:
    // The user changed an octet (not emitted for SetAddress, SetText or ClearAddress).
    void AddressChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnOctetEdited(int index);
    int FieldIndex(const QObject* object) const;
    void FocusField(int index, bool selectAll);

    std::array<QLineEdit*, 4> m_fields{};
};

} // namespace orv
