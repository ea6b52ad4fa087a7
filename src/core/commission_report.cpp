/*
 * Writes one commissioning report as three texts: CSV and JSON for tools, HTML for print. Each
 * writer walks the units in their stored order and appends to a single string, so units appear in
 * the same order everywhere. CSV and JSON take a state's word from one fixed table, the page takes
 * it from the caller's labels, and both are indexed by the state's number. Values are escaped for
 * their format as they are appended, so the report itself holds plain text.
 */
#include "core/commission_report.h"

#include "core/save_log.h"
#include "core/unit_fields.h"

#include <array>

namespace orv {

namespace {

// Indexed by the numeric value of CommissionState, so the words must stand in the enum's order. A
// new state needs a word here, a higher COMMISSION_STATE_COUNT and a label in ReportLabels; with
// one word too few the last entry is an empty text, and the compiler does not complain.
constexpr std::array<std::string_view, COMMISSION_STATE_COUNT> STATE_NAMES = {
    "waiting", "sent", "confirmed", "not-confirmed", "wrong-password", "unchanged", "not-sent"};

// Looks at each input character once, so the ampersand of an entity just written is not escaped
// again. Other bytes pass unchanged, so the text must already be in the UTF-8 that the page
// declares.
std::string Html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string HtmlChanges(const std::vector<FieldChange>& changes, std::string_view changedWord) {
    std::string out;
    for (const FieldChange& c : changes) {
        out += "<div><b>" + Html(c.field) + "</b> ";
        // One missing side is enough to show only the word, so a lone old or new value stays off
        // the page. An empty value is not a missing one: it prints as a pair of quotes.
        if (!c.before || !c.after)
            out += Html(changedWord);
        else
            out += Html(c.before->empty() ? "\"\"" : *c.before) + " &rarr; " +
                   Html(c.after->empty() ? "\"\"" : *c.after);
        out += "</div>";
    }
    return out;
}

} // namespace

// Defined by exclusion: a state added to the enum counts as final unless it is named here.
bool IsFinal(CommissionState state) {
    return state != CommissionState::Waiting && state != CommissionState::Sent;
}

std::string_view CommissionStateName(CommissionState state) {
    return STATE_NAMES[static_cast<std::size_t>(state)];
}

std::string CommissionCsv(const CommissionReport& report) {
    const CsvOptions safe{.spreadsheetSafe = true};
    std::string out = "mac,state,differing,changes\r\n";
    for (const CommissionUnit& u : report.units) {
        // Same order as the header line above; a column added to one must be added to the other.
        const std::array<std::string, 4> cells = {u.mac, std::string(CommissionStateName(u.state)),
                                                  Joined(u.differing, ", "),
                                                  ChangesText(u.changes, "changed")};
        for (std::size_t i = 0; i < cells.size(); ++i)
            out.append(i ? "," : "").append(CsvCell(cells[i], safe));
        out += "\r\n";
    }
    return out;
}

std::string CommissionJson(const CommissionReport& report) {
    std::string out = "{\"site\":" + JsonString(report.site) + ",\"time\":" + JsonString(report.time) +
                      ",\"adapter\":" + JsonString(report.adapter) +
                      ",\"family\":" + JsonString(FamilyName(report.family)) + ",\"units\":[";
    for (std::size_t k = 0; k < report.units.size(); ++k) {
        const CommissionUnit& u = report.units[k];
        out += k ? ",{" : "{";
        out += "\"mac\":" + JsonString(u.mac) + ",\"state\":" + JsonString(CommissionStateName(u.state));
        out +=
            ",\"differing\":" + JsonStringArray(u.differing) + ",\"changes\":" + ChangesJson(u.changes) + "}";
    }
    return out + "]}\n";
}

std::string CommissionHtml(const CommissionReport& report, const ReportLabels& labels) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">";
    // No script and nothing fetched: the page prints the same anywhere, offline.
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
           "'unsafe-inline'\">";
    out += "<title>" + Html(labels.title) +
           "</title><style>"
           "body{font-family:sans-serif;margin:2em}table{border-collapse:collapse;width:100%}"
           "th,td{border:1px solid #888;padding:4px 8px;text-align:left;vertical-align:top}"
           "th{background:#eee}dt{font-weight:bold;float:left;width:8em}dd{margin-left:9em}"
           "</style></head><body>\n";
    out += "<h1>" + Html(labels.title) + "</h1>\n<dl>";
    // Labels are held by pointer, which is enough because the caller's labels outlive this array;
    // the values are copies.
    const std::array<std::pair<const std::string*, std::string>, 4> facts = {{
        {&labels.site, report.site},
        {&labels.time, report.time},
        {&labels.adapter, report.adapter},
        {&labels.family, std::string(FamilyName(report.family))},
    }};
    for (const auto& [label, value] : facts)
        out += "<dt>" + Html(*label) + "</dt><dd>" + Html(value) + "</dd>";
    out += "</dl>\n<table><thead><tr><th>" + Html(labels.mac) + "</th><th>" + Html(labels.changes) +
           "</th><th>" + Html(labels.state) + "</th></tr></thead><tbody>\n";
    for (const CommissionUnit& u : report.units) {
        // Stays unescaped while the differing fields are added, because the whole text is escaped
        // once when the row is written.
        std::string state = labels.states[static_cast<std::size_t>(u.state)];
        if (!u.differing.empty())
            state += " (" + Joined(u.differing, ", ") + ")";
        out += "<tr><td>" + Html(u.mac) + "</td><td>" + HtmlChanges(u.changes, labels.changedWord) +
               "</td><td>" + Html(state) + "</td></tr>\n";
    }
    return out + "</tbody></table>\n</body></html>\n";
}

} // namespace orv
