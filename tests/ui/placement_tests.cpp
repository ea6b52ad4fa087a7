// The main window on small and high-DPI screens: it opens within the screen, every control
// can be reached, a larger window gives its room to the list, and the window comes back
// where the user left it. The screen is virtual: ORV_TEST_SCREEN="WIDTHxHEIGHT@SCALE" in
// device pixels (default 1366x768@1).
#include "gui/base/window_fit.h"
#include "gui/control_ids.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace orv;
using namespace orvtest;

namespace {

// Sizes are kept in device pixels, while Qt reports screen geometry in logical pixels. Logical()
// converts: 2560x1600 at scale 2 gives 1280x800.
struct VirtualScreen {
    QSize pixels{1366, 768};
    int scale = 1;
    QSize Logical() const { return pixels / scale; }
};

VirtualScreen ScreenFromEnvironment() {
    VirtualScreen s;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)@(\\d+)$"))
                                          .match(qEnvironmentVariable("ORV_TEST_SCREEN"));
    if (m.hasMatch()) {
        s.pixels = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        s.scale = m.captured(3).toInt();
    }
    return s;
}

// Initialised before main() runs, so main() can build the screen configuration from it and the
// tests can later compare against the same values.
const VirtualScreen SCREEN = ScreenFromEnvironment();

// The widget's whole rectangle in window coordinates. It is not clipped, and for a widget inside
// the scroll area it moves with the scroll position.
QRect InWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The geometry is a stored setting that outlives a window. Overwriting it with an empty value
// keeps one test's placement from reaching the next.
void ForgetPlacement() {
    WriteSetting(QStringLiteral("Window/Geometry"), QByteArray());
}

} // namespace

