#include "core/commission_plan.h"

#include "core/edit_rules.h"
#include "core/family_profile.h"
#include "core/formats.h"
#include "core/static_address.h"
#include "core/unit_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <numeric>

namespace orv {

namespace {

std::string AddressText(std::uint32_t value) {
    std::array<std::uint8_t, 4> b{};
    StoreIpv4Value(value, b);
    return Ipv4Text(b);
}

PlanProblem Refusal(PlanProblem::Kind kind, CheckMessage message) {
    const FieldId field = message.field;
    return {kind, field, true, std::move(message)};
}

// ---- the name pattern ----------------------------------------------------------------------

// The widest {n:0W} a name can use: the longest name any family holds.
constexpr std::size_t MAX_PAD = ub::TEXT_LIMIT;

// "{n:0W}" -> W, or nullopt.
std::optional<std::size_t> PadWidth(std::string_view inner) {
    constexpr std::string_view PREFIX = "n:0";
    if (!inner.starts_with(PREFIX) || inner.size() == PREFIX.size())
        return std::nullopt;
    const std::string_view digits = inner.substr(PREFIX.size());
    std::size_t width = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), width);
    if (ec != std::errc{} || end != digits.data() + digits.size() || width == 0 || width > MAX_PAD)
        return std::nullopt;
    return width;
}

std::optional<std::string> Placeholder(std::string_view inner, std::size_t n, std::string_view macText,
                                       std::string_view ipText) {
    if (inner == "mac")
        return std::string(macText);
    if (inner == "ip")
        return std::string(ipText);
    std::string number = std::to_string(n);
    if (inner == "n")
        return number;
    if (const auto width = PadWidth(inner)) {
        if (number.size() < *width)
            number.insert(0, *width - number.size(), '0');
        return number;
    }
    return std::nullopt;
}

NameExpansion PatternError(MessageId id, std::string_view placeholder) {
    return {{}, CheckMessage{id, FieldId::Name, {}, {std::string(placeholder)}}};
}

// ---- the template typed into one unit's panel ----------------------------------------------

MessageId BlockMessage(EditBlock block) {
    switch (block) {
    case EditBlock::OffWhileDhcp:
        return MSG_PLAN_FIELD_OFF_WHILE_DHCP;
    case EditBlock::OffInServerMode:
        return MSG_PLAN_FIELD_OFF_IN_SERVER;
    default:
        // A plan sets no Wi-Fi field; what else blocks means the family cannot set it.
        return MSG_PLAN_FIELD_NOT_IN_FAMILY;
    }
}

// Whether the edit rules let the plan set the field now; a refusal when not, so that
// nothing is set behind their back. Asked first, before the value itself is judged.
bool Allowed(Family family, PlannedUnit& unit, FieldId field) {
    const EditBlock block = EditRule(family, unit.record, unit.panel, field);
    if (block == EditBlock::None)
        return true;
    unit.problems.push_back(
        Refusal(PlanProblem::Kind::FieldRefused, CheckMessage{BlockMessage(block), field, {}, {}}));
    return false;
}

// Types one value into the panel as its control takes it.
void Type(Family family, PlannedUnit& unit, FieldId field, const std::string& value) {
    if (!Allowed(family, unit, field))
        return;
    if (!SetPanelField(family, unit.record, unit.panel, field, value))
        unit.problems.push_back(Refusal(PlanProblem::Kind::FieldRefused,
                                        CheckMessage{MSG_PLAN_VALUE_REFUSED, field, {}, {value}}));
}

// A text the save would cut to its field's limit is refused here instead.
void TypeText(Family family, PlannedUnit& unit, FieldId field, const std::string& value,
              const CTextCodec& codec) {
    if (!Allowed(family, unit, field))
        return;
    if (auto m = CheckTextFits(family, field, value, codec)) {
        unit.problems.push_back(Refusal(PlanProblem::Kind::TextTooLong, std::move(*m)));
        return;
    }
    Type(family, unit, field, value);
}

