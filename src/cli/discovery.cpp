/*
 * Turns the adapter the user asked for into bound engines, searches on all of them at once and
 * gathers the answers as plain records. The order is ResolveAdapters(), Open(), Search(), then
 * Units() or FindAll(). Adapters and engines share one index: m_engines[i] is bound to
 * m_adapters[i].address, and FoundUnit::engine hands that index on to the caller. Results stay in
 * the engines' device tables until Units() copies them out, so they have to be read before
 * Shutdown() drops the engines.
 */
#include "cli/discovery.h"

#include "cli/cli_texts.h"
#include "core/unit_fields.h"
#include "platform/adapter_query.h"
#include "platform/settings.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace orv::cli {

namespace {
constexpr int RETRY_SPACING_MS = 100;
} // namespace

// On failure the result is empty and `error` is set; on success `error` is not written.
std::vector<AdapterTarget> ResolveAdapters(const std::string& wanted, std::string& error) {
    const auto adapters = QueryAdapters();
    if (!adapters) {
        error = Tr(Text::AdapterQueryFailed);
        return {};
    }
    std::vector<AdapterTarget> usable;
    for (const AdapterInfo& a : *adapters)
        if (a.address != "0.0.0.0")
            usable.push_back({a.address, a.description});
    std::string want = wanted;
    if (want.empty()) {
        // The window's choice, while that adapter is still there.
        want = ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP).toStdString();
        if (std::none_of(usable.begin(), usable.end(),
                         [&](const AdapterTarget& t) { return t.address == want; }))
            want = "all";
    }
    if (want == "all") {
        if (usable.empty())
            error = Tr(Text::NoAdapters);
        return usable;
    }
    // The first match wins: an interface listed with several addresses gives one target when named
    // by interface, while naming an address picks that one.
    for (const AdapterTarget& t : usable)
        if (t.address == want || t.interface == want)
            return {t};
    error = Tr(Text::NoSuchAdapter, {wanted, usable.empty() ? "-" : AdaptersText(usable)});
    return {};
}

CDiscovery::CDiscovery(std::vector<AdapterTarget> adapters)
    : m_adapters(std::move(adapters)), m_warnings(&std::cerr) {}

CDiscovery::~CDiscovery() {
    Shutdown();
}

// An engine is kept even when one of its ports could not be bound, which keeps m_engines in step
// with m_adapters. A second call would append another set of engines and break that shared index.
bool CDiscovery::Open(std::span<const Family> families, std::vector<std::string>& errors, bool& inUse) {
    inUse = false;
    for (const AdapterTarget& a : m_adapters) {
        auto engine = std::make_unique<CEngine>();
        // The tool starts fresh and only collects answers: the window's pauses around a
        // search would only add to its time.
        engine->SetImmediateSearch(true);
        engine->OpenSockets();
        // Read as soon as Bind() returns, so the code depends on bindFinished being delivered
        // during that call.
        BindErrors result{};
        QObject::connect(engine.get(), &CEngine::bindFinished,
                         [&result](const BindErrors& e) { result = e; });
        engine->Bind(a.address);
        for (Family f : families) {
            const int e = result[Index(f)];
            inUse = inUse || e == EADDRINUSE;
            if (e != 0)
                errors.push_back(
                    Tr(Text::PortTaken, {std::to_string(Info(f).port), a.address, std::strerror(e)}));
        }
        m_engines.push_back(std::move(engine));
    }
    return errors.empty();
}

