/*
 * Makes a plan of new values for the units that answer a search, and sends such a plan back to
 * them. RunPlan has the values planned over the records found and writes the plan to standard
 * output only when no unit refuses. RunApply reads a plan, searches the families it names, matches
 * rows to units, groups them into batches and judges every row before the first record goes out.
 * The batches then run one after another, and their end states feed the save log, the report and
 * the exit status. Planned units, items, states and results are joined by index alone, so their
 * order must not change on the way.
 */
#include "cli/commission.h"

#include "cli/cli_texts.h"
#include "cli/command_support.h"
#include "cli/discovery.h"
#include "cli/output.h"
#include "cli/plan_file.h"
#include "cli/secrets.h"
#include "core/commission_plan.h"
#include "core/commission_report.h"
#include "core/family_profile.h"
#include "core/field_table.h"
#include "core/formats.h"
#include "core/printable_text.h"
#include "core/save_log.h"
#include "core/unit_fields.h"
#include "core/value_parsers.h"
#include "engine/commission_job.h"
#include "platform/adapter_query.h"
#include "platform/save_log_file.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <csignal>
#include <iostream>
#include <map>

namespace orv::cli {

namespace {

// The plan's switches: a step, an order, DHCP, a mode. What is allowed when the value is
// not one of them; nullopt when taken.
std::optional<const char*> TakeChoice(PlanTemplate& t, const std::string& name, const std::string& value) {
    if (name == "step") {
        std::uint32_t step = 0;
        // from_chars takes no leading space or sign here, and an empty text is an error. The end
        // pointer must reach the end of the value: "10x" parses as 10 but stops one character
        // early and is refused. The upper bound 0xFFFFFF is the 16777215 of the message.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), step);
        if (ec != std::errc() || end != value.data() + value.size() || step == 0 || step > 0xFFFFFF)
            return "1 to 16777215";
        t.step = step;
    } else if (name == "order") {
        if (value != "list" && value != "mac")
            return "list or mac";
        t.order = value == "mac" ? PlanOrder::ByMac : PlanOrder::List;
    } else if (name == "dhcp") {
        const auto flag = value.empty() ? std::nullopt : ParseFlag(value);
        if (!flag)
            return "1 or 0";
        t.dhcp = *flag;
    } else {
        // Any name that is not one of the three above lands here, so a new switch needs its own
        // branch as well as a place in TakePlanValue's test.
        const auto mode = value.empty() ? std::nullopt : ParseMode(value);
        if (!mode)
            return "client, standalone or server";
        t.mode = *mode;
    }
    return std::nullopt;
}

// One value of the plan; what is allowed when it is not one, nullopt when taken. What a
// text or port means for the family is judged by the plan's checks.
std::optional<const char*> TakePlanValue(PlanTemplate& t, const std::string& name, const std::string& value) {
    // The conditional below picks the field itself, so one assignment serves all three addresses.
    // A name added to this test but not to that chain would overwrite the gateway.
    if (name == "first-ip" || name == "netmask" || name == "gateway") {
        const auto address = ParseIpv4(value);
        if (!address)
            return "an address such as 10.0.0.101";
        (name == "first-ip" ? t.firstIp : name == "netmask" ? t.netmask : t.gateway) = *address;
        return std::nullopt;
    }
    // Names that pass this test unmatched are stored as plain text, and the last arm of the chain
    // catches the rest: anything but relay, port and relay2 becomes the name pattern.
    if (name == "step" || name == "order" || name == "dhcp" || name == "mode")
        return TakeChoice(t, name, value);
    (name == "relay"    ? t.relay1
     : name == "port"   ? t.port
     : name == "relay2" ? t.relay2
                        : t.namePattern) = value;
    return std::nullopt;
}

// The plan's values as the options give them; nullopt after printing why not (a usage error).
std::optional<PlanTemplate> TemplateOf(const Options& o) {
    PlanTemplate t;
    bool any = false;
    for (const auto& [name, value] : o.planValues) {
        if (const auto allowed = TakePlanValue(t, name, value)) {
            Error(Tr(Text::BadOptionValue, {value, "--" + name, *allowed}));
            return std::nullopt;
        }
        // A step or an order gives no value of its own. With step alone the plan ends in
        // PlanNothingGiven; step together with dhcp passes.
        any |= name != "step" && name != "order";
    }
    if (!any) {
        Error(Tr(Text::PlanNothingGiven));
        return std::nullopt;
    }
    return t;
}

// The netmask of the first adapter whose address text is exactly this one. A failed query and an
// unknown address both give 0, so callers cannot tell them apart.
std::uint32_t AdapterNetmask(const std::string& address) {
    if (const auto adapters = QueryAdapters())
        for (const AdapterInfo& a : *adapters)
            if (a.address == address)
                return a.netmask;
    return 0;
}

std::string ProblemText(const PlanProblem& p) {
    // The window asks its gateway question; here it is a warning that --force answers, as for `set`.
    if (p.kind == PlanProblem::Kind::GatewayOutside)
        return Tr(Text::GatewayOutside, CheckArguments(p.message));
    return Message(p.message.id, CheckArguments(p.message));
}

// Every problem of the unit on standard error; whether one refuses, and whether one warns.
struct ProblemCount {
    bool refuses = false;
    bool warns = false;
};
// Both flags can come out true for one unit. Callers add at most one per flag, so their totals
// count units and not problems.
ProblemCount PrintProblems(const PlannedUnit& unit) {
    ProblemCount count;
    for (const PlanProblem& p : unit.problems) {
        Error(Tr(p.refuses ? Text::ProblemLine : Text::WarningLine, {unit.mac, ProblemText(p)}));
        (p.refuses ? count.refuses : count.warns) = true;
    }
    return count;
}

// An adapter text that does not parse as an IPv4 address goes into the context as 0 instead of
// failing.
PlanContext ContextFor(const std::string& adapter, std::vector<std::uint32_t> others) {
    return PlanContext{ParseIpv4(adapter).value_or(0), AdapterNetmask(adapter), std::move(others), Codec()};
}

// Reads the four address bytes most significant first: 192, 168, 1, 20 become 0xC0A80114. The
// record must reach at least four bytes past the family's ipOffset, because subspan does not
// check.
std::uint32_t UnitIp(const FoundUnit& u) {
    const std::span<const std::uint8_t> ip = std::span(u.record).subspan(Info(u.family).ipOffset, 4);
    return (std::uint32_t{ip[0]} << 24) | (std::uint32_t{ip[1]} << 16) | (std::uint32_t{ip[2]} << 8) | ip[3];
}

} // namespace

// The options are all checked before the search, so a usage error shows at once and not after the
// wait for answers.
int RunPlan(const Options& o) {
    if (!o.arguments.empty()) {
        Error(Tr(Text::ExtraArgument, {o.arguments[0]}));
        return EXIT_USAGE;
    }
    if (o.families.size() != 1) {
        Error(Tr(Text::PlanNeedsFamily, {o.command}));
        return EXIT_USAGE;
    }
    // Table is an error only when it was asked for. Left as the format without being given, it
    // passes here and the writer at the end turns everything but Json into CSV.
    if (o.formatGiven && o.format == Format::Table) {
        Error(Tr(Text::BadOptionValue, {"table", "--format", "csv or json"}));
        return EXIT_USAGE;
    }
    const auto plan = TemplateOf(o);
    if (!plan)
        return EXIT_USAGE;
    const Family family = o.families[0];
    int exitCode = EXIT_OK;
    auto discovery = Prepare(o, exitCode);
    if (!discovery)
        return exitCode;
    discovery->Search(o.families, o.waitMs, o.retries);
    const std::vector<FoundUnit> units = discovery->Units(o.families);
    if (units.empty()) {
        Error(Tr(Text::NoneAnswered, {FamiliesText(o.families), AdaptersText(discovery->Adapters())}));
        Error(Tr(Text::NoneAnsweredHint));
        return EXIT_NOT_FOUND;
    }
    // Same order as units: the listIndex of a planned unit is used below to find its entry there.
    std::vector<Bytes> records;
    records.reserve(units.size());
    for (const FoundUnit& u : units)
        records.push_back(u.record);
    // Every listed unit is planned: no other unit's address to avoid.
    const std::vector<PlannedUnit> planned =
        MakePlan(family, records, *plan, ContextFor(units[0].adapter, {}));
    // The loop runs over every unit before the refusal, so one run shows all the problems.
    // Warnings are printed too but do not hold the plan back.
    std::size_t refused = 0;
    for (const PlannedUnit& u : planned)
        refused += PrintProblems(u).refuses ? 1 : 0;
    if (refused) {
        Error(Tr(Text::PlanRefused, {std::to_string(refused), std::to_string(planned.size())}));
        return EXIT_REFUSED;
    }
    // Unit texts reach a terminal only made harmless; a file or a pipe gets them exact.
    const bool terminal = StdoutIsTerminal();
    const auto cell = [terminal](const std::string& s) { return terminal ? PrintableText(s) : s; };
    std::vector<PlanRow> rows;
    for (const PlannedUnit& u : planned) {
        // listIndex leads back to the unit that answered, so each row keeps its own adapter
        // whatever order the plan put the units in.
        PlanRow row{u.mac, family, units[u.listIndex].adapter, {}, u.n};
        // Fields are written by name; ValuesOf turns the names back into field ids when the plan
        // is applied.
        for (const auto& [field, value] : PlannedValues(family, *plan, u))
            row.values.emplace_back(std::string(FieldName(field)), cell(value));
        rows.push_back(std::move(row));
    }
    std::cout << WritePlanFile(rows, o.format == Format::Json ? PlanFormat::Json : PlanFormat::Csv)
              << std::flush;
    return EXIT_OK;
}

namespace {

// One row of the plan matched to the unit that answered for it.
struct Match {
    // Points into the rows of the plan file, which must outlive the match and not be resized
    // meanwhile. The unit beside it is a copy.
    const PlanRow* row;
    FoundUnit unit;
};

// The unit each row names, in the plan's order. Rows not found or ambiguous are printed;
// `notFound` and `refused` count them.
std::vector<Match> MatchRows(const Options& o, const std::vector<PlanRow>& rows, const CDiscovery& discovery,
                             std::size_t& notFound, std::size_t& refused) {
    std::vector<Match> matches;
    for (const PlanRow& row : rows) {
        // The MAC and the family are used without a check, so rows must come with both valid.
        // ReadPlan sees to the family: it fills in a missing one or turns the plan down.
        const auto mac = ParseMac(row.mac);
        const std::array<Family, 1> family = {*row.family};
        std::vector<FoundUnit> answers = discovery.FindAll(*mac, family);
        // A row's adapter may be given as address or as interface name; an answer is dropped only
        // when neither fits. A row without an adapter keeps the answers from all of them.
        std::erase_if(answers, [&](const FoundUnit& u) {
            return !row.adapter.empty() && u.adapter != row.adapter && u.interface != row.adapter;
        });
        const std::string macText = MacText(*mac, false); // as the other problem lines name units
        if (answers.empty()) {
            // A row skipped on request goes into neither counter, so it does not affect the exit
            // status.
            if (o.skipMissing) {
                Error(Tr(Text::ApplySkipped, {macText}));
            } else {
                Error(Tr(Text::ProblemLine,
                         {macText, Tr(Text::ApplyMacNotFound, {macText, std::string(FamilyName(*row.family)),
                                                               AdaptersText(discovery.Adapters())})}));
                ++notFound;
            }
            continue;
        }
        // A conflicted answer stands for two units. One such answer gives 2 and is refused just
        // like two plain answers, since it would be unclear which unit gets the record.
        std::size_t count = 0;
        for (const FoundUnit& u : answers)
            count += u.conflicted ? 2 : 1;
        if (count > 1) {
            Error(Tr(Text::ProblemLine, {macText, Tr(Text::ApplySeveral, {macText, std::to_string(count)})}));
            ++refused;
            continue;
        }
        matches.push_back({&row, answers.front()});
    }
    return matches;
}

// The units of one family and one adapter: one batch.
struct Batch {
    Family family = Family::Ub3;
    // The number that discovery.Engine takes; together with the family it is the key of the batch.
    std::size_t engine = 0;
    std::string adapter;
    // PlanBatches fills planned, and PrepareItems later adds exactly one item for each planned
    // unit in the same order. The dry run and SendAll index both with one counter.
    std::vector<PlannedUnit> planned;
    std::vector<CommissionItem> items;
};

// Starts from the record the unit answered with and lays the row's values beside it. A name that
// is no known field is passed over without a message.
UnitValues ValuesOf(const Match& m) {
    UnitValues v{m.unit.record, {}};
    for (const auto& [name, value] : m.row->values)
        if (const auto id = FieldIdOf(name))
            v.values.emplace_back(*id, value);
    return v;
}

// The addresses of the family's units on the adapter that the plan leaves alone: they keep them.
std::vector<std::uint32_t> OthersOf(const std::vector<Match>& matches, const CDiscovery& discovery,
                                    Family family, std::size_t engine) {
    std::vector<std::uint32_t> others;
    const std::array<Family, 1> families = {family};
    for (const FoundUnit& u : discovery.Units(families)) {
        // Family, engine and index must all agree for a unit to count as planned. The address such
        // a unit has now is left out, so it does not count as taken by a bystander.
        const bool planned = std::ranges::any_of(matches, [&](const Match& m) {
            return m.unit.family == u.family && m.unit.engine == u.engine && m.unit.index == u.index;
        });
        if (!planned && u.engine == engine)
            others.push_back(UnitIp(u));
    }
    return others;
}

// Plans every matched row, batched by family and adapter; the problems printed.
std::vector<Batch> PlanBatches(const std::vector<Match>& matches, const CDiscovery& discovery,
                               std::size_t& refused, std::size_t& warned) {
    std::vector<Batch> batches;
    // The map finds a group by its key but sorts by it, so order remembers the first appearance.
    // Rows of groups A, B, A give batch A with rows 1 and 3, then batch B with row 2. The pointers
    // refer to matches, which must stay unchanged here.
    std::map<std::pair<Family, std::size_t>, std::vector<const Match*>> groups;
    std::vector<std::pair<Family, std::size_t>> order;
    for (const Match& m : matches) {
        const auto key = std::make_pair(m.unit.family, m.unit.engine);
        if (!groups.contains(key))
            order.push_back(key);
        groups[key].push_back(&m);
    }
    for (const auto& key : order) {
        const std::vector<const Match*>& group = groups[key];
        Batch batch{key.first, key.second, group.front()->unit.adapter, {}, {}};
        std::vector<UnitValues> values;
        values.reserve(group.size());
        for (const Match* m : group)
            values.push_back(ValuesOf(*m));
        batch.planned =
            MakeUnitPlan(key.first, values,
                         ContextFor(batch.adapter, OthersOf(matches, discovery, key.first, key.second)));
        // A refusal does not end the loop: the remaining units and batches are still planned so
        // that their problems get printed as well.
        for (const PlannedUnit& u : batch.planned) {
            const ProblemCount count = PrintProblems(u);
            refused += count.refuses ? 1 : 0;
            warned += count.warns ? 1 : 0;
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

// The items of each batch: unchanged units and those the password does not open get
// nothing; a unit a save refuses now is printed and counted.
bool PrepareItems(const Options& o, std::vector<Batch>& batches, std::size_t& refused) {
    // The password is asked for only if a changed unit belongs to a family that has one. A plan
    // that changes nothing runs without a prompt.
    const bool needsPassword = std::ranges::any_of(batches, [](const Batch& b) {
        return Profile(b.family).hasPassword &&
               std::ranges::any_of(b.planned, [](const PlannedUnit& u) { return !u.unchanged; });
    });
    std::string password;
    if (needsPassword) {
        const CSecretReader secrets(o.passwordStdin);
        const auto typed = secrets.Read(Text::PromptDevicePassword);
        if (!typed)
            return false;
        password = *typed;
    }
    for (Batch& b : batches) {
        for (const PlannedUnit& u : b.planned) {
            CommissionItem item{u.record, {}, CommissionState::Unchanged};
            if (!u.unchanged) {
                CheckOutcome save = PlannedSave(b.family, u, password, Codec());
                // A wrong password only marks this unit: it gets nothing, the others are still
                // sent, and the summary counts it as not confirmed. Any other message counts as
                // refused and makes Judge stop the whole plan.
                if (save.message && save.message->id == MSG_DEVICE_PASSWORD_WRONG) {
                    item.state = CommissionState::WrongPassword;
                } else if (save.message) {
                    Error(Tr(Text::ProblemLine,
                             {u.mac, Message(save.message->id, CheckArguments(*save.message))}));
                    ++refused;
                } else {
                    item.sent = std::move(save.datagram);
                    item.state = CommissionState::Waiting;
                }
            }
            // Added for unchanged and refused units too, since skipping one would shift the items
            // against the planned units.
            b.items.push_back(std::move(item));
        }
    }
    return true;
}

// A report of the batches with no units yet: the time now, the first batch's family and adapter.
CommissionReport ReportHead(const std::vector<Batch>& batches) {
    CommissionReport report;
    report.time = SaveLogTime();
    // There are no batches when skipMissing passed over every row; the report then keeps its
    // default family and adapter.
    if (!batches.empty()) {
        report.family = batches.front().family;
        report.adapter = batches.front().adapter;
    }
    return report;
}

// The report a dry run gives scripts: each unit as it stands before anything is sent, those
// that would be sent "waiting".
CommissionReport DryRunReport(const std::vector<Batch>& batches) {
    CommissionReport report = ReportHead(batches);
    for (const Batch& b : batches)
        for (std::size_t i = 0; i < b.planned.size(); ++i)
            report.units.push_back({b.planned[i].mac, b.planned[i].changes, b.items[i].state, {}});
    return report;
}

void PrintDryRun(const Options& o, const std::vector<Batch>& batches) {
    // For scripts, standard output carries the report alone; the notes about passwords and the dry
    // run go to standard error.
    if (o.format != Format::Table) {
        const CommissionReport report = DryRunReport(batches);
        for (const CommissionUnit& u : report.units)
            if (u.state == CommissionState::WrongPassword)
                Error(Tr(Text::ApplyWrongPassword, {u.mac}));
        const std::string out = o.format == Format::Csv ? CommissionCsv(report) : CommissionJson(report);
        std::cout << (StdoutIsTerminal() ? PrintableText(out) : out) << std::flush;
        Error(Tr(Text::DryRun));
        return;
    }
    for (const Batch& b : batches)
        for (std::size_t i = 0; i < b.planned.size(); ++i) {
            const PlannedUnit& u = b.planned[i];
            const CommissionItem& item = b.items[i];
            // Judge has already stopped plans with refused saves, so the last branch sees only
            // waiting items, whose datagram is filled in.
            if (item.state == CommissionState::Unchanged)
                std::cout << Tr(Text::ApplyUnchanged, {u.mac}) << '\n';
            else if (item.state == CommissionState::WrongPassword)
                Error(Tr(Text::ApplyWrongPassword, {u.mac}));
            else
                std::cout << Tr(Text::ApplyUnitChanges, {u.mac, ChangesText(u.changes, "changed")}) << '\n'
                          << MaskedHex(b.family, item.sent) << '\n';
        }
    std::cout << std::flush;
    Error(Tr(Text::DryRun) + " " + Tr(Text::DryRunMasked));
}

// Runs one batch to its end: the final state of each unit and its verdict.
struct BatchOutcome {
    std::vector<CommissionState> states;
    std::vector<SaveJobResult> results;
};
// Ctrl+C while a plan is sent: no unit gets its record after it, those sent are still
// confirmed and every unit gets its save-log line. A second Ctrl+C ends the program.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnInterrupt(int /*signal*/) {
    g_interrupted = 1;
}

// Holds the SIGINT handler for as long as the object lives and then puts back the action found
// before, also when the first Ctrl+C has already reset the handler to the default.
class CInterruptWatch {
public:
    CInterruptWatch() {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        action.sa_flags = SA_RESETHAND; // the second one takes the default way
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_old);
    }
    ~CInterruptWatch() { ::sigaction(SIGINT, &m_old, nullptr); }
    // A copy would put the old action back while the first object still counts on its handler.
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;

private:
    struct sigaction m_old {};
};

// Makes the asynchronous job look like a plain call: it starts the job, runs a local event loop
// until the job reports finished, and copies the states and results out before the job is
// destroyed.
BatchOutcome RunBatch(const Options& o, CDiscovery& discovery, const Batch& b) {
    CommissionPlan plan;
    plan.family = b.family;
    plan.kind = Profile(b.family).isDevice ? SendKind::DeviceSet : SendKind::RelaySet;
    // Copied, because the plan is moved into the job while the caller goes on using the batch.
    plan.items = b.items;
    plan.confirmWaitMs = o.confirmWaitMs;
    plan.answerWaitMs = o.waitMs;
    plan.callerLooks = false;
    CCommissionJob job(discovery.Engine(b.engine), std::move(plan));
    QEventLoop loop;
    // Connected before Start, so that a job that finishes early cannot be missed once the loop
    // runs.
    QObject::connect(&job, &CCommissionJob::finished, &loop, &QEventLoop::quit);
    // The flag is looked at between events: a signal handler may do no more than set it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &job, [&job] {
        // Cancelled keeps the message to one per job, although the timer goes on firing while the
        // sent units are being confirmed.
        if (g_interrupted && !job.Cancelled()) {
            Error(Tr(Text::ApplyInterrupted, {std::to_string(job.SentCount())}));
            job.Cancel();
        }
    });
    watch.start(50);
    // The flag is never cleared, so Ctrl+C during one batch also cancels every later one before it
    // starts. Those batches still run through here, because their units need a state and a result.
    if (g_interrupted)
        job.Cancel();
    job.Start();
    // A job can be done by the time Start returns. Its quit then came before exec and had no
    // effect, so entering the loop would wait forever.
    if (!job.Done())
        loop.exec();
    BatchOutcome out;
    for (std::size_t i = 0; i < job.Count(); ++i) {
        out.states.push_back(job.State(i));
        out.results.push_back(job.Result(i));
    }
    return out;
}

Text StateText(CommissionState state) {
    // Indexed by the value of the state, so the entries must follow the order of CommissionState.
    // A state added to the enum and its count but not here would compile and silently show the
    // text with value 0.
    static constexpr std::array<Text, COMMISSION_STATE_COUNT> TEXTS = {
        Text::StateWaiting,       Text::StateSent,      Text::StateConfirmed, Text::StateNotConfirmed,
        Text::StateWrongPassword, Text::StateUnchanged, Text::StateNotSent};
    return TEXTS[static_cast<std::size_t>(state)];
}

std::string ResultTable(const CommissionReport& report) {
    std::vector<std::vector<std::string>> rows = {
        {Tr(Text::ColumnMac), Tr(Text::ColumnState), Tr(Text::ColumnChanges)}};
    for (const CommissionUnit& u : report.units) {
        std::string state = Tr(StateText(u.state));
        if (!u.differing.empty())
            state += " (" + Joined(u.differing, ", ") + ")";
        rows.push_back({u.mac, state, PrintableText(ChangesText(u.changes, "changed"))});
    }
    return AlignedColumns(rows);
}

// Every unit's save-log line; the first failure is told once.
void WriteSaveLog(const CommissionReport& report, const std::vector<Family>& families,
                  const std::vector<SaveLogResult>& results) {
    // families and results must have one entry per unit of the report, in its order. A failed
    // write does not end the loop; the lines of the other units are still tried.
    bool told = false;
    for (std::size_t i = 0; i < report.units.size(); ++i) {
        const CommissionUnit& u = report.units[i];
        SaveLogEntry entry;
        entry.time = SaveLogTime();
        entry.family = families[i];
        // The log names units as the window's saves do: upper-case hex.
        entry.mac = u.mac;
        // The parameter is an unsigned char because toupper is undefined for negative values,
        // which a plain char can hold.
        std::ranges::transform(entry.mac, entry.mac.begin(), [](unsigned char c) { return std::toupper(c); });
        entry.result = results[i];
        entry.differing = u.differing;
        entry.changes = u.changes;
        const SaveLogWrite written = AppendSaveLogLine(SaveLogLine(entry));
        if (!written.written && !told) {
            Error(Tr(Text::SaveLogNotWritten, {written.error.toStdString()}));
            told = true;
        }
    }
}

} // namespace

