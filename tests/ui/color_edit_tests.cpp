// The coloured edit: the colours it really paints as focus and enabled state change, the
// dot completion of address entry, and the buyer placeholder pair of the main window.
#include "core/host_names.h"
#include "gui/control_ids.h"
#include "gui/controls/my_color_edit.h"
#include "gui/main_window/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

using namespace orv;
using namespace orvtest;

namespace {

// Checks an edit control by grabbing widgets into images and reading pixels, so most colour checks
// see what was painted and not what a palette promises. The tests of the lone edit build a small
// window with a second edit beside it, call Active() so that the coloured edit starts without
// focus, then change focus, mode or enabled state and sample again. The last two tests drive the
// same control inside the main window. One table-driven test calls the host name rule directly,
// without a window.
const QColor WHITE(255, 255, 255);
const QColor YELLOW(255, 255, 0);

// The background as painted: a pixel inside the frame, right of any short text.
QColor PaintedBackground(QWidget* w) {
    const QImage image = w->grab().toImage();
    // Width and coordinates are both in the image's own pixels, so the point holds under display
    // scaling. An image 200 by 24 is sampled at (194, 12); text long enough to reach that point
    // would be read as background.
    return image.pixelColor(image.width() - 6, image.height() / 2);
}

// Pixels the text put down: clearly darker than the white background.
QList<QColor> TextPixels(QWidget* w) {
    const QImage image = w->grab().toImage();
    QList<QColor> out;
    // Three pixels are skipped on each side so that the frame is not counted as text.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x) {
            const QColor c = image.pixelColor(x, y);
            // White sums to 765 and the limit is 735: a faint edge pixel (245, 245, 255) sums to
            // 745 and is dropped, pure blue with 255 is kept. Yellow sums to 510, so on a focused
            // edit the background itself would count as text.
            if (c.red() + c.green() + c.blue() < 3 * 245)
                out << c;
        }
    return out;
}

bool NoWindowOpen() {
    // Qt also lists hidden top-level widgets, so only visible ones count as open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return false;
    return true;
}

// A shown, active window with the coloured edit and a plain edit to move the focus to.
class CEditHost {
public:
    CEditHost() {
        auto* layout = new QVBoxLayout(&window);
        // Both edits are children of the window, which deletes them; the raw pointers are valid
        // only as long as the host lives.
        edit = new CMyColorEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(240, 90);
        window.show();
        window.activateWindow();
    }
    // The edit takes the focus when the window activates; each test starts from the plain edit.
    bool Active() {
        // The window must be active first: hasFocus() is false for a widget in an inactive window,
        // whatever setFocus() was asked.
        const bool active = QTest::qWaitForWindowActive(&window);
        FocusOther();
        return active && other->hasFocus();
    }
    void FocusEdit() { edit->setFocus(Qt::MouseFocusReason); }
    void FocusOther() { other->setFocus(Qt::MouseFocusReason); }

    QWidget window;
    CMyColorEdit* edit;
    QLineEdit* other;
};

} // namespace

class ColorEditTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.01); }
    // Runs after each test function and each data row, retrying for a while, so that a window left
    // open cannot take the activation from the next test.
    void cleanup() { QTRY_VERIFY(NoWindowOpen()); }

    void newControlPaintsBlueTextOnWhiteAndFollowsFocus() {
        CEditHost host;
        QVERIFY(host.Active());
        host.edit->setText(QStringLiteral("WWW"));
        QCOMPARE(PaintedBackground(host.edit), WHITE);
        const QList<QColor> text = TextPixels(host.edit);
        // Without this check an edit that painted no text would pass the loop below unnoticed.
        QVERIFY(!text.isEmpty());
        // Blue text blended into white keeps blue at 255 while red and green fall together, so a
        // half-covered pixel is about (128, 128, 255).
        for (const QColor& c : text)
            QVERIFY2(c.blue() == 255 && c.red() == c.green() && c.red() < 255, qPrintable(c.name()));

        host.FocusEdit();
        QVERIFY(host.edit->hasFocus());
        QCOMPARE(PaintedBackground(host.edit), YELLOW);
        host.FocusOther();
        QCOMPARE(PaintedBackground(host.edit), WHITE);
        // Repeated changes end where they should.
        for (int i = 0; i < 50; ++i) {
            host.FocusEdit();
            host.FocusOther();
        }
        QCOMPARE(PaintedBackground(host.edit), WHITE);
    }

    void enableStateChangesTheBackground() {
        CEditHost host;
        QVERIFY(host.Active());
        const QColor buttonFace = QApplication::palette(host.edit).color(QPalette::Active, QPalette::Button);
        // If the button colour were white, the disabled and enabled checks below could not be told
        // apart.
        QVERIFY(buttonFace != WHITE);
        QCOMPARE(host.edit->DisabledBackground(), buttonFace);
        host.edit->setEnabled(false);
        QCOMPARE(PaintedBackground(host.edit), buttonFace);
        host.edit->setEnabled(true);
        QCOMPARE(PaintedBackground(host.edit), WHITE);
    }

    void readOnlyKeepsItsBackgroundOnFocusButNotWhenDisabled() {
        CEditHost host;
        QVERIFY(host.Active());
        host.edit->setReadOnly(true);
        host.FocusEdit();
        QVERIFY(host.edit->hasFocus());
        QCOMPARE(PaintedBackground(host.edit), WHITE);
        host.FocusOther();
        QCOMPARE(PaintedBackground(host.edit), WHITE);
        host.edit->setEnabled(false);
        QCOMPARE(PaintedBackground(host.edit), host.edit->DisabledBackground());
    }

    void nonZeroModeKeepsItsColours_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("address entry") << 1;
        QTest::newRow("negative") << -1;
    }
    void nonZeroModeKeepsItsColours() {
        QFETCH(int, mode);
        CEditHost host;
        QVERIFY(host.Active());
        // The edit in the first test never gets a mode and turns yellow on focus; with 1 or -1 the
        // same focus change must leave it white.
        host.edit->SetMode(mode);
        host.FocusEdit();
        QVERIFY(host.edit->hasFocus());
        QCOMPARE(PaintedBackground(host.edit), WHITE);
        host.FocusOther();
        host.edit->setEnabled(false);
        // Not even disabling brings the button colour here, unlike in the default mode.
        QCOMPARE(PaintedBackground(host.edit), WHITE);
        host.edit->setEnabled(true);
        QCOMPARE(PaintedBackground(host.edit), WHITE);
    }

    void typedDotCompletesOnlyABareHostName_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The stored suffix begins with its own dot, so the completed text has one dot after
        // "printer1", not two.
        QTest::newRow("host name completed") << 1 << "printer1"
                                             << "printer1.lab.example";
        QTest::newRow("digits: an address being typed") << 1 << "192"
                                                        << "192.";
        QTest::newRow("already qualified") << 1 << "abc.de"
                                           << "abc.de.";
        QTest::newRow("empty") << 1 << ""
                               << ".";
        QTest::newRow("mode 0 always types the dot") << 0 << "printer1"
                                                     << "printer1.";
        QTest::newRow("negative mode types the dot") << -1 << "printer1"
                                                     << "printer1.";
    }
    void typedDotCompletesOnlyABareHostName() {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Stored before the edit is created, so the suffix is in place whenever the control reads
        // it.
        WriteProfileString(QStringLiteral("Controls"), QStringLiteral("DomainSuffix"),
                           QStringLiteral(".lab.example"));
        CEditHost host;
        QVERIFY(host.Active());
        host.edit->SetMode(mode);
        host.FocusEdit();
        // setText() leaves the caret at the end, so the dot key lands after the given text.
        host.edit->setText(before);
        QTest::keyClick(host.edit, '.');
        QCOMPARE(host.edit->text(), after);
        // Typing goes on at the end of the completed text.
        QTest::keyClick(host.edit, 'x');
        // Catches a completion that leaves the caret behind: the first row must give
        // "printer1.lab.examplex".
        QCOMPARE(host.edit->text(), after + "x");
    }

    void bareHostNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bare");
        QTest::newRow("letters and digits") << "printer1" << true;
        QTest::newRow("one letter") << "a" << true;
        // Letters outside ASCII count too; the name reaches the check as UTF-8 bytes.
        QTest::newRow("Korean letters") << "프린터" << true;
        // Digits alone may be the start of an address, which is why "192" above gets a plain dot.
        QTest::newRow("digits only") << "42" << false;
        QTest::newRow("qualified") << "abc.de" << false;
        QTest::newRow("dotted digits") << "1.2" << false;
        QTest::newRow("trailing dot") << "host." << false;
        QTest::newRow("empty") << "" << false;
    }
    void bareHostNames() {
        QFETCH(QString, text);
        QFETCH(bool, bare);
        QCOMPARE(IsBareHostName(text.toStdString()), bare);
    }

    void buyerPlaceholderIsGreyTextOnWhite() {
        CWindowFixture fx(WindowOptions().Shown());
        QVERIFY(fx.Active());
        auto* hint = fx.w->controlAs<CMyColorEdit>(IDC_BUYER_HINT);
        QVERIFY(hint);
        QCOMPARE(hint->text(), QStringLiteral("BUYER"));
        // Neither half of the pair is shown at the start, so the test shows the placeholder
        // itself.
        QVERIFY(!fx.w->IsControlShown(IDC_BUYER_HINT));
        QVERIFY(!fx.w->IsControlShown(IDC_BUYER));
        fx.w->ShowControl(IDC_BUYER_HINT, true);
        QCOMPARE(PaintedBackground(hint), WHITE);
        const QList<QColor> text = TextPixels(hint);
        QVERIFY(!text.isEmpty());
        // Equal channels mean grey. With the limit in TextPixels, each accepted value lies between
        // 205 and 244.
        for (const QColor& c : text)
            QVERIFY2(c.red() >= 205 && c.red() == c.green() && c.green() == c.blue(), qPrintable(c.name()));
    }

    void placeholderPairTradesPlaces() {
        CWindowFixture fx(WindowOptions().Shown());
        QVERIFY(fx.Active());
        auto& w = *fx.w;
        auto* hint = w.controlAs<CMyColorEdit>(IDC_BUYER_HINT);
        auto* buyer = w.controlAs<QLineEdit>(IDC_BUYER);
        w.ShowControl(IDC_BUYER_HINT, true);

        // Clicking the placeholder brings up the empty buyer edit with the caret in it.
        QTest::mouseClick(hint, Qt::LeftButton, {}, QPoint(10, hint->height() / 2));
        QVERIFY(!w.IsControlShown(IDC_BUYER_HINT));
        QVERIFY(w.IsControlShown(IDC_BUYER));
        QCOMPARE(QApplication::focusWidget(), buyer);
        // The click put the mouse on the placeholder, yet it must not keep a focus colour for its
        // next showing. It is hidden now, so the control is asked for its colour.
        QCOMPARE(hint->BackgroundColor(), WHITE);

        // Leaving it empty shows the placeholder again.
        w.control(IDC_MAC)->setFocus(Qt::MouseFocusReason);
        // Focus leaving the empty buyer edit is what swaps the pair back, with no further call
        // from the test.
        QVERIFY(w.IsControlShown(IDC_BUYER_HINT));
        QVERIFY(!w.IsControlShown(IDC_BUYER));
        QCOMPARE(w.ControlText(IDC_BUYER_HINT), QStringLiteral("BUYER"));

        // A typed name keeps the buyer edit in place.
        QTest::mouseClick(hint, Qt::LeftButton, {}, QPoint(10, hint->height() / 2));
        // The second click shows that the swap works again after a full round trip.
        QCOMPARE(QApplication::focusWidget(), buyer);
        QTest::keyClicks(buyer, QStringLiteral("Shop1"));
        w.control(IDC_MAC)->setFocus(Qt::MouseFocusReason);
        // The same focus change as before, but the edit now holds text, so the pair stays as it
        // is.
        QVERIFY(w.IsControlShown(IDC_BUYER));
        QVERIFY(!w.IsControlShown(IDC_BUYER_HINT));
        QCOMPARE(w.ControlText(IDC_BUYER), QStringLiteral("Shop1"));
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file, not a header.
QTEST_MAIN(ColorEditTest)
#include "color_edit_tests.moc"