// QtTest calls init() before each test function and each data row, so a stored placement does not
// survive from one to the next. A test about restoring therefore opens both of its windows within
// one function.
class CPlacementTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InitWindowTests(0.1);
        // The virtual screen is the one the test asked for.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), SCREEN.Logical());
        // The screen configuration has a dpr of 1, so the ratio seen here comes from
        // QT_SCALE_FACTOR alone.
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), qreal(SCREEN.scale));
    }
    void init() { ForgetPlacement(); }
    void cleanupTestCase() { ForgetPlacement(); }

    void opensWithinTheScreenWithEveryControlReachableByTab() {
        CWindowFixture fx(WindowOptions().Shown());
        // The Tab walk starts from the focus widget, and there is one only while a window of the
        // application is active.
        QVERIFY(fx.Active());
        CZRDetectorDlg& w = *fx.w;
        // The available area excludes desktop panels, and frameGeometry() includes the title bar
        // and borders, so the frame has to fit too.
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY2(screen.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                    .arg(w.frameGeometry().width())
                                                                    .arg(w.frameGeometry().height())
                                                                    .arg(screen.width())
                                                                    .arg(screen.height())));
        // The status line is inside the window, below the scrolled controls.
        auto* bar = w.findChild<QStatusBar*>();
        QVERIFY(w.rect().contains(InWindow(bar)));

        // Tab, as the user presses it, through the whole chain: each control it reaches is
        // scrolled into view.
        auto* scroller = w.findChild<QScrollArea*>();
        QVERIFY(scroller);
        QWidget* viewport = scroller->viewport();
        // Where the walk begins. Coming back to this widget means the Tab chain has gone full
        // circle.
        QWidget* first = QApplication::focusWidget();
        QVERIFY(first);
        QSet<QWidget*> reached;
        // The count bounds the walk in case focus never returns to the first widget.
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            QVERIFY(f);
            // Mapped to the viewport, so the current scroll position counts: a control still
            // scrolled off the top would have a negative y. The control has to be visible whole,
            // not just in part.
            const QRect seen(f->mapTo(viewport, QPoint(0, 0)), f->size());
            QVERIFY2(viewport->rect().contains(seen), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                                                     .arg(f->objectName())
                                                                     .arg(seen.x())
                                                                     .arg(seen.y())
                                                                     .arg(seen.width())
                                                                     .arg(seen.height())
                                                                     .arg(viewport->width())
                                                                     .arg(viewport->height())));
            // Inserted before the check for the end, so the starting widget counts as reached as
            // well.
            reached.insert(f);
            if (f == first)
                break;
        }
        QVERIFY(reached.contains(w.control(IDC_CLOSE)));
        QVERIFY(reached.contains(w.control(IDC_SEARCH)));
    }

    void largerWindowGivesItsRoomToTheList() {
        CWindowFixture fx(WindowOptions().Shown());
        CZRDetectorDlg& w = *fx.w;
        const int barHeight = w.findChild<QStatusBar*>()->sizeHint().height();
        // TemplateSize() covers the scrolled page alone. The status bar lies outside it, so its
        // height is added to get the window size at which the page has exactly its template size.
        const QSize natural(w.TemplateSize().width(), w.TemplateSize().height() + barHeight);
        w.resize(natural);
        // The layout follows a resize through the event loop, hence the waiting form of the
        // comparison.
        QTRY_COMPARE(w.findChild<QScrollArea*>()->widget()->size(), w.TemplateSize());
        // Reads the positions anew on each call, so one lambda serves before, after and the
        // repeated comparison at the end.
        const auto places = [&w] {
            QHash<int, QRect> r;
            for (int id :
                 {IDC_ADAPTER, IDC_SEARCH, IDC_FILTER, IDC_LIST, IDC_IP, IDC_SAVE_SETTING, IDC_CLOSE})
                r.insert(id, InWindow(w.control(id)));
            return r;
        };
        const QHash<int, QRect> before = places();

        const QSize more(160, 120);
        w.resize(natural + more);
        // The list has to grow by exactly 160 by 120, the whole of what the window gained. Once
        // this holds the layout has settled, and the other positions can be read without waiting.
        QTRY_COMPARE(InWindow(w.List()).size(), before[IDC_LIST].size() + more);
        const QHash<int, QRect> after = places();
        QCOMPARE(after[IDC_LIST].topLeft(), before[IDC_LIST].topLeft());
        for (int id : {IDC_ADAPTER, IDC_SEARCH, IDC_FILTER}) // above the list: where they were
            QCOMPARE(after[id], before[id]);
        // Moved by 120 down and 0 across, with sizes unchanged.
        for (int id : {IDC_IP, IDC_SAVE_SETTING, IDC_CLOSE}) // below it: the panel moves down whole
            QCOMPARE(after[id], before[id].translated(0, more.height()));

        // Back to its natural size, everything is where the template puts it again.
        w.resize(natural);
        QTRY_COMPARE(places(), before);
    }

    void smallerWindowScrollsAndKeepsTheLayout() {
        CWindowFixture fx(WindowOptions().Shown());
        CZRDetectorDlg& w = *fx.w;
        // Less than the page needs in both directions, so both scroll bars have to appear.
        w.resize(400, 300);
        auto* scroller = w.findChild<QScrollArea*>();
        QTRY_VERIFY(scroller->verticalScrollBar()->isVisible());
        QVERIFY(scroller->horizontalScrollBar()->isVisible());
        // The list gave up what it could; below that, the page scrolls with the panel whole.
        QCOMPARE(scroller->widget()->size(), w.SmallestPage());
        // Both ends are measured in window coordinates, so the scroll offset cancels out and the
        // distance can be compared with that of a window that does not scroll.
        const int listToClose = InWindow(w.control(IDC_CLOSE)).top() - InWindow(w.List()).bottom();
        // The extra 200 leaves room for the status bar and more, so the page fits without
        // scrolling. The surplus goes to the list and must not widen the gap below it.
        w.resize(w.TemplateSize().width(), w.TemplateSize().height() + 200);
        QTRY_VERIFY(!scroller->verticalScrollBar()->isVisible());
        QCOMPARE(InWindow(w.control(IDC_CLOSE)).top() - InWindow(w.List()).bottom(), listToClose);
    }

    // What is left of a laptop's screen for the window, less a panel and the window
    // manager's title bar and borders: all of the window shows, the list with six units.
    void laptopScreenShowsTheWholeWindow_data() {
        // The height is that of the window without its frame: 768 - 40 - 25 = 703 and 800 - 40 -
        // 36 = 724. The screen widths in the row names are not used; the test takes the template's
        // width.
        QTest::addColumn<int>("height");
        QTest::newRow("1366x768, 40 px panel, openbox frame (25 px)") << 768 - 40 - 25;
        QTest::newRow("1280x800, 40 px panel, 36 px frame") << 800 - 40 - 36;
    }
    void laptopScreenShowsTheWholeWindow() {
        QFETCH(int, height);
        CUnitsFixture fx(Family::Ub3);
        std::vector<Bytes> units;
        // Ten units are more than the six rows required, so the count below is limited by the room
        // in the list and not by the number of units.
        for (std::uint8_t i = 1; i <= 10; ++i) // one address for all: every row carries a warning
            units.push_back(DeviceFind(Family::Ub3, i, {10, 0, 0, 9}, "unit"));
        fx.List(units);
        CZRDetectorDlg& w = *fx.w;
        ShowActive(w);
        w.resize(w.TemplateSize().width(), height);
        auto* scroller = w.findChild<QScrollArea*>();
        QTRY_COMPARE(w.height(), height);
        QTRY_VERIFY(!scroller->verticalScrollBar()->isVisible());
        QVERIFY(!scroller->horizontalScrollBar()->isVisible());
        // With both scroll bars hidden nothing can be scrolled into view, so these controls must
        // lie whole within the viewport as it stands.
        for (int id : {IDC_ADAPTER, IDC_SEARCH, IDC_STA_PASSWORD, IDC_STA_MAC, IDC_SAVE_SETTING, IDC_CLOSE})
            QVERIFY2(scroller->viewport()->rect().contains(QRect(
                         w.control(id)->mapTo(scroller->viewport(), QPoint(0, 0)), w.control(id)->size())),
                     qPrintable(w.control(id)->objectName()));
        QTreeView* list = w.List();
        int whole = 0;
        for (int row = 0; row < Rows(list); ++row) {
            const QRect r = RowRect(list, row);
            // QRect::bottom() is the last row of pixels inside the rectangle, hence the strict
            // comparison: in a viewport 100 high, a bottom of 99 is whole and 100 is cut off.
            whole += r.top() >= 0 && r.bottom() < list->viewport()->height() ? 1 : 0;
        }
        QVERIFY2(whole >= 6, qPrintable(QStringLiteral("%1 rows shown whole").arg(whole)));
        QVERIFY(w.rect().contains(InWindow(w.findChild<QStatusBar*>())));
    }

    // The window and its frame within the free area of the screen, whatever the frame.
    void windowFitsByItsFrame_data() {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        // 768 less a 40 pixel panel leaves 728.
        const QRect laptop(0, 0, 1366, 728); // a panel below
        // QMargins takes left, top, right, bottom. The window rectangles here are without the
        // frame, so these margins lie outside them.
        const QMargins thin(1, 20, 1, 5);
        // 728 - 20 - 5 leaves 703, just enough to show all, so the width stays. At y = 25 the
        // frame would end at 25 + 703 + 5 = 733, so the window moves up to 20.
        QTest::newRow("tall: as tall as the room leaves")
            << laptop << QRect(200, 25, 907, 845) << thin << QRect(200, 20, 907, 703);
        // 728 - 32 - 4 leaves 692, less than the 703 needed, so the page will scroll and the
        // window is widened by the 14 of the scroll bar.
        QTest::newRow("too short to show all: room for the scroll bar")
            << laptop << QRect(200, 40, 907, 845) << QMargins(4, 32, 4, 4) << QRect(200, 32, 907 + 14, 692);
        // The size fits, so only the position changes, to x = 765 and y = 323, where the frame
        // touches the right and bottom edges.
        QTest::newRow("off the right and bottom: back whole")
            << laptop << QRect(1000, 500, 600, 400) << thin << QRect(1366 - 1 - 600, 728 - 5 - 400, 600, 400);
        QTest::newRow("within: stays")
            << laptop << QRect(10, 30, 600, 400) << thin << QRect(10, 30, 600, 400);
        // The smallest size wins over the room: 360x240 stays although it overflows. The frame's
        // corner is put at the room's corner, which keeps the title bar in reach.
        QTest::newRow("room below the smallest window: the smallest, top left")
            << QRect(0, 0, 300, 200) << QRect(50, 50, 907, 845) << thin << QRect(1, 20, 360, 240);
    }
    void windowFitsByItsFrame() {
        QFETCH(QRect, room);
        QFETCH(QRect, window);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        // The smallest window, the height from which nothing needs to scroll, and the width a
        // vertical scroll bar adds. The expected rectangles above depend on these numbers.
        const WindowNeeds needs{QSize(360, 240), 703, 14};
        QCOMPARE(FitWindow(window, frame, room, needs), expected);
    }

    void windowComesBackWhereTheUserLeftIt() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Offset from the corner so that a frame has room to the left and above. The rectangle has
        // to fit the screen, or it would rightly come back changed.
        const QRect left(screen.left() + 40, screen.top() + 60, 600, 420);
        {
            CWindowFixture fx(WindowOptions().Shown());
            QVERIFY(fx.Active());
            fx.w->setGeometry(left);
            // Waits until the window has really taken the geometry before the scope ends and
            // destroys it. The second window is opened only after that.
            QTRY_COMPARE(fx.w->geometry(), left);
        }
        CWindowFixture again(WindowOptions().Shown());
        QVERIFY(again.Active());
        QCOMPARE(again.w->geometry(), left);
    }

    void windowLeftOnALargerScreenComesBackWithinThisOne() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            CWindowFixture fx(WindowOptions().Shown());
            QVERIFY(fx.Active());
            // As a larger monitor had it: wider and taller than this screen, and off its edge.
            fx.w->setGeometry(
                QRect(screen.right() - 200, screen.top() + 100, screen.width() + 500, screen.height() + 400));
        }
        CWindowFixture again(WindowOptions().Shown());
        QVERIFY(again.Active());
        // Only containment is required, frame included, as the stored rectangle cannot be kept. On
        // a 1366x768 area it was 1866x1168 at 1165,100.
        QVERIFY2(screen.contains(again.w->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(again.w->frameGeometry().x())
                                .arg(again.w->frameGeometry().y())
                                .arg(again.w->frameGeometry().width())
                                .arg(again.w->frameGeometry().height())));
    }
};

int main(int argc, char** argv) {
    // The virtual screen must be in place before the application starts.
    QTemporaryDir dir;
    // The directory is declared before the application, so it is removed only after the
    // application is gone.
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    // Width and height go in as device pixels with a dpr of 1. The scale is applied separately
    // through QT_SCALE_FACTOR, so setting it here too would count it twice.
    file.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(SCREEN.pixels.width())
                   .arg(SCREEN.pixels.height())
                   .toUtf8());
    // Closing flushes the buffered text, so the file is complete when the platform plugin reads
    // it.
    file.close();
    // Qt picks its platform plugin while QApplication is constructed, so setting this any later
    // would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    if (SCREEN.scale != 1) // the desktop's scale setting, as a high-DPI laptop has it
        qputenv("QT_SCALE_FACTOR", QByteArray::number(SCREEN.scale));
    QApplication app(argc, argv);
    CPlacementTests tests;
    // The result is the number of failed tests, so the process exits with 0 only if none failed.
    return QTest::qExec(&tests, argc, argv);
}

#include "placement_tests.moc"
