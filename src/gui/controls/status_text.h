#pragma once
// One of the texts of a status line: a single line that never widens its window. A text
// longer than the room it gets ends in "…" where it is cut; its tooltip, its accessible name
// and its accessible description hold all of it.
#include <QLabel>
#include <QString>

namespace orv {

class CStatusText : public QLabel {
    Q_OBJECT
public:
    // `nameWhenEmpty`: what a screen reader calls the line while it says nothing.
    CStatusText(const QString& nameWhenEmpty, QWidget* parent);

    void SetText(const QString& text);
    // What the line shows: the whole text, or as much of it as fits followed by "…".
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_nameWhenEmpty;
};

} // namespace orv