// The unit's address in the plan: first + (n - 1) * step, or a refusal past the end.
void TypeAddress(Family family, PlannedUnit& unit, const PlanTemplate& plan) {
    const std::uint64_t ip = std::uint64_t{*plan.firstIp} + std::uint64_t{plan.step} * (unit.n - 1);
    if (ip > std::numeric_limits<std::uint32_t>::max()) {
        unit.problems.push_back(
            Refusal(PlanProblem::Kind::AddressBeyondEnd,
                    CheckMessage{MSG_PLAN_ADDRESS_BEYOND_END,
                                 FieldId::Ip,
                                 {},
                                 {AddressText(*plan.firstIp), std::to_string(plan.step)}}));
        return;
    }
    Type(family, unit, FieldId::Ip, AddressText(static_cast<std::uint32_t>(ip)));
}

void TypeName(Family family, PlannedUnit& unit, const std::string& pattern, const CTextCodec& codec) {
    if (!Allowed(family, unit, FieldId::Name))
        return;
    // With DHCP on the planned address is the server's: {ip} shows what the unit reports.
    const std::uint32_t ip = unit.panel.dhcp ? PanelFromRecord(family, unit.record, codec).ip : unit.panel.ip;
    NameExpansion name = ExpandNamePattern(pattern, unit.n, unit.mac, AddressText(ip));
    if (name.error) {
        unit.problems.push_back(Refusal(PlanProblem::Kind::NamePattern, std::move(*name.error)));
        return;
    }
    TypeText(family, unit, FieldId::Name, name.name, codec);
}

// The switches first (DHCP clears or restores the addresses it gates, the mode gates the
// relay address and port), then what they gate, the name last since {ip} is the planned one.
void ApplyTemplate(Family family, PlannedUnit& unit, const PlanTemplate& plan, const CTextCodec& codec) {
    if (plan.dhcp)
        Type(family, unit, FieldId::Dhcp, *plan.dhcp ? "1" : "0");
    if (plan.mode)
        Type(family, unit, FieldId::Mode, ModeText(*plan.mode));
    if (plan.firstIp)
        TypeAddress(family, unit, plan);
    if (plan.netmask)
        Type(family, unit, FieldId::Netmask, AddressText(*plan.netmask));
    if (plan.gateway)
        Type(family, unit, FieldId::Gateway, AddressText(*plan.gateway));
    if (plan.relay1)
        TypeText(family, unit, FieldId::Relay1, *plan.relay1, codec);
    if (plan.relay2)
        TypeText(family, unit, FieldId::Relay2, *plan.relay2, codec);
    if (plan.port)
        Type(family, unit, FieldId::Port, *plan.port);
    if (plan.namePattern)
        TypeName(family, unit, *plan.namePattern, codec);
}

// The order values are typed in: the switches, then what they gate, the name last.
constexpr std::array TYPING_ORDER{FieldId::Dhcp,    FieldId::Mode,    FieldId::Ip,
                                  FieldId::Netmask, FieldId::Gateway, FieldId::Relay1,
                                  FieldId::Relay2,  FieldId::Port,    FieldId::Name};

// One value of a written plan, typed as the template types its own.
void TypeValue(Family family, PlannedUnit& unit, FieldId field, const std::string& value,
               const CTextCodec& codec) {
    if (field == FieldId::Name || field == FieldId::Relay1 || field == FieldId::Relay2)
        TypeText(family, unit, field, value, codec);
    else
        Type(family, unit, field, value);
}

std::string PanelTextOf(const PanelValues& p, FieldId field) {
    switch (field) {
    case FieldId::Name:
        return p.name.text;
    case FieldId::Relay1:
        return p.relay1.text;
    case FieldId::Relay2:
        return p.relay2.text;
    case FieldId::Port:
        return p.port.text;
    default:
        return {};
    }
}

// ---- the single Save's checks and the changes ----------------------------------------------

