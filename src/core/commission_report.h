#pragma once
// What a commissioning did, unit by unit, for the installer's records: each unit's MAC,
// its changes (before -> after) and its state. As CSV and JSON for tools, and as a
// printable HTML page for the site's hand-over. Never a secret: a password or key shows
// only that it changed, as in the save log.
#include "core/families.h"
#include "core/save_confirm.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Where one unit of a commissioning stands.
enum class CommissionState : std::uint8_t {
    Waiting,       // to be sent
    Sent,          // sent; its verdict is awaited
    Confirmed,     // the unit reports what was sent
    NotConfirmed,  // no answer, or an answer without the settings (`differing` says which)
    WrongPassword, // the password given does not open the unit: nothing sent
    Unchanged,     // the unit already reports the planned values: nothing sent
    NotSent,       // cancelled before its turn, or the send failed
};
inline constexpr std::size_t COMMISSION_STATE_COUNT = 7;

// True for a state that does not change any more.
bool IsFinal(CommissionState state);
// The words CSV and JSON use: "waiting", "sent", "confirmed", "not-confirmed",
// "wrong-password", "unchanged", "not-sent".
std::string_view CommissionStateName(CommissionState state);

struct CommissionUnit {
    std::string mac; // as the list shows it
    std::vector<FieldChange> changes;
    CommissionState state = CommissionState::Waiting;
    std::vector<std::string> differing; // NotConfirmed after an answer: the fields not read back
    bool operator==(const CommissionUnit&) const = default;
};

struct CommissionReport {
    std::string site;    // as the installer typed it; may be empty
    std::string time;    // ISO 8601 with the UTC offset
    std::string adapter; // the adapter's name and address, as the face shows it
    Family family = Family::Ub3;
    std::vector<CommissionUnit> units;
};

// One line per unit: mac, state, differing, changes (as the save log's ChangesText with
// "changed"); a header line first; cells that would run as a formula defused; CRLF.
std::string CommissionCsv(const CommissionReport& report);
// {"site":…,"time":…,"adapter":…,"family":…,"units":[{"mac":…,"state":…,"differing":[…],
//  "changes":[{"field":…,"old":…,"new":…}]}]}, as the save log writes changes; a
// secret's values are absent.
std::string CommissionJson(const CommissionReport& report);

// The words of the printable page, in the face's language.
struct ReportLabels {
    std::string title; // the page's heading
    std::string site;
    std::string time;
    std::string adapter;
    std::string family;
    std::string mac;
    std::string changes;
    std::string state;
    std::string changedWord;                                // a secret's change
    std::array<std::string, COMMISSION_STATE_COUNT> states; // by CommissionState
};
// A self-contained page (no script, no outside resource), every text escaped.
std::string CommissionHtml(const CommissionReport& report, const ReportLabels& labels);

} // namespace orv
