#pragma once
// User messages: a warning box with an OK button, captioned with the application's
// name, whose text is a string-table entry. Tests install a recording sink.
#include "core/message_ids.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace orv {

void ShowMessage(MessageId stringId, QWidget* parent = nullptr);
// The same for an entry with placeholders %1, %2, ... filled from `args` in order.
void ShowMessage(MessageId stringId, QWidget* parent, const QStringList& args);
// A question with Yes and No (No by default); true for Yes. Same placeholders.
bool AskQuestion(MessageId stringId, QWidget* parent, const QStringList& args);
// Tests answer questions through a sink instead of a modal box; empty restores the box.
void SetQuestionSink(std::function<bool(MessageId, const QString&)> sink);
// The sink gets the id and the text that would have been shown; empty restores the box.
void SetMessageSink(std::function<void(MessageId, const QString&)> sink);

} // namespace orv