// The single Save's build, without its password prompt: the refusal or the bytes.
CheckOutcome BuildSave(Family family, const PlannedUnit& unit, const CTextCodec& codec) {
    if (Profile(family).isDevice)
        return BuildDeviceSave(family, unit.record, unit.panel, codec);
    if (auto m = CheckStaticAddresses(family, unit.record, unit.panel))
        return {std::move(m), {}};
    return {std::nullopt, BuildRelaySave(unit.record, unit.panel, codec)};
}

// The single Save's change test, in a family that has one (relay servers): against what
// the panel showed of the unit. It runs before every other check there.
std::optional<CheckMessage> ChangeTest(Family family, const PlannedUnit& unit, const CTextCodec& codec) {
    const PanelValues fill = PanelFromRecord(family, unit.record, codec);
    return CheckChanged(family, unit.panel, {fill.ip, fill.netmask, fill.gateway, fill.dhcp});
}

void RunSaveChecks(Family family, PlannedUnit& unit, const CTextCodec& codec) {
    if (ChangeTest(family, unit, codec)) {
        unit.unchanged = true;
        return;
    }
    CheckOutcome save = BuildSave(family, unit, codec);
    // A stored answer shorter than its family's: the save would build nothing.
    if (!save.message && save.datagram.empty())
        save.message = CheckMessage{MSG_PLAN_RECORD_INCOMPLETE, FieldId::None, {}, {}};
    if (save.message) {
        unit.problems.push_back(Refusal(PlanProblem::Kind::SaveRefused, std::move(*save.message)));
        return;
    }
    unit.changes = ChangedValues(family, unit.record, save.datagram, codec);
    unit.unchanged = unit.changes.empty();
    if (auto q = GatewayQuestion(family, unit.record, unit.panel)) {
        const FieldId field = q->field;
        unit.problems.push_back({PlanProblem::Kind::GatewayOutside, field, false, std::move(*q)});
    }
}

// ---- addresses against each other, the list and this PC ------------------------------------

struct AddressCheck {
    const PlanContext& context;
    const std::vector<PlannedUnit>& units;
};

// The first other unit of the plan with this static address, or nullptr.
const PlannedUnit* SameAddress(const std::vector<PlannedUnit>& units, const PlannedUnit& unit) {
    for (const PlannedUnit& other : units)
        if (&other != &unit && !other.panel.dhcp && other.panel.ip == unit.panel.ip)
            return &other;
    return nullptr;
}

// `planned`: the plan gives the unit its address.
std::vector<PlanProblem> AddressProblems(const AddressCheck& c, const PlannedUnit& unit, bool planned) {
    std::vector<PlanProblem> out;
    if (unit.panel.dhcp)
        return out;
    const std::uint32_t ip = unit.panel.ip;
    const std::string text = AddressText(ip);
    // An address the plan gives is refused when it clashes; one left as the unit has it
    // already clashes, so it is only asked about.
    const auto add = [&](PlanProblem::Kind kind, bool refuses, MessageId id,
                         std::vector<std::string> values) {
        out.push_back({kind, FieldId::Ip, refuses, CheckMessage{id, FieldId::Ip, {}, std::move(values)}});
    };
    if (const PlannedUnit* other = SameAddress(c.units, unit))
        add(PlanProblem::Kind::DuplicateInPlan, planned, MSG_PLAN_ADDRESS_DUPLICATE, {text, other->mac});
    if (std::ranges::find(c.context.otherUnitIps, ip) != c.context.otherUnitIps.end())
        add(PlanProblem::Kind::UsedByListedUnit, planned, MSG_PLAN_ADDRESS_USED_BY_UNIT, {text});
    const std::uint32_t pc = c.context.adapterIp;
    if (pc == 0)
        return out;
    if (ip == pc)
        add(PlanProblem::Kind::UsedByPc, planned, MSG_PLAN_ADDRESS_USED_BY_PC, {text});
    else if (!InSubnet(ip, pc, c.context.adapterNetmask))
        add(PlanProblem::Kind::OutsideAdapterNet, false, MSG_PLAN_ADDRESS_OUTSIDE_ADAPTER,
            {text, AddressText(pc), AddressText(c.context.adapterNetmask)});
    return out;
}

