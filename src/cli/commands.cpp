#include "cli/commands.h"

#include "cli/cli_texts.h"
#include "cli/command_support.h"
#include "cli/discovery.h"
#include "cli/output.h"
#include "cli/secrets.h"
#include "cli/unit_edit.h"
#include "core/edit_rules.h"
#include "core/families.h"
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/save_checks.h"
#include "core/save_confirm.h"
#include "core/ub_records.h"
#include "engine/save_job.h"
#include "platform/instance_guard.h"
#include "platform/settings.h"
#include "platform/string_table.h"
#include "platform/ui_language.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::cli {

void Error(const std::string& text) {
    std::cerr << "orvanta: " << text << '\n';
}

const CTextCodec& Codec() {
    static const CTextCodec codec(
        ReadSetting("Device/CodePage", QString::fromLatin1(DefaultCodePage(CurrentUiLanguage())))
            .toString()
            .toStdString());
    return codec;
}

std::string Message(MessageId id, const std::vector<std::string>& args) {
    QString text = LoadString(id);
    for (const std::string& a : args)
        text = text.arg(QString::fromStdString(a));
    return text.toStdString();
}

std::optional<std::array<std::uint8_t, 6>> ParseMac(std::string_view text) {
    std::string hex;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
        else if ((c != ':' && c != '-') || i % 3 != 2 || text.size() != 17)
            return std::nullopt;
    }
    if (hex.size() != 12)
        return std::nullopt;
    std::array<std::uint8_t, 6> mac{};
    for (std::size_t i = 0; i < 6; ++i)
        mac[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return mac;
}

std::string UnitMac(const FoundUnit& u) {
    return MacText(std::span(u.record).subspan(Info(u.family).macOffset, 6), true);
}

namespace {

UnitFields RowOf(const FoundUnit& u) {
    UnitFields row = UnitFieldsOf(u.family, u.record, u.index, Codec());
    row.push_back({"adapter", u.adapter});
    return row;
}

} // namespace

// The engines for the adapters of the options, bound; nullptr after printing why not.
std::unique_ptr<CDiscovery> Prepare(const Options& o, int& exitCode) {
    std::string error;
    auto adapters = ResolveAdapters(o.adapter, error);
    if (!error.empty()) {
        Error(error);
        exitCode = o.adapter.empty() || o.adapter == "all" ? EXIT_NETWORK : EXIT_USAGE;
        return nullptr;
    }
    auto discovery = std::make_unique<CDiscovery>(std::move(adapters));
    std::vector<std::string> errors;
    bool inUse = false;
    if (!discovery->Open(o.families, errors, inUse)) {
        for (const std::string& e : errors)
            Error(e);
        if (inUse) {
            // Held by the window program if its single-instance guard is taken.
            const CInstanceGuard probe;
            Error(Tr(probe.HeldElsewhere() ? Text::PortTakenByWindow : Text::PortTakenMaybeWindow));
        }
        exitCode = EXIT_NETWORK;
        return nullptr;
    }
    return discovery;
}

