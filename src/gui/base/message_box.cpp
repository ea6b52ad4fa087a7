/*
 * Builds a message's text from its string-table entry, then hands it to an installed sink or shows
 * it in a modal box that blocks until answered. The two sinks are process-wide and independent, so
 * replacing one leaves the other kind of message on screen.
 */
#include "gui/base/message_box.h"

#include "platform/string_table.h"

#include <QApplication>
#include <QMessageBox>

namespace orv {

namespace {
std::function<void(MessageId, const QString&)> g_sink;
std::function<bool(MessageId, const QString&)> g_questionSink;

QString Text(MessageId stringId, const QStringList& args) {
    QString text = LoadString(stringId);
    // Each pass fills the lowest-numbered placeholder left: for "%1: %2" the first argument
    // replaces %1, the second %2.
    for (const QString& arg : args)
        text = text.arg(arg);
    return text;
}
} // namespace

void SetQuestionSink(std::function<bool(MessageId, const QString&)> sink) {
    g_questionSink = std::move(sink);
}

bool AskQuestion(MessageId stringId, QWidget* parent, const QStringList& args) {
    const QString text = Text(stringId, args);
    if (g_questionSink)
        return g_questionSink(stringId, text);
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    // Escape counts as No here, being the box's only button with a No role.
    return box.exec() == QMessageBox::Yes;
}

void SetMessageSink(std::function<void(MessageId, const QString&)> sink) {
    g_sink = std::move(sink);
}

void ShowMessage(MessageId stringId, QWidget* parent) {
    ShowMessage(stringId, parent, {});
}

void ShowMessage(MessageId stringId, QWidget* parent, const QStringList& args) {
    const QString text = Text(stringId, args);
    if (g_sink) {
        g_sink(stringId, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

} // namespace orv