// ---- the plan's order ----------------------------------------------------------------------

std::vector<std::size_t> PlanOrderOf(Family family, std::span<const Bytes> records, PlanOrder order) {
    std::vector<std::size_t> indexes(records.size());
    std::iota(indexes.begin(), indexes.end(), std::size_t{0});
    if (order == PlanOrder::ByMac) {
        const FieldSpec* mac = FindField(family, FieldId::Mac);
        const auto key = [&](std::size_t i) {
            return FieldBytes(family, *mac, records[i], RecordForm::Reply);
        };
        std::ranges::stable_sort(indexes, [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    }
    return indexes;
}

PlannedUnit NewUnit(Family family, const Bytes& record, std::size_t listIndex, std::size_t n,
                    const CTextCodec& codec) {
    PlannedUnit unit;
    unit.listIndex = listIndex;
    unit.n = n;
    unit.record = record;
    unit.mac = ShowField(family, *FindField(family, FieldId::Mac), record, RecordForm::Reply, codec);
    unit.panel = PanelFromRecord(family, record, codec);
    return unit;
}

PlannedUnit PlanOne(Family family, const Bytes& record, std::size_t listIndex, std::size_t n,
                    const PlanTemplate& plan, const CTextCodec& codec) {
    PlannedUnit unit = NewUnit(family, record, listIndex, n, codec);
    ApplyTemplate(family, unit, plan, codec);
    RunSaveChecks(family, unit, codec);
    return unit;
}

// Against each other only once every address is planned.
template <typename Planned>
void AddAddressProblems(std::vector<PlannedUnit>& units, const PlanContext& context, Planned planned) {
    const AddressCheck check{context, units};
    std::vector<std::vector<PlanProblem>> found;
    found.reserve(units.size());
    for (std::size_t k = 0; k < units.size(); ++k)
        found.push_back(AddressProblems(check, units[k], planned(k)));
    for (std::size_t k = 0; k < units.size(); ++k)
        units[k].problems.insert(units[k].problems.end(), found[k].begin(), found[k].end());
}

} // namespace

NameExpansion ExpandNamePattern(std::string_view pattern, std::size_t n, std::string_view macText,
                                std::string_view ipText) {
    NameExpansion out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            out.name += c;
            ++i;
            continue;
        }
        if (c == '}')
            return PatternError(MSG_PLAN_PATTERN_UNKNOWN, "}");
        if (c != '{') {
            out.name += c;
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos)
            return PatternError(MSG_PLAN_PATTERN_UNCLOSED, pattern.substr(i));
        const std::string_view inner = pattern.substr(i + 1, close - i - 1);
        const auto value = Placeholder(inner, n, macText, ipText);
        if (!value)
            return PatternError(MSG_PLAN_PATTERN_UNKNOWN, pattern.substr(i, close - i + 1));
        out.name += *value;
        i = close;
    }
    return out;
}

std::optional<CheckMessage> CheckTextFits(Family family, FieldId field, std::string_view text,
                                          const CTextCodec& codec) {
    const FieldSpec* target = FindField(family, field);
    // What the code page cannot hold is the save's own refusal (MSG_TEXT_NOT_STORABLE).
    if (!target || target->limit == 0 || !codec.CanEncode(text))
        return std::nullopt;
    const std::size_t bytes = codec.Encode(text, std::numeric_limits<std::size_t>::max()).size();
    if (bytes <= target->limit)
        return std::nullopt;
    return CheckMessage{MSG_PLAN_TEXT_TOO_LONG,
                        field,
                        {},
                        {std::string(text), std::to_string(bytes), std::to_string(target->limit)}};
}