namespace {

std::string ProductNameOf(Family f) {
    const ProductName& n = PRODUCT_NAMES[Index(f)];
    return CurrentUiLanguage() == UiLanguage::Korean ? n.korean : n.english;
}

// The window's name without the maker's: "PX RL".
std::string ShortProductName(Family f) {
    constexpr std::string_view MAKER = "Orvanta ";
    std::string name = ProductNameOf(f);
    return name.starts_with(MAKER) ? name.substr(MAKER.size()) : name;
}

// list's table without --wide or --columns: the fields every family shares, then the relay
// server's address and port.
constexpr std::string_view LIST_COLUMNS[] = {"family", "mac",  "ip",     "netmask", "gateway",
                                             "dhcp",   "name", "relay1", "port"};

std::string AdapterOf(const FoundUnit& u) {
    return u.adapter + " (" + u.interface + ")";
}

struct Target {
    std::unique_ptr<CDiscovery> discovery;
    std::vector<FoundUnit> answers; // every answer for the MAC, at least one
};

// Searches for the units answering with the MAC the first argument names; nullopt after
// printing why not.
std::optional<Target> FindTarget(const Options& o, std::size_t maxArguments, int& exitCode) {
    if (o.arguments.empty()) {
        Error(Tr(Text::MissingMac, {o.command}));
        exitCode = EXIT_USAGE;
        return std::nullopt;
    }
    const auto mac = ParseMac(o.arguments[0]);
    if (!mac) {
        Error(Tr(Text::BadMac, {o.arguments[0]}));
        exitCode = EXIT_USAGE;
        return std::nullopt;
    }
    if (o.arguments.size() > maxArguments) {
        Error(Tr(Text::ExtraArgument, {o.arguments[maxArguments]}));
        exitCode = EXIT_USAGE;
        return std::nullopt;
    }
    auto discovery = Prepare(o, exitCode);
    if (!discovery)
        return std::nullopt;
    discovery->Search(o.families, o.waitMs, o.retries);
    auto answers = discovery->FindAll(*mac, o.families);
    if (answers.empty()) {
        Error(Tr(Text::UnitNotFound,
                 {MacText(*mac, true), FamiliesText(o.families), AdaptersText(discovery->Adapters())}));
        exitCode = EXIT_NOT_FOUND;
        return std::nullopt;
    }
    return Target{std::move(discovery), std::move(answers)};
}

// What list and show say of an answer besides its fields.
void WarnAbout(const FoundUnit& u) {
    if (IsOddMac(std::span(u.record).subspan(Info(u.family).macOffset).first<6>()))
        Error(Tr(Text::OddMac, {UnitMac(u)}));
    if (u.conflicted)
        Error(Message(MSG_TWO_ANSWERS_STATUS, {UnitMac(u)}));
}

// set and passwd address one unit, known by (adapter, family, MAC). Answers from more than
// one adapter or family are never settled by taking the first, and --force does not settle
// them; it only lets a save go to a MAC that gave two different answers in one family on
// one adapter, or to a MAC no single unit can own.
const FoundUnit* OneUnit(const Options& o, const std::vector<FoundUnit>& answers) {
    const FoundUnit& first = answers.front();
    if (answers.size() > 1) {
        std::size_t count = 0;
        for (const FoundUnit& u : answers)
            count += u.conflicted ? 2 : 1;
        Error(Tr(Text::SeveralUnits, {UnitMac(first), std::to_string(count)}));
        for (const FoundUnit& u : answers)
            std::cerr << Tr(Text::AnswerLine,
                            {ProductNameOf(u.family), std::string(FamilyName(u.family)), AdapterOf(u),
                             Ipv4Text(std::span(u.record).subspan(Info(u.family).ipOffset, 4))})
                      << '\n';
        Error(Tr(Text::PickOneUnit));
        return nullptr;
    }
    if (IsOddMac(std::span(first.record).subspan(Info(first.family).macOffset).first<6>())) {
        Error(Tr(Text::OddMac, {UnitMac(first)}));
        if (!o.force) {
            Error(Tr(Text::ForceToSend));
            return nullptr;
        }
    }
    if (first.conflicted) {
        Error(Message(MSG_TWO_ANSWERS_STATUS, {UnitMac(first)}));
        if (!o.force) {
            Error(Tr(Text::TwoAnswersForce));
            return nullptr;
        }
    }
    return &first;
}

} // namespace

// %1 the field's name when the message names one, then the code page, then the values.
std::vector<std::string> CheckArguments(const CheckMessage& m) {
    std::vector<std::string> args;
    // The new password is the one field a check names that `set` does not know by name.
    if (m.field == FieldId::Password)
        args.push_back(Tr(Text::PromptNewPassword));
    else if (m.field != FieldId::None)
        args.emplace_back(FieldName(m.field));
    if (!m.codePage.empty())
        args.push_back(m.codePage);
    args.insert(args.end(), m.values.begin(), m.values.end());
    return args;
}

