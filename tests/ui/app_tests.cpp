// Start-up guard and the adapter list: which adapter the sockets bind to and what is stored.
#include "gui/application.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/instance_guard.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <net/if.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv;
using namespace orvtest;

namespace {

// An adapter given without hardware bytes gets an empty list, which its entry text shows as "[]".
AdapterInfo Adapter(const char* description, const char* address, std::vector<std::uint8_t> hw = {}) {
    return {description, address, std::move(hw)};
}

// What another local user may have left where the guard looks for its lock file.
enum class Planted {
    // The directory does not exist yet, so the guard has to create it.
    Nothing,
    DirectoryOfAnotherUser,
    DirectoryOthersMayEnter,
    DirectoryGroupMayEnter,
    // The link's target is a directory of ours with mode 0700, so the link itself is the only
    // thing that can cause a refusal.
    SymlinkToPrivateDirectory,
    FileInsteadOfDirectory,
    LockFileOfAnotherUser,
    // The link points to a file that does not exist, so opening it with creation and following it
    // would make a file outside the guard's directory.
    LockFileSymlink,
};

constexpr uid_t OTHER_UID = 65534; // nobody

// Whether `id` has a meaning in this process's user namespace (a line of /proc/self/uid_map
// or gid_map: first id inside, first id outside, count).
bool IdMapped(const char* mapFile, unsigned long id) {
    std::ifstream in(mapFile);
    unsigned long inside = 0, outside = 0, count = 0;
    // The check id >= inside comes first because the unsigned subtraction would wrap otherwise.
    // With the line "0 1000 1" the id 65534 gives 65534 < 1, so it is not mapped; with "0 100000
    // 65536" it gives 65534 < 65536 and is.
    while (in >> inside >> outside >> count)
        if (id >= inside && id - inside < count)
            return true;
    return false;
}

// Giving a file to another user takes root, either the machine's or that of a user namespace
// that maps the other user too: scripts/in-netns makes such a namespace for a normal user
// who has subordinate ids, and one that maps only the user (no subordinate ids, or no
// newuidmap) cannot give anything away.
const char* const NO_OTHER_USER =
    "makes files of another user (uid 65534): needs root, or subordinate ids for this user in "
    "/etc/subuid and /etc/subgid and newuidmap (Debian: uidmap), which scripts/in-netns then maps";

// Both maps are checked because Plant passes OTHER_UID to chown as the user and as the group, and
// chown fails for an id that the namespace does not map.
bool MayPlantForAnotherUser() {
    return ::geteuid() == 0 && IdMapped("/proc/self/uid_map", OTHER_UID) &&
           IdMapped("/proc/self/gid_map", OTHER_UID);
}

// Names the cases in which Plant calls chown. The other cases are made with the user's own files
// and run without special rights, so the tests skip only these two.
bool PlantsForAnotherUser(Planted what) {
    return what == Planted::DirectoryOfAnotherUser || what == Planted::LockFileOfAnotherUser;
}

// Prepares `path` (a directory the guard will be asked to use) as another user would.
bool Plant(Planted what, const QString& path, const QString& scratch) {
    const QByteArray p = path.toLocal8Bit();
    // This must be the same file name that the guard forms from its name and directory, or the
    // planted lock file would go unnoticed. The guard test compares guard.Path() with the same
    // pattern.
    const QByteArray lock = p + "/" + INSTANCE_GUARD_NAME + ".lock";
    switch (what) {
    case Planted::Nothing:
        return true;
    case Planted::DirectoryOfAnotherUser:
        return ::mkdir(p, 0700) == 0 && ::chown(p, OTHER_UID, OTHER_UID) == 0;
    case Planted::DirectoryOthersMayEnter:
        // The mode is set by a separate chmod because mkdir takes the umask's bits away: with
        // umask 022, asking mkdir for 0777 would give 0755.
        return ::mkdir(p, 0700) == 0 && ::chmod(p, 0777) == 0;
    case Planted::DirectoryGroupMayEnter:
        // Mode 0750 gives the group read and enter rights and others none, so this case differs
        // from a private directory by the group bits alone.
        return ::mkdir(p, 0700) == 0 && ::chmod(p, 0750) == 0;
    case Planted::SymlinkToPrivateDirectory: {
        const QByteArray target = (scratch + QStringLiteral("/target")).toLocal8Bit();
        return ::mkdir(target, 0700) == 0 && ::symlink(target, p) == 0;
    }
    case Planted::FileInsteadOfDirectory: {
        const int fd = ::open(p, O_WRONLY | O_CREAT | O_EXCL, 0600);
        return fd >= 0 && ::close(fd) == 0;
    }
    case Planted::LockFileOfAnotherUser: {
        // The directory stays ours with mode 0700, so the owner of the lock file is the only thing
        // out of order in this case.
        if (::mkdir(p, 0700) != 0)
            return false;
        const int fd = ::open(lock, O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && ::close(fd) == 0 && ::chown(lock, OTHER_UID, OTHER_UID) == 0;
    }
    case Planted::LockFileSymlink: {
        const QByteArray target = (scratch + QStringLiteral("/elsewhere.lock")).toLocal8Bit();
        return ::mkdir(p, 0700) == 0 && ::symlink(target, lock) == 0;
    }
    }
    // Reached only for a value outside the enumeration, as each case above returns.
    return false;
}

// Gives the entry texts in list order, so a comparison checks order, number and format at once.
QStringList Entries(CZRDetectorDlg& w) {
    auto* combo = w.controlAs<QComboBox>(IDC_ADAPTER);
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

// QTest::addColumn and QFETCH need the type registered as a metatype. The macro has to stand at
// global scope, after the enumeration is defined.
Q_DECLARE_METATYPE(Planted)
Q_DECLARE_METATYPE(orv::UiLanguage)

class AppTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtimeDir;

private slots:
    // Points the runtime directory at a temporary one for the whole run, so guards built without a
    // list of places look there first and do not collide with a copy of the program that the user
    // has open. guardLooksUnderHomeLast relies on this value too.
    void initTestCase() {
        InitWindowTests(0.05);
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toLocal8Bit());
    }
    // Runs before each test function and each data row, so an adapter address stored by one does
    // not choose the adapter in the next.
    void init() { WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString()); }
    // Runs after a failed row as well, so a replaced adapter query does not reach the next test.
    void cleanup() { SetAdapterQueryOverride({}); }

