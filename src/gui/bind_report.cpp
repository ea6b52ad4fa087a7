// What the user learns when family ports cannot be bound: each port that failed, with the
// system's reason, in the status line. The families that did bind keep working.
#include "gui/main_window.h"
#include "platform/string_table.h"

#include <cerrno>
#include <cstring>

namespace orv {

namespace {

QString Reason(int error, bool noAddress) {
    if (noAddress && error == EINVAL)
        return LoadString(STR_NO_ADAPTER_ADDRESS);
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

} // namespace

void CZRDetectorDlg::ReportBindResults(const std::array<int, 4>& errors) {
    // A text shorter than an address (no adapter at all) fails every bind alike.
    const bool noAddress = m_strAdapterIP.size() < 5;
    // Ports that failed for the same reason are named together, in family order.
    QStringList parts;
    std::array<bool, 4> told{};
    for (Family f : ALL_FAMILIES) {
        const int error = errors[Index(f)];
        if (error == 0 || told[Index(f)])
            continue;
        QStringList ports;
        for (Family g : ALL_FAMILIES)
            if (errors[Index(g)] == error) {
                ports << QString::number(Info(g).port);
                told[Index(g)] = true;
            }
        parts << LoadString(ports.size() == 1 ? MSG_PORT_NOT_BOUND : MSG_PORTS_NOT_BOUND)
                     .arg(ports.join(QStringLiteral(", ")), Reason(error, noAddress));
    }
    const QString text = parts.join(QStringLiteral("; "));
    if (!text.isEmpty())
        ShowStatus(text);
    else if (!m_strBindStatus.isEmpty() && StatusText() == m_strBindStatus)
        ShowStatus(QString()); // what it said no longer holds; anything newer stays
    m_strBindStatus = text;
}

} // namespace orv