void ShowCheck(const CheckMessage& m) {
    Error(Message(m.id, CheckArguments(m)));
}

namespace {

// The window asks before it sends a static gateway outside its subnet; here --force says yes.
bool GatewayAllowed(const Options& o, const std::optional<CheckMessage>& question) {
    if (!question)
        return true;
    Error(Tr(Text::GatewayOutside, CheckArguments(*question)));
    if (o.force)
        return true;
    Error(Tr(Text::ForceToSend));
    return false;
}

// Sends on the adapter the unit answered on, waits as the window does and searches again:
// the unit's fresh record, if it answered there.
// Sends the record to the unit through the adapter that found it and awaits the verdict:
// searched again every half second from one second after the send, until the unit reports
// what was sent or --confirm-wait has passed.
SaveJobResult SaveAndConfirm(const Options& o, CDiscovery& discovery, const FoundUnit& unit, SendKind kind,
                             const Bytes& datagram) {
    SaveJobPlan plan;
    plan.family = unit.family;
    plan.kind = kind;
    plan.before = unit.record;
    plan.sent = datagram;
    plan.confirmWaitMs = o.confirmWaitMs;
    plan.answerWaitMs = o.waitMs;
    CSaveJob job(discovery.Engine(unit.engine), std::move(plan));
    QEventLoop loop;
    QObject::connect(&job, &CSaveJob::progress, &loop, [&](SaveStage stage) {
        if (stage == SaveStage::Waiting)
            std::cerr << Tr(Text::SentWaiting,
                            {UnitMac(unit), std::to_string((o.confirmWaitMs + 999) / 1000)})
                      << '\n';
    });
    QObject::connect(&job, &CSaveJob::finished, &loop, &QEventLoop::quit);
    job.Start();
    loop.exec();
    return job.Result();
}

// The verdict on stdout or stderr, as the exit status says.
int ReportVerdict(const FoundUnit& unit, const SaveJobResult& result) {
    const std::string mac = UnitMac(unit);
    switch (result.confirmation.outcome) {
    case SaveConfirmation::Outcome::Confirmed:
        std::cout << Tr(Text::Confirmed, {mac}) << '\n' << std::flush;
        return EXIT_OK;
    case SaveConfirmation::Outcome::NotFound:
        Error(Tr(Text::NotFoundAfterSave, {mac}));
        return EXIT_NOT_CONFIRMED;
    case SaveConfirmation::Outcome::Differs:
        break;
    }
    std::string names;
    for (const std::string& n : result.confirmation.differing)
        names += (names.empty() ? "" : ", ") + n;
    Error(Tr(Text::NotConfirmed, {mac, names}));
    return EXIT_NOT_CONFIRMED;
}

// A JSON number as the text a person would have typed: whole numbers in digits, anything
// else as written, for the field's own parser to judge ("1e12" is not taken as 1).
std::string NumberText(double value) {
    constexpr double EXACT_LIMIT = 9007199254740992.0; // 2^53: whole doubles beyond are not exact
    if (std::trunc(value) == value && std::fabs(value) < EXACT_LIMIT)
        return std::to_string(static_cast<long long>(value));
    return QString::number(value, 'g', std::numeric_limits<double>::max_digits10).toStdString();
}

// A unit's settings as `show --format json` writes them take a few hundred bytes.
constexpr std::size_t FROM_FILE_LIMIT = std::size_t{1024} * 1024;
// How long a pipe or terminal named with --from may stay silent.
constexpr int FROM_FILE_SILENCE_S = 10;

} // namespace

// The bytes of `path`, at most FROM_FILE_LIMIT (or `limit`, refused with `tooLongText`, %1 the
// limit in bytes); nullopt after printing why not. A named pipe,
// a terminal or /dev/stdin is read too (the writer may come later), but never without end:
// nothing for FROM_FILE_SILENCE_S seconds, or more than the limit, is refused.
std::optional<QByteArray> ReadCapped(const std::string& path, Text frame) {
    return ReadCapped(path, frame, FROM_FILE_LIMIT, Text::FromFileTooLong);
}

