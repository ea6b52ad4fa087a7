#pragma once
// The save log: one line per save or password change, written once the program knows
// whether the unit took it, for the installer handing a site over. A line is one JSON
// object (JSON Lines); README.md names its keys. No password, Wi-Fi key or access word is
// ever in it: a secret field shows as changed, without values.
#include "core/families.h"
#include "core/save_confirm.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class SaveLogEvent { Save, PasswordChange };

// How the wait for the unit ended. Only Confirmed means the unit reads back what was sent.
enum class SaveLogResult {
    Confirmed,
    NoAnswer,      // the unit did not answer the search after the save
    NotTaken,      // it answered, without the new settings
    FamilyChanged, // the user turned to another family before it answered
    WindowClosed,  // the window was closed before it answered
    AnotherSave,   // another save to the family was sent before it answered
    // A unit of a commissioning that got nothing:
    Unchanged,     // it already reported the planned values
    WrongPassword, // the password given for the batch does not open it
    Cancelled,     // the batch was cancelled before its turn
};

struct SaveLogEntry {
    std::string time; // ISO 8601 with the UTC offset, as the face gives it
    Family family = Family::Relay;
    std::string mac; // 00:1A:2B:3C:4D:5E
    SaveLogEvent event = SaveLogEvent::Save;
    SaveLogResult result = SaveLogResult::NoAnswer;
    std::vector<std::string> differing; // NotTaken: the fields that did not read back as sent
    std::vector<FieldChange> changes;
    bool operator==(const SaveLogEntry&) const = default;
};

// The names the line uses: "save", "password"; "confirmed", "no-answer", "not-taken",
// "family-changed", "window-closed", "another-save", "unchanged", "wrong-password", "cancelled".
std::string_view SaveLogEventName(SaveLogEvent event);
std::string_view SaveLogResultName(SaveLogResult result);
std::optional<SaveLogEvent> SaveLogEventFromName(std::string_view name);
std::optional<SaveLogResult> SaveLogResultFromName(std::string_view name);

// What a password change changes: the password, without values.
std::vector<FieldChange> PasswordChangeFields();

// The changes as a JSON array: [{"field":…,"old":…,"new":…}], a secret without values.
std::string ChangesJson(const std::vector<FieldChange>& changes);

// The entry as one line of JSON, without the line end.
std::string SaveLogLine(const SaveLogEntry& entry);

// The changes for a reader: "ip 10.0.0.5 -> 10.0.0.9; name lobby -> hall; ap-password
// <changed>", where <changed> is the face's word; an empty value shows as "".
std::string ChangesText(const std::vector<FieldChange>& changes, std::string_view changedWord);

// The entries as CSV for spreadsheets (cells that would run as a formula defused):
// time, family, mac, event, confirmed, result, differing, changes (as ChangesText with
// "changed"); lines end in CRLF.
std::string SaveLogCsv(const std::vector<SaveLogEntry>& entries);

} // namespace orv
