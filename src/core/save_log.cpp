/*
 * Turns save log entries into JSON lines and CSV, and event and result names into enum values and
 * back. Two name tables serve both directions, so what SaveLogLine writes can be read back by the
 * FromName functions. The changes become a JSON array in the line and readable text in the CSV.
 * Nothing is stored here: each function returns its text and leaves the writing to its caller.
 */
#include "core/save_log.h"

#include "core/unit_fields.h"

#include <array>

namespace orv {

namespace {

// Indexed by the enum value, so the order must be that of SaveLogEvent. The same holds for
// RESULT_NAMES and SaveLogResult: a new enumerator needs its name at the same position.
constexpr std::array<std::string_view, 2> EVENT_NAMES = {"save", "password"};
constexpr std::array<std::string_view, 9> RESULT_NAMES = {"confirmed",      "no-answer",      "not-taken",
                                                          "family-changed", "window-closed",  "another-save",
                                                          "unchanged",      "wrong-password", "cancelled"};

// The position of the name is the enum value: "not-taken" is at index 2, which is
// SaveLogResult::NotTaken. The match is exact, case included, and an unknown name gives nullopt.
template <typename E, std::size_t N>
std::optional<E> FromName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<E>(i);
    return std::nullopt;
}

} // namespace

std::string_view SaveLogEventName(SaveLogEvent event) {
    return EVENT_NAMES[static_cast<std::size_t>(event)];
}

std::string_view SaveLogResultName(SaveLogResult result) {
    return RESULT_NAMES[static_cast<std::size_t>(result)];
}

std::optional<SaveLogEvent> SaveLogEventFromName(std::string_view name) {
    return FromName<SaveLogEvent>(EVENT_NAMES, name);
}

std::optional<SaveLogResult> SaveLogResultFromName(std::string_view name) {
    return FromName<SaveLogResult>(RESULT_NAMES, name);
}

// Leaving both values out is what makes ChangesJson and ChangesText treat the field as a secret.
std::vector<FieldChange> PasswordChangeFields() {
    return {{"password", std::nullopt, std::nullopt}};
}

std::string SaveLogLine(const SaveLogEntry& e) {
    std::string line = "{\"time\":" + JsonString(e.time);
    line += ",\"family\":" + JsonString(FamilyName(e.family));
    line += ",\"mac\":" + JsonString(e.mac);
    line += ",\"event\":" + JsonString(SaveLogEventName(e.event));
    line += ",\"result\":" + JsonString(SaveLogResultName(e.result));
    // Derived from the result, so the two keys cannot disagree.
    line += e.result == SaveLogResult::Confirmed ? ",\"confirmed\":true" : ",\"confirmed\":false";
    // The key is left out when no field differs, while "changes" is written even when empty, as
    // [].
    if (!e.differing.empty())
        line += ",\"differing\":" + JsonStringArray(e.differing);
    return line + ",\"changes\":" + ChangesJson(e.changes) + "}";
}

std::string ChangesJson(const std::vector<FieldChange>& changes) {
    std::string out = "[";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const FieldChange& c = changes[i];
        out += (i ? ",{\"field\":" : "{\"field\":") + JsonString(c.field);
        // A secret has no values at all, not even empty ones.
        if (c.before)
            out += ",\"old\":" + JsonString(*c.before);
        if (c.after)
            out += ",\"new\":" + JsonString(*c.after);
        out += "}";
    }
    return out + "]";
}

std::string ChangesText(const std::vector<FieldChange>& changes, std::string_view changedWord) {
    // Dereferences the optional, so it may run only after both values are known to be there.
    const auto shown = [](const std::optional<std::string>& v) { return v->empty() ? "\"\"" : *v; };
    std::vector<std::string> parts;
    for (const FieldChange& c : changes) {
        // One missing value is enough to hide both.
        if (!c.before || !c.after)
            parts.push_back(c.field + " " + std::string(changedWord));
        else
            parts.push_back(c.field + " " + shown(c.before) + " -> " + shown(c.after));
    }
    return Joined(parts, "; ");
}

std::string SaveLogCsv(const std::vector<SaveLogEntry>& entries) {
    const CsvOptions safe{.spreadsheetSafe = true};
    // The cells below must keep this column order. It differs from the JSON line, where the result
    // comes before the confirmed flag.
    std::string out = "time,family,mac,event,confirmed,result,differing,changes\r\n";
    for (const SaveLogEntry& e : entries) {
        const std::vector<std::string> cells = {e.time,
                                                std::string(FamilyName(e.family)),
                                                e.mac,
                                                std::string(SaveLogEventName(e.event)),
                                                e.result == SaveLogResult::Confirmed ? "yes" : "no",
                                                std::string(SaveLogResultName(e.result)),
                                                Joined(e.differing, ", "),
                                                ChangesText(e.changes, "changed")};
        // The separator is added outside CsvCell, so a comma within a value, as in the joined
        // differing names, stays part of its cell.
        for (std::size_t i = 0; i < cells.size(); ++i)
            out.append(i ? "," : "").append(CsvCell(cells[i], safe));
        out += "\r\n";
    }
    return out;
}

} // namespace orv