std::optional<QByteArray> ReadCapped(const std::string& path, Text frame, std::size_t limit,
                                     Text tooLongText) {
    const auto refuse = [&](const std::string& why) {
        Error(Tr(frame, {path, why}));
        return std::nullopt;
    };
    // O_NONBLOCK: opening a named pipe waits for no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(Tr(Text::FromFileCannotRead, {std::strerror(errno)}));
    struct stat st {};
    const bool tooLong =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit;
    QByteArray bytes;
    int error = 0;
    bool silent = false;
    while (!tooLong && bytes.size() <= static_cast<qsizetype>(limit)) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, FROM_FILE_SILENCE_S * 1000);
        if (ready == 0) {
            silent = true;
            break;
        }
        if (ready < 0 && errno == EINTR)
            continue;
        char block[65536];
        const ssize_t n = ready < 0 ? -1 : ::read(fd, block, sizeof block);
        if (n == 0)
            break;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        bytes.append(block, n);
    }
    ::close(fd);
    if (tooLong || bytes.size() > static_cast<qsizetype>(limit))
        return refuse(Tr(tooLongText, {std::to_string(limit)}));
    if (silent)
        return refuse(Tr(Text::FromFileSilent, {std::to_string(FROM_FILE_SILENCE_S)}));
    if (error)
        return refuse(Tr(Text::FromFileCannotRead, {std::strerror(error)}));
    return bytes;
}

namespace {

std::optional<std::vector<FieldChange>> ReadFromFile(const std::string& path) {
    const auto bytes = ReadCapped(path);
    if (!bytes)
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &parseError);
    QJsonObject object;
    if (doc.isObject())
        object = doc.object();
    else if (doc.isArray() && doc.array().size() == 1 && doc.array().at(0).isObject())
        object = doc.array().at(0).toObject();
    else {
        Error(Tr(Text::FromFileError,
                 {path, parseError.error != QJsonParseError::NoError ? parseError.errorString().toStdString()
                                                                     : Tr(Text::FromFileNotObject)}));
        return std::nullopt;
    }
    std::vector<FieldChange> changes;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue v = it.value();
        const std::string value = v.isString()   ? v.toString().toStdString()
                                  : v.isDouble() ? NumberText(v.toDouble())
                                  : v.isBool()   ? (v.toBool() ? "1" : "0")
                                                 : std::string();
        changes.push_back({it.key().toStdString(), value, true});
    }
    return changes;
}

} // namespace

int RunList(const Options& o) {
    if (!o.arguments.empty()) {
        Error(Tr(Text::ExtraArgument, {o.arguments[0]}));
        return EXIT_USAGE;
    }
    int exitCode = EXIT_OK;
    auto rows = SearchUnits(o, exitCode);
    if (!rows)
        return exitCode;
    const std::size_t count = rows->size();
    // How many answered, per family searched, on standard error: a script's output stays
    // the list alone.
    if (count > 0) {
        std::string perFamily;
        for (Family f : o.families) {
            const auto n = std::ranges::count_if(
                *rows, [&](const UnitFields& r) { return FieldValue(r, "family") == FamilyName(f); });
            perFamily += (perFamily.empty() ? "" : ", ") + ShortProductName(f) + ' ' + std::to_string(n);
        }
        Error(count == 1 ? Tr(Text::ListSummaryOne, {perFamily})
                         : Tr(Text::ListSummary, {std::to_string(count), perFamily}));
    }
    std::vector<std::string_view> columns(o.columns.begin(), o.columns.end());
    if (o.format == Format::Table) {
        // For people: the fields every family shares, and the family as the window names it.
        if (columns.empty() && !o.wide)
            columns.assign(std::begin(LIST_COLUMNS), std::end(LIST_COLUMNS));
        for (UnitFields& row : *rows)
            for (UnitField& f : row)
                if (const auto family = f.name == "family" ? FamilyFromName(f.value) : std::nullopt)
                    f.value = ProductNameOf(*family);
    }
    std::cout << Render(*rows, o.format, false, StdoutIsTerminal(), columns) << std::flush;
    if (o.expect && count < static_cast<std::size_t>(*o.expect)) {
        Error(Tr(Text::FewerThanExpected, {std::to_string(count), std::to_string(*o.expect)}));
        return EXIT_NOT_FOUND;
    }
    return EXIT_OK;
}

