#pragma once
// What the commands share: the error line, the device code page, the window's messages,
// the engines bound for the options, a MAC typed or found, and files read with a bound.
#include "cli/cli_texts.h"
#include "cli/discovery.h"
#include "cli/options.h"
#include "core/message_ids.h"
#include "core/save_checks.h"
#include "core/text_codec.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

// "orvanta: TEXT" on standard error.
void Error(const std::string& text);
// The device texts' code page, as the window's setting says.
const CTextCodec& Codec();
// A message of the window's string table with %1, %2, ... filled in.
std::string Message(MessageId id, const std::vector<std::string>& args = {});
// 00:1a:2b:3c:4d:5e or 00-1A-2B-3C-4D-5E; nullopt for anything else.
std::optional<std::array<std::uint8_t, 6>> ParseMac(std::string_view text);
// The unit's MAC as the list shows it.
std::string UnitMac(const FoundUnit& u);
// The engines for the adapters of the options, bound; nullptr after printing why not.
std::unique_ptr<CDiscovery> Prepare(const Options& o, int& exitCode);
// A check's message arguments: the field's name when it names one, the code page, the values.
std::vector<std::string> CheckArguments(const CheckMessage& m);
void ShowCheck(const CheckMessage& m);
// The bytes of a file, a pipe or /dev/stdin, bounded in size and in silence; nullopt after
// printing why not, framed by `frame` (%1 the path, %2 the reason).
std::optional<QByteArray> ReadCapped(const std::string& path, Text frame = Text::FromFileError);
std::optional<QByteArray> ReadCapped(const std::string& path, Text frame, std::size_t limit,
                                     Text tooLongText);

} // namespace orv::cli