// `pending` counts the searches that started; when the last of them reports searchDone, one timer
// of `waitMs` ends the loop. Two adapters and two families make up to four searches to finish
// before the wait begins.
void CDiscovery::Search(std::span<const Family> families, int waitMs, int retries) {
    QEventLoop loop;
    int pending = 0;
    std::vector<QMetaObject::Connection> connections;
    bool waiting = false;
    // Per engine and family, the datagrams the kernel dropped during this search.
    std::vector<std::array<unsigned, 4>> lost(m_engines.size(), std::array<unsigned, 4>{});
    for (std::size_t i = 0; i < m_engines.size(); ++i) {
        CEngine* engine = m_engines[i].get();
        // Keeps the highest count reported, not the sum: reports of 3 and then 5 lead to a warning
        // of 5.
        connections.push_back(
            QObject::connect(engine, &CEngine::repliesLost, &loop, [&lost, i](Family f, unsigned count) {
                lost[i][Index(f)] = std::max(lost[i][Index(f)], count);
            }));
        // With `retries` at 3, the extra broadcasts are due 100 and 200 ms after this family's
        // searchDone. The engine is the timers' context object, so a shot still pending when the
        // engine is destroyed never runs.
        connections.push_back(QObject::connect(engine, &CEngine::searchDone, &loop, [&, engine](Family f) {
            if (std::find(families.begin(), families.end(), f) == families.end())
                return;
            // Another broadcast for the replies a busy or wireless link dropped.
            for (int k = 1; k < retries; ++k)
                QTimer::singleShot(k * RETRY_SPACING_MS, engine, [engine, f] { engine->Rebroadcast(f); });
            if (--pending == 0 && !waiting) {
                waiting = true;
                QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
            }
        }));
        for (Family f : families)
            if (engine->Search(f))
                ++pending;
    }
    // With no search started, no searchDone would come to start the quit timer, and the loop would
    // block for good.
    if (pending > 0)
        loop.exec();
    // The handlers hold references to locals of this call, and the engines outlive it, so they are
    // cut off before those locals go.
    for (const auto& c : connections)
        QObject::disconnect(c);
    for (std::size_t i = 0; i < m_engines.size(); ++i)
        for (Family f : families)
            if (const unsigned count = lost[i][Index(f)]; count > 0)
                *m_warnings << "orvanta: "
                            << Tr(Text::RepliesLost,
                                  {std::to_string(count), std::string(FamilyName(f)),
                                   m_adapters[i].address + " (" + m_adapters[i].interface + ")"})
                            << '\n';
}

// Ordered by adapter, then family, then table row. Each record is a copy, while `index` is the row
// it had in the engine's table at this moment.
std::vector<FoundUnit> CDiscovery::Units(std::span<const Family> families) const {
    std::vector<FoundUnit> out;
    for (std::size_t e = 0; e < m_engines.size(); ++e)
        for (Family f : families) {
            const CDeviceTable& table = m_engines[e]->Table(f);
            const std::uint32_t count = table.Count();
            for (std::uint32_t i = 0; i < count; ++i) {
                const auto r = table.Record(i);
                out.push_back({f, e, m_adapters[e].address, m_adapters[e].interface,
                               Bytes(r.begin(), r.end()), i, table.Conflicted(i)});
            }
        }
    return out;
}

std::vector<FoundUnit> CDiscovery::FindAll(std::span<const std::uint8_t, 6> mac,
                                           std::span<const Family> families) const {
    std::vector<FoundUnit> out;
    // The MAC's place in the record differs by family, hence the lookup of macOffset; the record
    // must hold six bytes from there, as no length is checked.
    for (FoundUnit& u : Units(families))
        if (std::memcmp(u.record.data() + Info(u.family).macOffset, mac.data(), mac.size()) == 0)
            out.push_back(std::move(u));
    return out;
}

void CDiscovery::Shutdown() {
    // Nothing is waited for: every receiver is told to stop before the first is joined.
    for (auto& e : m_engines)
        e->StopNow();
    // Leaves no engines behind, so the destructor's call after an explicit Shutdown() does nothing
    // and Units() then returns an empty list.
    m_engines.clear();
}

std::string FamiliesText(std::span<const Family> families) {
    std::string out;
    for (Family f : families)
        out += (out.empty() ? "" : ", ") + std::string(FamilyName(f));
    return out;
}

std::string AdaptersText(const std::vector<AdapterTarget>& adapters) {
    std::string out;
    for (const AdapterTarget& a : adapters)
        out += (out.empty() ? "" : ", ") + a.address + " (" + a.interface + ")";
    return out;
}

} // namespace orv::cli