int RunAdapters(const Options& o) {
    if (!o.arguments.empty()) {
        Error(Tr(Text::ExtraArgument, {o.arguments[0]}));
        return EXIT_USAGE;
    }
    std::string error;
    const auto adapters = ResolveAdapters("all", error);
    if (!error.empty()) {
        Error(error);
        return EXIT_NETWORK;
    }
    std::vector<UnitFields> rows;
    for (const AdapterTarget& a : adapters)
        rows.push_back({{"address", a.address}, {"interface", a.interface}});
    std::cout << Render(rows, o.format, false) << std::flush;
    return EXIT_OK;
}

std::optional<std::vector<UnitFields>> SearchUnits(const Options& o, int& exitCode) {
    auto discovery = Prepare(o, exitCode);
    if (!discovery)
        return std::nullopt;
    discovery->Search(o.families, o.waitMs, o.retries);
    std::vector<UnitFields> rows;
    for (const FoundUnit& u : discovery->Units(o.families)) {
        WarnAbout(u);
        rows.push_back(RowOf(u));
    }
    if (rows.empty()) {
        Error(Tr(Text::NoneAnswered, {FamiliesText(o.families), AdaptersText(discovery->Adapters())}));
        Error(Tr(Text::NoneAnsweredHint));
    }
    return rows;
}

int RunShow(const Options& o) {
    int exitCode = EXIT_OK;
    auto target = FindTarget(o, 1, exitCode);
    if (!target)
        return exitCode;
    const std::vector<FoundUnit>& answers = target->answers;
    for (const FoundUnit& u : answers)
        WarnAbout(u);
    if (answers.size() == 1 || o.format != Format::Table) {
        std::vector<UnitFields> rows;
        rows.reserve(answers.size());
        for (const FoundUnit& u : answers)
            rows.push_back(RowOf(u));
        std::cout << Render(rows, o.format, true) << std::flush;
        return EXIT_OK;
    }
    // One MAC, several units: each under the family and adapter that tell them apart.
    std::string out;
    for (const FoundUnit& u : answers) {
        out += (out.empty() ? "" : "\n") +
               Tr(Text::AnswerHeading,
                  {ProductNameOf(u.family), std::string(FamilyName(u.family)), AdapterOf(u)}) +
               '\n';
        out += Render({RowOf(u)}, o.format, true);
    }
    std::cout << out << std::flush;
    return EXIT_OK;
}

// What `set` was given: the --from file's fields, then the command line's; the Wi-Fi keys
// given as "-" are read later. nullopt after printing why not.
struct SetRequest {
    std::vector<FieldChange> changes;
    std::vector<std::string> secretFields;
};

std::optional<SetRequest> ReadSetRequest(const Options& o) {
    SetRequest request;
    if (o.fromFile) {
        auto fromFile = ReadFromFile(*o.fromFile);
        if (!fromFile)
            return std::nullopt;
        request.changes = std::move(*fromFile);
    }
    for (std::size_t i = 1; i < o.arguments.size(); ++i) {
        const std::string& a = o.arguments[i];
        const auto eq = a.find('=');
        if (eq == std::string::npos || eq == 0) {
            Error(Tr(Text::ExtraArgument, {a}));
            return std::nullopt;
        }
        FieldChange c{a.substr(0, eq), a.substr(eq + 1), false};
        if (IsSecretField(c.name)) {
            if (c.value != "-") {
                Error(Tr(Text::SecretOnCommandLine, {c.name}));
                return std::nullopt;
            }
            request.secretFields.push_back(c.name);
        }
        request.changes.push_back(std::move(c));
    }
    if (!o.arguments.empty() && request.changes.empty()) {
        Error(Tr(Text::NoChanges));
        return std::nullopt;
    }
    return request;
}

