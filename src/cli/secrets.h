#pragma once
// Passwords for `set` and `passwd`: typed at the terminal without echo, or one line each
// from standard input (--password-stdin). Never taken from the command line.
#include "cli/cli_texts.h"

#include <optional>
#include <string>

namespace orv::cli {

class CSecretReader {
public:
    explicit CSecretReader(bool fromStdin) : m_fromStdin(fromStdin) {}
    // Whether a retype can be asked for: only a person at a terminal mistypes unseen.
    bool Interactive() const;
    // The secret, or nullopt after printing why none could be read.
    std::optional<std::string> Read(Text what) const;

private:
    bool m_fromStdin;
};

} // namespace orv::cli
