#include "cli/secrets.h"

#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace orv::cli {

namespace {

std::optional<std::string> ReadLine() {
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

bool CSecretReader::Interactive() const {
    return !m_fromStdin && ::isatty(STDIN_FILENO);
}

std::optional<std::string> CSecretReader::Read(Text what) const {
    const std::string name = Tr(what);
    if (m_fromStdin) {
        auto line = ReadLine();
        if (!line)
            std::cerr << "orvanta: " << Tr(Text::StdinEnded, {name}) << '\n';
        return line;
    }
    if (!::isatty(STDIN_FILENO)) {
        std::cerr << "orvanta: " << Tr(Text::NoTerminal, {name}) << '\n';
        return std::nullopt;
    }
    std::cerr << name << ": " << std::flush;
    termios saved{};
    const bool haveTerm = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerm) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    auto line = ReadLine();
    if (haveTerm)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!line)
        std::cerr << "\norvanta: " << Tr(Text::StdinEnded, {name}) << '\n';
    return line;
}

} // namespace orv::cli
