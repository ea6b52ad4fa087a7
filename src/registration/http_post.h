#pragma once
// One synchronous HTTP/1.1 form POST, as the registration server expects it.
#include <QByteArray>
#include <QString>

namespace orv {

// Posts `body` to http://host:port<scriptPath> and returns the answer's body as text
// (each received chunk up to its first zero byte), or empty text when no connection can be
// made. `readAnswer` false sends the request but ignores the answer. The HTTP status is
// not consulted. Time-outs bound the wait, so a dead server does not hang the caller.
QString HttpPostForm(const QString& host, int port, const QString& scriptPath, const QByteArray& body,
                     bool readAnswer);

} // namespace orv