// The datagram a save sends, or the exit status after printing why nothing is sent.
struct SaveDatagram {
    Bytes bytes;
    SendKind kind = SendKind::DeviceSet;
    int refused = EXIT_OK;
};

void PrintWarnings(const EditResult& edit) {
    for (const std::string& w : edit.warnings)
        std::cerr << w << '\n';
}

SaveDatagram RelaySave(const Options& o, const FoundUnit& unit, const EditResult& edit) {
    const PanelValues shown = PanelFromRecord(unit.family, unit.record, Codec());
    std::optional<CheckMessage> refused =
        CheckChanged(unit.family, edit.panel, {shown.ip, shown.netmask, shown.gateway, shown.dhcp});
    if (!refused)
        refused = CheckStaticAddresses(unit.family, unit.record, edit.panel);
    if (refused) {
        ShowCheck(*refused);
        return {{}, SendKind::RelaySet, EXIT_REFUSED};
    }
    if (!GatewayAllowed(o, GatewayQuestion(unit.family, unit.record, edit.panel)))
        return {{}, SendKind::RelaySet, EXIT_REFUSED};
    PrintWarnings(edit);
    return {BuildRelaySave(unit.record, edit.panel, Codec()), SendKind::RelaySet, EXIT_OK};
}

// The window's order: the password prompt, then the Wi-Fi keys, then the checks.
SaveDatagram DeviceSave(const Options& o, const FoundUnit& unit, SetRequest request) {
    const CSecretReader secrets(o.passwordStdin);
    const auto typed = secrets.Read(Text::PromptDevicePassword);
    if (!typed)
        return {{}, SendKind::DeviceSet, EXIT_USAGE};
    if (const auto wrong = CheckDevicePassword(DevicePassword(unit.record, Codec()), *typed)) {
        ShowCheck(*wrong);
        return {{}, SendKind::DeviceSet, EXIT_REFUSED};
    }
    // AP first, then STA, whatever the order given (--password-stdin reads them so).
    for (const std::string_view field : {"ap-password", "sta-password"}) {
        if (std::find(request.secretFields.begin(), request.secretFields.end(), field) ==
            request.secretFields.end())
            continue;
        const auto key =
            secrets.Read(field == "ap-password" ? Text::PromptApPassword : Text::PromptStaPassword);
        if (!key)
            return {{}, SendKind::DeviceSet, EXIT_USAGE};
        for (FieldChange& c : request.changes)
            if (c.name == field && !c.fromFile)
                c.value = *key;
    }
    const EditResult edit = ApplyChanges(unit.family, unit.record, request.changes, Codec());
    PrintWarnings(edit);
    CheckOutcome outcome = BuildDeviceSave(unit.family, unit.record, edit.panel, Codec());
    if (outcome.message) {
        ShowCheck(*outcome.message);
        return {{}, SendKind::DeviceSet, EXIT_REFUSED};
    }
    if (!GatewayAllowed(o, GatewayQuestion(unit.family, unit.record, edit.panel)))
        return {{}, SendKind::DeviceSet, EXIT_REFUSED};
    return {std::move(outcome.datagram), SendKind::DeviceSet, EXIT_OK};
}