namespace {

// The plan the arguments name, every row with its family; nullopt after printing why not.
std::optional<PlanFile> ReadPlan(const Options& o) {
    if (o.arguments.empty() || o.arguments.size() > 1) {
        Error(o.arguments.empty() ? Tr(Text::ApplyNeedsPlan) : Tr(Text::ExtraArgument, {o.arguments[1]}));
        return std::nullopt;
    }
    const std::string& path = o.arguments[0];
    // Standard input can be read for the plan or for the password, not for both.
    if (path == "-" && o.passwordStdin) {
        Error(Tr(Text::ApplyStdinTwice));
        return std::nullopt;
    }
    const auto bytes = ReadCapped(path == "-" ? "/dev/stdin" : path, Text::PlanFileError);
    if (!bytes)
        return std::nullopt;
    // A view into bytes, which has to stay alive while the text is parsed.
    const std::string_view text(bytes->constData(), static_cast<std::size_t>(bytes->size()));
    PlanFile file = ParsePlanFile(text, PlanFormatOf(path, text));
    if (file.error) {
        Error(Tr(Text::PlanFileError, {path, Tr(file.error->text, file.error->args)}));
        return std::nullopt;
    }
    for (PlanRow& row : file.rows) {
        // A row's own family wins. The option fills a gap only when it names exactly one family,
        // as with two there would be no telling which. After this loop every row has a family, and
        // RunApply and MatchRows rely on that.
        if (!row.family && o.families.size() == 1)
            row.family = o.families[0];
        if (!row.family) {
            Error(Tr(Text::PlanFileError, {path, Tr(Text::ApplyNoFamily, {std::to_string(row.line)})}));
            return std::nullopt;
        }
    }
    return file;
}

// Every row judged before anything is sent: the batches to send, or the exit status after
// printing every problem.
struct Judged {
    std::vector<Batch> batches;
    // An exit status, not a count: EXIT_OK means the batches may be sent, and with any other value
    // they are empty.
    int refused = EXIT_OK;
};
Judged Judge(const Options& o, const PlanFile& file, CDiscovery& discovery) {
    std::size_t notFound = 0;
    std::size_t refused = 0;
    std::size_t warned = 0;
    // Matching and planning both finish before either is judged, so problems of both kinds appear
    // in one run.
    const std::vector<Match> matches = MatchRows(o, file.rows, discovery, notFound, refused);
    Judged out{PlanBatches(matches, discovery, refused, warned), EXIT_OK};
    const std::string rowCount = std::to_string(file.rows.size());
    // Missing units alone get their own status and the hint about skipping. Mixed with refusals
    // they are added up: 2 not found and 1 refused in a plan of 10 rows are told as 3 of 10.
    if (notFound && !refused) {
        Error(Tr(Text::ApplySkipMissing));
        return {{}, EXIT_NOT_FOUND};
    }
    if (refused || notFound) {
        Error(Tr(Text::ApplyRefused, {std::to_string(refused + notFound), rowCount}));
        return {{}, EXIT_REFUSED};
    }
    if (warned && !o.force) {
        Error(Tr(Text::ForceToSend));
        return {{}, EXIT_REFUSED};
    }
    // Comes after the checks above so that nobody types a password for a plan that is turned down
    // anyway.
    if (!PrepareItems(o, out.batches, refused))
        return {{}, EXIT_USAGE};
    // The counter was 0 on the way in, so it now holds only the saves PrepareItems refused.
    if (refused) {
        Error(Tr(Text::ApplyRefused, {std::to_string(refused), rowCount}));
        return {{}, EXIT_REFUSED};
    }
    return out;
}

// Sends every batch and awaits the verdicts; the report and each unit's save-log result.
struct Sent {
    CommissionReport report;
    std::vector<Family> families;
    std::vector<SaveLogResult> logResults;
};
Sent SendAll(const Options& o, CDiscovery& discovery, const std::vector<Batch>& batches) {
    Sent out{ReportHead(batches), {}, {}};
    for (const Batch& b : batches) {
        const auto toSend = std::ranges::count(b.items, CommissionState::Waiting, &CommissionItem::state);
        for (std::size_t i = 0; i < b.items.size(); ++i)
            if (b.items[i].state == CommissionState::WrongPassword)
                Error(Tr(Text::ApplyWrongPassword, {b.planned[i].mac}));
        // The wait is rounded up to whole seconds: 1500 ms shows as 2 and 3000 ms as 3. A batch
        // with nothing to send skips the message but is still run, which gives its units their
        // states.
        if (toSend)
            std::cerr << Tr(Text::ApplySending,
                            {std::to_string(toSend), std::to_string((o.confirmWaitMs + 999) / 1000)})
                      << '\n';
        const BatchOutcome outcome = RunBatch(o, discovery, b);
        for (std::size_t i = 0; i < b.planned.size(); ++i) {
            const SaveJobResult& result = outcome.results[i];
            CommissionUnit unit{b.planned[i].mac, b.planned[i].changes, outcome.states[i], {}};
            // In any other state the list of differing fields stays empty, so the table and the
            // log name fields only for units that were not confirmed.
            if (outcome.states[i] == CommissionState::NotConfirmed)
                unit.differing = result.confirmation.differing;
            // The three lists grow together, one entry per unit, because WriteSaveLog reads them
            // by the same index.
            out.report.units.push_back(std::move(unit));
            out.families.push_back(b.family);
            out.logResults.push_back(CommissionLogResult(outcome.states[i], result));
        }
    }
    return out;
}

} // namespace

