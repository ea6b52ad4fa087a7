/*
 * Reads a secret as one line, either from piped standard input or from a terminal with echo turned
 * off. Prompts and errors go to standard error, which keeps them out of standard output. While
 * echo is off, SIGINT and SIGTERM lead to a handler that restores the settings Read saved in
 * g_saved.
 */
#include "cli/secrets.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace orv::cli {

namespace {

// The terminal's settings while echo is off, so an interrupt can give them back.
termios g_saved{};

// Uses only calls POSIX permits in a signal handler. The status follows the shell's convention:
// SIGINT, 2, gives 130.
extern "C" void RestoreEchoAndExit(int sig) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, "\n", 1);
    ::_exit(128 + sig);
}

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
    const bool haveTerm = ::tcgetattr(STDIN_FILENO, &g_saved) == 0;
    struct sigaction restore {
    }, oldInt{}, oldTerm{};
    if (haveTerm) {
        // The handlers go in after g_saved is filled and before echo goes off, so an interrupt in
        // between finds settings to restore.
        restore.sa_handler = RestoreEchoAndExit;
        ::sigaction(SIGINT, &restore, &oldInt);
        ::sigaction(SIGTERM, &restore, &oldTerm);
        termios quiet = g_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    auto line = ReadLine();
    if (haveTerm) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGTERM, &oldTerm, nullptr);
    }
    if (!line)
        std::cerr << "\norvanta: " << Tr(Text::StdinEnded, {name}) << '\n';
    return line;
}

} // namespace orv::cli