// "name Gate-1 -> Gate-2, ap-password" on stderr: what the save changes (keys unnamed).
void PrintChanges(const FoundUnit& unit, const Bytes& datagram,
                  const std::vector<std::string>& secretFields) {
    std::string list;
    const auto add = [&list](const std::string& item) { list += (list.empty() ? "" : ", ") + item; };
    for (const orv::FieldChange& c : ChangedValues(unit.family, unit.record, datagram, Codec())) {
        const FieldSpec* field = FindField(unit.family, c.field);
        if (field && field->shown)
            add(c.field + " " + c.before.value_or("") + " -> " + c.after.value_or(""));
    }
    for (const std::string& name : secretFields)
        add(name);
    if (!list.empty())
        std::cerr << Tr(Text::Changes, {list}) << '\n';
}

int RunSet(const Options& o) {
    std::optional<SetRequest> request = ReadSetRequest(o);
    if (!request)
        return EXIT_USAGE;
    int exitCode = EXIT_OK;
    auto target = FindTarget(o, std::numeric_limits<std::size_t>::max(), exitCode);
    if (!target)
        return exitCode;
    const FoundUnit* addressed = OneUnit(o, target->answers);
    if (!addressed)
        return EXIT_REFUSED;
    const FoundUnit& unit = *addressed;

    // The edits are judged before any password is asked for.
    const EditResult edit = ApplyChanges(unit.family, unit.record, request->changes, Codec());
    if (edit.refusal) {
        Error(Tr(edit.refusal->text, edit.refusal->args));
        return edit.refusal->usage ? EXIT_USAGE : EXIT_REFUSED;
    }
    const std::vector<std::string> secretFields = request->secretFields;
    const SaveDatagram save = Profile(unit.family).hasPassword ? DeviceSave(o, unit, std::move(*request))
                                                               : RelaySave(o, unit, edit);
    if (save.refused != EXIT_OK)
        return save.refused;
    PrintChanges(unit, save.bytes, secretFields);
    if (o.dryRun) {
        std::cout << MaskedHex(unit.family, save.bytes) << '\n' << std::flush;
        std::cerr << Tr(Text::DryRun) << (unit.family == Family::Relay ? "" : " " + Tr(Text::DryRunMasked))
                  << '\n';
        return EXIT_OK;
    }
    return ReportVerdict(unit, SaveAndConfirm(o, *target->discovery, unit, save.kind, save.bytes));
}

int RunPasswd(const Options& o) {
    int exitCode = EXIT_OK;
    auto target = FindTarget(o, 1, exitCode);
    if (!target)
        return exitCode;
    const FoundUnit* addressed = OneUnit(o, target->answers);
    if (!addressed)
        return EXIT_REFUSED;
    const FoundUnit& unit = *addressed;
    if (CheckPasswordFamily(unit.family)) {
        Error(Tr(Text::NoDeviceFamily, {UnitMac(unit)}));
        return EXIT_REFUSED;
    }
    const CSecretReader secrets(o.passwordStdin);
    const auto current = secrets.Read(Text::PromptCurrentPassword);
    if (!current)
        return EXIT_USAGE;
    const auto typed = secrets.Read(Text::PromptNewPassword);
    if (!typed)
        return EXIT_USAGE;
    std::optional<std::string> retyped = typed;
    if (secrets.Interactive()) {
        retyped = secrets.Read(Text::PromptRetype);
        if (!retyped)
            return EXIT_USAGE;
    }
    if (const auto m =
            CheckNewPassword(DevicePassword(unit.record, Codec()), *current, *typed, *retyped, Codec())) {
        ShowCheck(*m);
        return EXIT_REFUSED;
    }
    const Bytes datagram = BuildPasswordChange(unit.family, unit.record, *typed, Codec());
    if (o.dryRun) {
        std::cout << MaskedHex(unit.family, datagram) << '\n' << std::flush;
        std::cerr << Tr(Text::DryRun) << ' ' << Tr(Text::DryRunMasked) << '\n';
        return EXIT_OK;
    }
    return ReportVerdict(unit, SaveAndConfirm(o, *target->discovery, unit, SendKind::Password, datagram));
}

} // namespace orv::cli
