// The commissioning report: every unit with its changes and state, in each format, and
// never a secret's value.
#include "core/commission_report.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Shared input for the three format tests. Its units cover a confirmed change with a secret, an
// unconfirmed change whose new value holds markup, and a unit with no changes at all.
CommissionReport Report() {
    CommissionReport r;
    r.site = "Plant <2> & \"yard\"";
    r.time = "2026-12-16T21:00:00+00:00";
    r.adapter = "eth0 10.0.0.1";
    r.family = Family::Ub3;
    // Each change is a field with its old and new value. The password carries neither, so a writer
    // can only say that it changed.
    r.units = {
        {"00:1A:2B:3C:4D:01",
         {{"ip", "192.168.0.50", "10.0.0.101"}, {"ap-password", std::nullopt, std::nullopt}},
         CommissionState::Confirmed,
         {}},
        {"00:1A:2B:3C:4D:02",
         {{"name", "Orvanta", "<b>'Door'</b>"}},
         CommissionState::NotConfirmed,
         {"name"}},
        {"00:1A:2B:3C:4D:03", {}, CommissionState::Unchanged, {}},
    };
    return r;
}

TEST(CommissionReport, CsvHasAUnitPerLine) {
    // Comparing the whole text also pins the line ends, including the one after the last row. An
    // empty differing list leaves two commas side by side, as in "confirmed,,ip".
    EXPECT_EQ(CommissionCsv(Report()),
              "mac,state,differing,changes\r\n"
              "00:1A:2B:3C:4D:01,confirmed,,ip 192.168.0.50 -> 10.0.0.101; ap-password changed\r\n"
              "00:1A:2B:3C:4D:02,not-confirmed,name,name Orvanta -> <b>'Door'</b>\r\n"
              "00:1A:2B:3C:4D:03,unchanged,,\r\n");
}

TEST(CommissionReport, JsonNamesEachUnitsStateAndOmitsSecretValues) {
    const std::string json = CommissionJson(Report());
    // JSON escapes the quotes in the site but leaves < and & as they are, unlike the HTML below.
    EXPECT_TRUE(
        json.starts_with("{\"site\":\"Plant <2> & \\\"yard\\\"\",\"time\":\"2026-12-16T21:00:00+00:00\","
                         "\"adapter\":\"eth0 10.0.0.1\",\"family\":"));
    // The brackets closing right after "ap-password" prove that no old or new key follows it.
    EXPECT_NE(json.find("{\"mac\":\"00:1A:2B:3C:4D:01\",\"state\":\"confirmed\",\"differing\":[],\"changes\":"
                        "[{\"field\":\"ip\",\"old\":\"192.168.0.50\",\"new\":\"10.0.0.101\"},"
                        "{\"field\":\"ap-password\"}]}"),
              std::string::npos);
    EXPECT_NE(json.find("\"state\":\"not-confirmed\",\"differing\":[\"name\"]"), std::string::npos);
    EXPECT_NE(json.find("\"state\":\"unchanged\",\"differing\":[],\"changes\":[]"), std::string::npos);
}

TEST(CommissionReport, HtmlEscapesEveryTextAndUsesTheFacesWords) {
    // The state words are told apart by position alone, so their order matters: NotConfirmed must
    // come out as the fourth, "not confirmed".
    ReportLabels labels{.title = "Commissioning report",
                        .site = "Site",
                        .time = "Date",
                        .adapter = "Adapter",
                        .family = "Family",
                        .mac = "MAC",
                        .changes = "Changes",
                        .state = "Result",
                        .changedWord = "changed",
                        .states = {"waiting", "sent", "confirmed", "not confirmed", "wrong password",
                                   "unchanged", "not sent"}};
    const std::string html = CommissionHtml(Report(), labels);
    EXPECT_NE(html.find("<dd>Plant &lt;2&gt; &amp; &quot;yard&quot;</dd>"), std::string::npos);
    EXPECT_NE(html.find("<b>ap-password</b> changed"), std::string::npos);
    EXPECT_NE(html.find("<td>not confirmed (name)</td>"), std::string::npos);
    // The page uses <b> tags of its own, so the test looks for the escaped value instead of the
    // absence of the tag.
    EXPECT_NE(html.find("&lt;b&gt;&#39;Door&#39;&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

TEST(CommissionReport, OnlyConfirmedAndTheStatesThatGotNothingAreFinal) {
    EXPECT_FALSE(IsFinal(CommissionState::Waiting));
    EXPECT_FALSE(IsFinal(CommissionState::Sent));
    // Final means settled, not successful, so NotConfirmed and WrongPassword count too. The
    // streamed name tells which state failed.
    for (const CommissionState s :
         {CommissionState::Confirmed, CommissionState::NotConfirmed, CommissionState::WrongPassword,
          CommissionState::Unchanged, CommissionState::NotSent})
        EXPECT_TRUE(IsFinal(s)) << CommissionStateName(s);
}

} // namespace
} // namespace orv