    void adapterEntriesKeepSystemOrderAndFormat() {
        CWindowFixture fx(
            WindowOptions()
                .WithAdapters({Adapter("LAN Adapter", "127.0.0.1", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}),
                               Adapter("Wireless", "0.0.0.0", {})})
                .WithStartupSearch());
        CZRDetectorDlg& w = *fx.w;
        // An entry is the address, five spaces, the description and the hardware address in
        // brackets. The adapter without an address stays in the list as 0.0.0.0.
        QCOMPARE(Entries(w),
                 (QStringList{"127.0.0.1     LAN Adapter [00:1A:2B:3C:4D:5E]", "0.0.0.0     Wireless []"}));
        QCOMPARE(w.controlAs<QComboBox>(IDC_ADAPTER)->currentIndex(), 0);
        QCOMPARE(w.AdapterIp(), QString("127.0.0.1"));
        // Choosing at start-up stores nothing.
        QCOMPARE(ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP), QString());
    }

    // The adapters are a, b, c and d at indexes 0 to 3. An address that matches none of them falls
    // back to index 0, which is a at 127.0.0.3.
    void storedAddressSelectsItsAdapter_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("bound");
        QTest::newRow("stored adapter second") << "127.0.0.2" << 1 << "127.0.0.2";
        QTest::newRow("nothing stored") << "" << 0 << "127.0.0.3";
        QTest::newRow("adapter gone") << "10.0.0.5" << 0 << "127.0.0.3";
        QTest::newRow("same address twice: the later") << "127.0.0.4" << 3 << "127.0.0.4";
    }
    void storedAddressSelectsItsAdapter() {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, bound);
        // Has to be written before the window is made, because the stored address is used during
        // start-up.
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, stored);
        CWindowFixture fx(WindowOptions()
                              .WithAdapters({Adapter("a", "127.0.0.3"), Adapter("b", "127.0.0.2"),
                                             Adapter("c", "127.0.0.4"), Adapter("d", "127.0.0.4")})
                              .WithStartupSearch());
        QCOMPARE(fx.w->controlAs<QComboBox>(IDC_ADAPTER)->currentIndex(), index);
        QCOMPARE(fx.rec.Count("HHHHHHHHHHHHH Bind Success............. " + bound.toStdString()), 1);
    }

    void pickingAnAdapterStoresItAndRebinds() {
        CWindowFixture fx(WindowOptions()
                              .WithAdapters({Adapter("a", "127.0.0.3"), Adapter("b", "127.0.0.2")})
                              .WithStartupSearch());
        CZRDetectorDlg& w = *fx.w;
        const CRecorder& rec = fx.rec;
        auto* combo = w.controlAs<QComboBox>(IDC_ADAPTER);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is emitted by hand to run the window's handler.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(w.AdapterIp(), QString("127.0.0.2"));
        QCOMPARE(ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP), QString("127.0.0.2"));
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Bind Success............. 127.0.0.2"), 1);
        // The new sockets really own the new address's ports.
        CUdpSocket probe;
        QVERIFY(probe.Open());
        // The first bind has to fail because the window's socket holds that port on 127.0.0.2. The
        // second succeeds with the same probe, which shows that the rebind also released the port
        // on the old address.
        QVERIFY(!probe.Bind("127.0.0.2", SEARCH_PORT_UB3));
        QVERIFY(probe.Bind("127.0.0.3", SEARCH_PORT_UB3));
    }

    void pickingAVanishedAdapterFallsBackToTheFirst() {
        CWindowFixture fx(WindowOptions()
                              .WithAdapters({Adapter("a", "127.0.0.3"), Adapter("b", "127.0.0.2")})
                              .WithStartupSearch());
        CZRDetectorDlg& w = *fx.w;
        auto* combo = w.controlAs<QComboBox>(IDC_ADAPTER);
        // The system's list shrinks while the drop-down still holds two entries, so index 1 below
        // names an adapter that no longer exists. The pick has to read the adapters again instead
        // of relying on the entries shown.
        UseAdapters({Adapter("a", "127.0.0.3")});
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(Entries(w), QStringList{"127.0.0.3     a []"});
        QCOMPARE(ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP), QString("127.0.0.3"));
    }

    void moreThanSixteenAdaptersListNothing() {
        // The query fails when there are more adapters than it can hold.
        orv::SetAdapterQueryOverride([] { return std::optional<std::vector<AdapterInfo>>(); });
        CRecorder rec;
        CZRDetectorDlg w;
        w.OnInitDialog();
        QCOMPARE(Entries(w), QStringList{});
        QCOMPARE(w.AdapterIp(), QString());
        // With no adapter to take an address from, the bind is still tried and its failure is
        // logged.
        QCOMPARE(rec.Count("HHHHHHHHHHHHH Bind Error............. "), 1);
    }

    // Uses the real query against interfaces made with the ip tool, so it needs the right to
    // change the network namespace. The steps build on each other: the counts expected later
    // include the interfaces added earlier.
    void adapterQueryListsInterfacesInSystemOrderUpToSixteen() {
        // The test runs in its own network namespace: only loopback exists until we add
        // veth pairs (two interfaces each).
        SetAdapterQueryOverride({});
        // Loopback exists here and is still not counted, so the query leaves it out.
        QCOMPARE(QueryAdapters()->size(), std::size_t(0));
        QCOMPARE(std::system("ip link add orvd1 address 00:1a:2b:3c:4d:5e type veth peer name orvp1 && "
                             "ip addr add 10.77.0.1/24 dev orvd1 && ip addr add 10.77.0.2/24 dev orvd1"),
                 0);
        auto adapters = QueryAdapters();
        QVERIFY(adapters.has_value());
        QCOMPARE(adapters->size(), std::size_t(2));
        std::vector<std::string> names;
        for (const auto& a : *adapters)
            names.push_back(a.description);
        // System order is interface-index order.
        const bool d1First = ::if_nametoindex("orvd1") < ::if_nametoindex("orvp1");
        QCOMPARE(names, (d1First ? std::vector<std::string>{"orvd1", "orvp1"}
                                 : std::vector<std::string>{"orvp1", "orvd1"}));
        const auto& d1 = (*adapters)[d1First ? 0 : 1];
        const auto& p1 = (*adapters)[d1First ? 1 : 0];
        QCOMPARE(AdapterEntryText(d1), std::string("10.77.0.1     orvd1 [00:1A:2B:3C:4D:5E]"));
        QCOMPARE(p1.address, std::string("0.0.0.0"));
        QCOMPARE(p1.hardware.size(), std::size_t(6));

        // A labelled address is its own entry, with its interface's hardware address.
        QCOMPARE(std::system("ip addr add 10.78.0.1/24 dev orvd1 label orvd1:1"), 0);
        adapters = QueryAdapters();
        QCOMPARE(adapters->size(), std::size_t(3));
        const auto alias = std::find_if(adapters->begin(), adapters->end(),
                                        [](const AdapterInfo& a) { return a.description == "orvd1:1"; });
        QVERIFY(alias != adapters->end());
        QCOMPARE(AdapterEntryText(*alias), std::string("10.78.0.1     orvd1:1 [00:1A:2B:3C:4D:5E]"));
        // Takes the label away again so that the count is back to 2 before more pairs are added.
        QCOMPARE(std::system("ip addr del 10.78.0.1/24 dev orvd1 label orvd1:1"), 0);

        QCOMPARE(
            std::system(
                "for i in 2 3 4 5 6 7 8; do ip link add orvd$i type veth peer name orvp$i || exit 1; done"),
            0);
        // Seven more pairs are 14 interfaces, and with the first two that makes exactly 16, the
        // largest number the query still answers.
        QCOMPARE(QueryAdapters()->size(), std::size_t(16));
        // The ninth pair makes 18. The query then gives no value at all, not a list cut off at 16.
        QCOMPARE(std::system("ip link add orvd9 type veth peer name orvp9"), 0);
        QVERIFY(!QueryAdapters().has_value());
        // Deleting one end of a veth pair removes its peer too, so nine deletions clear all 18
        // interfaces.
        QCOMPARE(std::system("for i in 1 2 3 4 5 6 7 8 9; do ip link del orvd$i; done"), 0);
    }

    void aboutBoxOpensFromTheWindowAndClosesWithOk() {
        UseAdapters({});
        CZRDetectorDlg w;
        QString caption;
        // The timer has to be set before OnAbout, which blocks in the box's own event loop. The
        // function runs inside that loop, and its click is what lets OnAbout return.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            caption = box->windowTitle();
            QTest::mouseClick(static_cast<CDialogBase*>(box)->control(1), Qt::LeftButton);
        });
        w.OnAbout();
        QCOMPARE(caption, QString("About Orvanta Detector"));
    }

    void closeBoxAlsoStopsEverything() {
        CWindowFixture fx(WindowOptions().WithAdapters({Adapter("a", "127.0.0.1")}).WithStartupSearch());
        CZRDetectorDlg& w = *fx.w;
        w.show();
        // Waits until the receiver has really started; otherwise the check after closing would
        // also pass for one that never ran.
        QTRY_VERIFY(w.ReceiverRunning(Family::Relay));
        w.close();
        // Closing the window counts as a rejected dialog, and the sockets of all families have to
        // be closed by the time close returns.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        for (Family f : ALL_FAMILIES)
            QVERIFY(!w.Engine().Socket(f).IsOpen());
        QVERIFY(!w.ReceiverRunning(Family::Relay));
    }

    void secondInstanceIsRefused_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << UiLanguage::English << QStringLiteral("Program is already running.");
        QTest::newRow("Korean") << UiLanguage::Korean << QStringLiteral("프로그램이 이미 실행 중입니다.");
    }
    void secondInstanceIsRefused() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, text);
        // Held by this same process, so the lock has to keep two guards apart even when they are
        // not in different processes.
        const CInstanceGuard first;
        QVERIFY(first.Acquired());
        SetUiLanguage(language);
        // A failed QCOMPARE returns from the function early, so the language is put back by a
        // scope guard and later tests still see English texts.
        const auto restore = qScopeGuard([] { SetUiLanguage(UiLanguage::English); });
        CRecorder rec;
        QCOMPARE(RunDetector(), 0);
        // The message id is the same in both languages and only its text differs. RunDetector
        // returns 0 here, so a refused start is not reported as an error.
        QCOMPARE(rec.Messages(), std::vector<int>{107});
        QCOMPARE(rec.MessageTexts(), QStringList{text});
    }

    void guardUsesOnlyAPlaceNoOneElseCanHavePrepared_data() {
        QTest::addColumn<Planted>("planted");
        QTest::addColumn<bool>("firstPlaceUsed");
        // The only row in which the first place is used. In the others the guard has to pass over
        // it and take the second.
        QTest::newRow("nothing there: created private") << Planted::Nothing << true;
        QTest::newRow("directory of another user") << Planted::DirectoryOfAnotherUser << false;
        QTest::newRow("directory others may enter") << Planted::DirectoryOthersMayEnter << false;
        QTest::newRow("directory the group may enter") << Planted::DirectoryGroupMayEnter << false;
        QTest::newRow("symbolic link to a private directory") << Planted::SymlinkToPrivateDirectory << false;
        QTest::newRow("a file in its place") << Planted::FileInsteadOfDirectory << false;
        QTest::newRow("lock file of another user") << Planted::LockFileOfAnotherUser << false;
        QTest::newRow("lock file is a symbolic link") << Planted::LockFileSymlink << false;
    }
    void guardUsesOnlyAPlaceNoOneElseCanHavePrepared() {
        QFETCH(Planted, planted);
        QFETCH(bool, firstPlaceUsed);
        // Skips just the rows that need chown; the remaining rows run for a normal user as well.
        if (PlantsForAnotherUser(planted) && !MayPlantForAnotherUser())
            QSKIP(NO_OTHER_USER);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString first = scratch.filePath(QStringLiteral("first"));
        // Nothing is planted here, so when the first place is refused the guard has to create this
        // directory itself.
        const QString second = scratch.filePath(QStringLiteral("second"));
        QVERIFY(Plant(planted, first, scratch.path()));

        const CInstanceGuard guard(INSTANCE_GUARD_NAME, {first.toStdString(), second.toStdString()});
        QVERIFY(guard.Acquired());
        const QString used = firstPlaceUsed ? first : second;
        QCOMPARE(QString::fromStdString(guard.Path()),
                 used + QStringLiteral("/") + INSTANCE_GUARD_NAME + ".lock");
        // The place it created is private; the lock file is ours.
        struct stat dir {};
        // lstat does not follow links, so a symbolic link to a good directory would fail the
        // S_ISDIR check below.
        QCOMPARE(::lstat(used.toLocal8Bit(), &dir), 0);
        QVERIFY(S_ISDIR(dir.st_mode));
        // The mode has to be exactly 0700, with no bit for the group or others.
        QCOMPARE(dir.st_mode & 0777, mode_t(0700));
        QCOMPARE(dir.st_uid, ::geteuid());
        struct stat lock {};
        QCOMPARE(::lstat(guard.Path().c_str(), &lock), 0);
        QVERIFY(S_ISREG(lock.st_mode));
        QCOMPARE(lock.st_uid, ::geteuid());
        // A second copy finds the same place and is refused.
        const CInstanceGuard second_copy(INSTANCE_GUARD_NAME, {first.toStdString(), second.toStdString()});
        QVERIFY(second_copy.HeldElsewhere());
    }

    void guardWithoutATrustworthyPlaceIsUnguardedNotAcquired() {
        if (!MayPlantForAnotherUser())
            QSKIP(NO_OTHER_USER);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString first = scratch.filePath(QStringLiteral("first"));
        const QString second = scratch.filePath(QStringLiteral("second"));
        // The two places fail for different reasons, one by the owner of the directory and one by
        // the owner of the lock file, so no usable place is left.
        QVERIFY(Plant(Planted::DirectoryOfAnotherUser, first, scratch.path()));
        QVERIFY(Plant(Planted::LockFileOfAnotherUser, second, scratch.path()));
        const CInstanceGuard guard(INSTANCE_GUARD_NAME, {first.toStdString(), second.toStdString()});
        // Having no place is a state of its own. A caller that looked only at Acquired could not
        // tell it from a lock held by another copy.
        QVERIFY(guard.Unguarded());
        QVERIFY(!guard.Acquired());
        QVERIFY(!guard.HeldElsewhere());
        QVERIFY(guard.Path().empty());
    }

    void unguardedStartRunsAndSaysSoInTheStatusLine_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("status");
        QTest::newRow("English")
            << UiLanguage::English
            << QStringLiteral(
                   "A second copy of the program cannot be prevented: no private place for its lock file.");
        QTest::newRow("Korean")
            << UiLanguage::Korean
            << QStringLiteral(
                   "잠금 파일을 둘 안전한 곳이 없어 프로그램이 두 번 실행되는 것을 막을 수 없습니다.");
    }
    void unguardedStartRunsAndSaysSoInTheStatusLine() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, status);
        if (!MayPlantForAnotherUser())
            QSKIP(NO_OTHER_USER);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString planted = scratch.filePath(QStringLiteral("planted"));
        QVERIFY(Plant(Planted::DirectoryOfAnotherUser, planted, scratch.path()));
        // The planted directory becomes the only place, so the guard made inside RunDetector has
        // nowhere to fall back to.
        SetGuardPlacesOverride({planted.toStdString()});
        const auto restore = qScopeGuard([] {
            SetGuardPlacesOverride({});
            SetUiLanguage(UiLanguage::English);
        });
        SetUiLanguage(language);
        UseAdapters({Adapter("a", "127.0.0.1")});
        CRecorder rec;
        QString shown;
        bool opened = false;
        // Runs inside the event loop that RunDetector starts, so it has to be queued before that
        // call. It reads the status line while the window exists, then closes it so that
        // RunDetector can return.
        QTimer::singleShot(0, [&] {
            // The cast gives null when the modal widget is something else, such as a message box,
            // and the test then fails on opened.
            auto* w = qobject_cast<CZRDetectorDlg*>(QApplication::activeModalWidget());
            opened = w != nullptr;
            if (!w)
                return;
            shown = w->StatusText();
            w->close();
        });
        QCOMPARE(RunDetector(), 0);
        QVERIFY(opened);
        QCOMPARE(shown, status);
        // The start goes on without a message box; the status line is the only notice.
        QCOMPARE(rec.Messages(), std::vector<int>{});
    }

    void guardLooksUnderHomeLast() {
        const QByteArray savedHome = qgetenv("HOME");
        // qgetenv gives a null array for a variable that is not set, and the restore step uses
        // this to unset it again instead of leaving it set but empty.
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            if (savedCache.isNull())
                qunsetenv("XDG_CACHE_HOME");
            else
                qputenv("XDG_CACHE_HOME", savedCache);
        });
        qputenv("HOME", "/home/someone");
        // With this variable unset, the cache place is expected under .cache in the home
        // directory.
        qunsetenv("XDG_CACHE_HOME");
        char host[256] = {};
        // The buffer starts as zeros and its last byte is never offered to gethostname, so the
        // name ends in a zero even if it was cut short.
        QCOMPARE(::gethostname(host, sizeof host - 1), 0);
        const std::vector<GuardPlace> places = DefaultGuardPlaces();
        QCOMPARE(places.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(places[0].directory), m_runtimeDir.path());
        // For user id 1000 this is /tmp/orvanta-1000, so each user has a directory name of their
        // own.
        QCOMPARE(places[1].directory, "/tmp/orvanta-" + std::to_string(::geteuid()));
        QCOMPARE(places[2].directory, std::string("/home/someone/.cache/OrvantaDetector-") + host);
        // Only the place under the home directory may need its parent made.
        QVERIFY(!places[0].createParent && !places[1].createParent && places[2].createParent);
    }

    void settingsFileIsForTheUserOnly_data() {
        QTest::addColumn<int>("modeBefore"); // -1: no file yet
        QTest::addColumn<bool>("writeFirst");
        // The only row without a file beforehand. It has to write first, because the reading
        // branch expects a Host value that only a prepared file contains.
        QTest::newRow("created by a write") << -1 << true;
        // Reading alone has to tighten the mode as well, not just writing.
        QTest::newRow("readable by all, then read") << 0644 << false;
        QTest::newRow("readable by all, then written") << 0644 << true;
        QTest::newRow("group may read and write") << 0660 << false;
        QTest::newRow("others may write") << 0602 << false;
        QTest::newRow("private already") << 0600 << true;
    }
    void settingsFileIsForTheUserOnly() {
        QFETCH(int, modeBefore);
        QFETCH(bool, writeFirst);
        const QString path = SettingsFilePath();
        QVERIFY(path.endsWith(QStringLiteral("Halvery_OrvantaDetector/OrvantaDetector.ini")));
        QFile::remove(path);
        if (modeBefore >= 0) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Registration]\nHost=reg.example\n");
            f.close();
            // The mode is set after the file is made, because the mode of a new file depends on
            // the umask.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(modeBefore)), 0);
        }
        if (writeFirst)
            WriteProfileString(QStringLiteral("Registration"), QStringLiteral("AccessWord"),
                               QStringLiteral("wordkey"));
        else
            QCOMPARE(ReadSetting(QStringLiteral("Registration/Host"), QString()).toString(),
                     QStringLiteral("reg.example"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits, so only the permission bits are compared.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        // A later save (Qt writes a new file and renames it) keeps it private.
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QStringLiteral("127.0.0.1"));
        QCOMPARE(ReadProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP), QStringLiteral("127.0.0.1"));
        // Looked up by path again, because the rename may have put a different file there with a
        // mode of its own.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QFile::remove(path);
    }

    // The guard is held in a child process that is then killed. SIGKILL lets no destructor run, so
    // the lock has to be given up by the system when the process ends.
    void guardIsReleasedWhenItsProcessIsKilled() {
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const CInstanceGuard held;
            const char ok = held.Acquired() ? '1' : '0';
            // The byte is sent only after the guard has been tried. Without it the parent could
            // try first and get the lock itself.
            [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
            ::pause();
            ::_exit(0);
        }
        char ok = 0;
        // Blocks until the child reports, so from here on the child is known to hold the lock.
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
        QCOMPARE(ok, '1');
        // This temporary guard is destroyed at the end of the statement and so cannot affect the
        // later attempt.
        QVERIFY(!CInstanceGuard().Acquired());
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been waited for, so it is certainly gone and its files are closed. Trying
        // right after kill could still find the lock held.
        QVERIFY(CInstanceGuard().Acquired());
        ::close(ready[0]);
        ::close(ready[1]);
    }
};

// With the widgets module in use, this macro creates a QApplication, which the windows in these
// tests need.
QTEST_MAIN(AppTest)
#include "app_tests.moc"
