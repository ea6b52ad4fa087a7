/*
 * Looks up a text by its id, fills in the arguments and gives it to the sink if one is set,
 * otherwise to a modal warning box.
 */
#include "platform/message_box.h"

#include "resources/string_table.h"

#include <QApplication>
#include <QMessageBox>

namespace orv {

namespace {
std::function<void(int, const QString&)> g_sink;
}

void SetMessageSink(std::function<void(int, const QString&)> sink) {
    g_sink = std::move(sink);
}

void ShowMessage(int stringId, QWidget* parent) {
    ShowMessage(stringId, parent, {});
}

void ShowMessage(int stringId, QWidget* parent, const QStringList& args) {
    QString text = LoadString(stringId);
    // Each pass fills the lowest-numbered marker left, so order matters: "%1 of %2" with "3", "8"
    // gives "3 of 8".
    for (const QString& arg : args)
        text = text.arg(arg);
    if (g_sink) {
        g_sink(stringId, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

} // namespace orv
