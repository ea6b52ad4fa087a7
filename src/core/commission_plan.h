#pragma once
// Commissioning: several units of one family get their settings in one go. A plan says
// what the selection should get (each value optional: absent means as each unit has it);
// MakePlan turns it into one planned panel per unit, exactly as if the user had typed it
// into the detail panel, with the changes, and the problems found before anything is sent.
// Every refusal of the single Save applies unchanged: the plan runs its checks on each
// planned panel, so it can never accept what one Save would refuse.
#include "core/datagrams.h"
#include "core/families.h"
#include "core/field_table.h"
#include "core/panel_values.h"
#include "core/save_checks.h"
#include "core/save_confirm.h"
#include "core/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// The order the first address, its step and {n} follow.
enum class PlanOrder : std::uint8_t {
    List,  // the units in the order they are given (the list's)
    ByMac, // sorted by MAC
};

// What the selection should get; every value held as the panel holds it.
struct PlanTemplate {
    std::optional<std::uint32_t> firstIp{}; // first octet most significant
    std::uint32_t step = 1;                 // between two units' addresses
    PlanOrder order = PlanOrder::List;
    std::optional<std::uint32_t> netmask{};
    std::optional<std::uint32_t> gateway{};
    std::optional<bool> dhcp{};
    std::optional<std::string> relay1{};
    std::optional<std::string> port{}; // as typed: the save's checks judge it
    std::optional<std::uint8_t> mode{};
    std::optional<std::string> relay2{}; // UB2
    // Placeholders {n}, {n:0W} (zero-padded to W digits), {mac}, {ip}; {{ and }} for braces.
    std::optional<std::string> namePattern{};
};

// What MakePlan must know beyond the units.
struct PlanContext {
    // This PC's adapter the units are reached on; 0 when none is known.
    std::uint32_t adapterIp = 0;
    std::uint32_t adapterNetmask = 0;
    // The addresses of the family's other listed units, those not selected.
    std::vector<std::uint32_t> otherUnitIps{};
    const CTextCodec& codec;
};

struct PlanProblem {
    enum class Kind : std::uint8_t {
        FieldRefused,      // the family lacks the field, or its rules forbid it now
        NamePattern,       // an unknown or unclosed placeholder
        TextTooLong,       // a text longer than its field holds in the code page
        AddressBeyondEnd,  // first address plus the steps runs past 255.255.255.255
        DuplicateInPlan,   // two planned units get one address
        UsedByListedUnit,  // a listed, unselected unit has the address
        UsedByPc,          // the adapter's own address
        OutsideAdapterNet, // DHCP off, outside the adapter's subnet: the PC loses the unit
        GatewayOutside,    // the single Save's question
        SaveRefused,       // one of the single Save's refusals, or an answer too short to build one
    };
    Kind kind;
    FieldId field = FieldId::None;
    // True: Apply is refused. False: a warning the user is asked about once.
    bool refuses = true;
    // What the face shows: the message, its field (%1) and further values.
    CheckMessage message;
    bool operator==(const PlanProblem&) const = default;
};

struct PlannedUnit {
    std::size_t listIndex = 0; // position among the units MakePlan was given
    std::size_t n = 0;         // 1-based position in the plan's order, the {n} of its name
    std::string mac;           // as the list shows it
    Bytes record;              // the unit's stored record: the save's `before`
    PanelValues panel;         // as the single Save would read it
    // What the save changes, old -> new, in record order (as the save log names them).
    std::vector<FieldChange> changes;
    // The unit already reports every planned value: it gets nothing. Relay servers by the
    // single Save's change test; devices when the record it would send changes nothing.
    bool unchanged = false;
    std::vector<PlanProblem> problems;
};

// The expanded name, or the error (MSG_PLAN_PATTERN_UNKNOWN or MSG_PLAN_PATTERN_UNCLOSED,
// naming the placeholder as %2).
struct NameExpansion {
    std::string name;
    std::optional<CheckMessage> error;
};
// `n` is 1-based; `macText` as the list shows it; `ipText` the planned address.
NameExpansion ExpandNamePattern(std::string_view pattern, std::size_t n, std::string_view macText,
                                std::string_view ipText);

// MSG_PLAN_TEXT_TOO_LONG when `text`, in the code page, is longer than the family's field
// holds (the save would cut it): %2 the text, %3 its bytes, %4 the limit.
std::optional<CheckMessage> CheckTextFits(Family family, FieldId field, std::string_view text,
                                          const CTextCodec& codec);

// One planned unit per stored record (given in list order), in the plan's order.
std::vector<PlannedUnit> MakePlan(Family family, std::span<const Bytes> records, const PlanTemplate& plan,
                                  const PlanContext& context);

// One unit of a plan written out (a plan file): its stored record and the values it
// should get, each as `orvanta set` takes it (a name literal, no placeholders). Fields
// not given stay as the unit has them.
struct UnitValues {
    Bytes record;
    std::vector<std::pair<FieldId, std::string>> values;
};
// One planned unit per entry, in the order given ({n} is its position), with the same
// typing, checks and address problems as MakePlan; an address is "planned" (a clash
// refuses) when the entry gives it.
std::vector<PlannedUnit> MakeUnitPlan(Family family, std::span<const UnitValues> entries,
                                      const PlanContext& context);

// The fields a template sets in the family, in typing order, with the values the planned
// unit gets, each as `orvanta show` prints it: what a plan file says of the unit.
std::vector<std::pair<FieldId, std::string>> PlannedValues(Family family, const PlanTemplate& plan,
                                                           const PlannedUnit& unit);

// True when a problem of the unit refuses Apply.
bool Refuses(const PlannedUnit& unit);
// True when any unit of the plan refuses Apply.
bool PlanRefused(std::span<const PlannedUnit> units);

// The datagram the single Save sends for the planned panel, with the same steps: a relay
// server's change test and address checks, or a device's password prompt (`password`,
// the one asked once for the plan) and build checks. Either a message or the bytes. A
// device has no change test: a unit the plan marks unchanged is simply not sent to.
CheckOutcome PlannedSave(Family family, const PlannedUnit& unit, std::string_view password,
                         const CTextCodec& codec);

} // namespace orv