int RunApply(const Options& o) {
    std::optional<PlanFile> file = ReadPlan(o);
    if (!file)
        return EXIT_USAGE;
    // A copy whose families are those of the plan, each once, so the search covers what the rows
    // need and not what the options named. The original still goes to Judge and to the sending.
    Options search = o;
    search.families.clear();
    for (const PlanRow& row : file->rows)
        if (std::ranges::find(search.families, *row.family) == search.families.end())
            search.families.push_back(*row.family);
    int exitCode = EXIT_OK;
    auto discovery = Prepare(search, exitCode);
    if (!discovery)
        return exitCode;
    discovery->Search(search.families, o.waitMs, o.retries);

    Judged judged = Judge(o, *file, *discovery);
    if (judged.refused != EXIT_OK)
        return judged.refused;
    // Placed after Judge, so a dry run meets the same checks, refusals and password prompt as a
    // real one.
    if (o.dryRun) {
        PrintDryRun(o, judged.batches);
        return EXIT_OK;
    }
    // Set up only now, so Ctrl+C during the search or the prompt is not caught by this handler. It
    // lasts until the function returns and thus covers the save log too.
    const CInterruptWatch interrupts;
    const Sent sent = SendAll(o, *discovery, judged.batches);
    const CommissionReport& report = sent.report;
    // Written before the report is printed: a closed pipe on standard output can end the program,
    // and the log lines should exist by then.
    WriteSaveLog(report, sent.families, sent.logResults);

    const auto confirmed =
        std::ranges::count(report.units, CommissionState::Confirmed, &CommissionUnit::state);
    const auto unchanged =
        std::ranges::count(report.units, CommissionState::Unchanged, &CommissionUnit::state);
    const std::string out = o.format == Format::Csv    ? CommissionCsv(report)
                            : o.format == Format::Json ? CommissionJson(report)
                                                       : ResultTable(report);
    std::cout << (o.format != Format::Table && StdoutIsTerminal() ? PrintableText(out) : out) << std::flush;
    // Everything neither confirmed nor unchanged, which takes in wrong passwords and units not
    // sent after Ctrl+C. With 10 units, 6 confirmed and 3 unchanged, 1 is left and the exit status
    // is EXIT_NOT_CONFIRMED.
    const auto notConfirmed = static_cast<std::ptrdiff_t>(report.units.size()) - confirmed - unchanged;
    std::cerr << Tr(Text::ApplySummary,
                    {std::to_string(confirmed), std::to_string(unchanged), std::to_string(notConfirmed)})
              << '\n';
    return notConfirmed ? EXIT_NOT_CONFIRMED : EXIT_OK;
}

} // namespace orv::cli