std::vector<PlannedUnit> MakePlan(Family family, std::span<const Bytes> records, const PlanTemplate& plan,
                                  const PlanContext& context) {
    std::vector<PlannedUnit> units;
    units.reserve(records.size());
    const std::vector<std::size_t> order = PlanOrderOf(family, records, plan.order);
    for (std::size_t k = 0; k < order.size(); ++k)
        units.push_back(PlanOne(family, records[order[k]], order[k], k + 1, plan, context.codec));
    AddAddressProblems(units, context, [&](std::size_t) { return plan.firstIp.has_value(); });
    return units;
}

std::vector<PlannedUnit> MakeUnitPlan(Family family, std::span<const UnitValues> entries,
                                      const PlanContext& context) {
    std::vector<PlannedUnit> units;
    units.reserve(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        PlannedUnit unit = NewUnit(family, entries[k].record, k, k + 1, context.codec);
        // The switches first, the rest in the order a template types them.
        for (const FieldId field : TYPING_ORDER)
            for (const auto& [id, value] : entries[k].values)
                if (id == field)
                    TypeValue(family, unit, field, value, context.codec);
        for (const auto& [id, value] : entries[k].values)
            if (std::ranges::find(TYPING_ORDER, id) == TYPING_ORDER.end())
                unit.problems.push_back(Refusal(PlanProblem::Kind::FieldRefused,
                                                CheckMessage{MSG_PLAN_FIELD_NOT_IN_FAMILY, id, {}, {}}));
        RunSaveChecks(family, unit, context.codec);
        units.push_back(std::move(unit));
    }
    AddAddressProblems(units, context, [&](std::size_t k) {
        return std::ranges::any_of(entries[k].values, [](const auto& v) { return v.first == FieldId::Ip; });
    });
    return units;
}

std::vector<std::pair<FieldId, std::string>> PlannedValues(Family family, const PlanTemplate& plan,
                                                           const PlannedUnit& unit) {
    const PanelValues& p = unit.panel;
    const bool given[] = {plan.dhcp.has_value(),    plan.mode.has_value(),    plan.firstIp.has_value(),
                          plan.netmask.has_value(), plan.gateway.has_value(), plan.relay1.has_value(),
                          plan.relay2.has_value(),  plan.port.has_value(),    plan.namePattern.has_value()};
    std::vector<std::pair<FieldId, std::string>> out;
    for (std::size_t i = 0; i < TYPING_ORDER.size(); ++i) {
        const FieldId field = TYPING_ORDER[i];
        if (!given[i] || !FindField(family, field))
            continue;
        switch (field) {
        case FieldId::Dhcp:
            out.emplace_back(field, p.dhcp ? "1" : "0");
            break;
        case FieldId::Mode: {
            const auto checked = std::ranges::find(p.modeChecked, true);
            out.emplace_back(field, ModeText(static_cast<std::uint8_t>(checked - p.modeChecked.begin())));
            break;
        }
        case FieldId::Ip:
        case FieldId::Netmask:
        case FieldId::Gateway: {
            // With DHCP on the server gives the addresses: the plan leaves them to it.
            if (p.dhcp)
                continue;
            const std::uint32_t v = field == FieldId::Ip        ? p.ip
                                    : field == FieldId::Netmask ? p.netmask
                                                                : p.gateway;
            out.emplace_back(field, AddressText(v));
            break;
        }
        default:
            out.emplace_back(field, PanelTextOf(p, field));
        }
    }
    return out;
}

bool Refuses(const PlannedUnit& unit) {
    return std::ranges::any_of(unit.problems, &PlanProblem::refuses);
}

bool PlanRefused(std::span<const PlannedUnit> units) {
    return std::ranges::any_of(units, [](const PlannedUnit& u) { return Refuses(u); });
}

CheckOutcome PlannedSave(Family family, const PlannedUnit& unit, std::string_view password,
                         const CTextCodec& codec) {
    if (!Profile(family).isDevice) {
        if (auto m = ChangeTest(family, unit, codec))
            return {std::move(m), {}};
        return BuildSave(family, unit, codec);
    }
    if (auto m = CheckDevicePassword(DevicePassword(unit.record, codec), password))
        return {std::move(m), {}};
    return BuildSave(family, unit, codec);
}

} // namespace orv
