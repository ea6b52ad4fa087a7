// The status line at the bottom of the main window and what the program says in it.
#include "app/main_window.h"
#include "platform/settings.h"
#include "platform/sleep.h"
#include "platform/ui_language.h"
#include "resources/main_template.h"
#include "test_support.h"

#include <QAccessible>
#include <QLabel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>

Q_DECLARE_METATYPE(orv::UiLanguage)

using namespace orv;
using namespace orvtest;

namespace {

// The widget the window built for the template's control at `index`.
QWidget* TemplateWidget(CZRDetectorDlg& w, int index) {
    const ControlSpec& ctl = MAIN_TEMPLATE.controls[static_cast<std::size_t>(index)];
    const QString name =
        ctl.id == ID_NONE ? QStringLiteral("item%1").arg(index) : QStringLiteral("ctl%1").arg(ctl.id);
    return w.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

} // namespace

class StatusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SetUiLanguage(UiLanguage::English);
        SetSleepScale(0.1);
    }
    void init() {
        WriteProfileString(PROFILE_SECTION, PROFILE_ADAPTER_IP, QString());
        SetAdapterQueryOverride({});
    }

    void statusLineSitsBelowTheTemplateAndShowsText() {
        CZRDetectorDlg w;
        auto* bar = w.findChild<QStatusBar*>();
        QVERIFY(bar);
        // The template's controls keep their places; the line takes the room below them.
        const QRect templateRect = w.DialogUnitsToPixels(0, 0, MAIN_TEMPLATE.width, MAIN_TEMPLATE.height);
        for (int i = 0; i < static_cast<int>(MAIN_TEMPLATE.controls.size()); ++i) {
            const ControlSpec& ctl = MAIN_TEMPLATE.controls[static_cast<std::size_t>(i)];
            QWidget* widget = TemplateWidget(w, i);
            QVERIFY(widget);
            QCOMPARE(widget->pos(), w.DialogUnitsToPixels(ctl.x, ctl.y, ctl.w, ctl.h).topLeft());
            QVERIFY2(widget->geometry().bottom() < bar->geometry().top(), qPrintable(widget->objectName()));
        }
        QCOMPARE(bar->geometry().top(), templateRect.bottom() + 1);
        QCOMPARE(bar->geometry().left(), 0);
        QCOMPARE(bar->width(), templateRect.width());
        QVERIFY(bar->height() > 0);
        QCOMPARE(w.size(), QSize(templateRect.width(), templateRect.height() + bar->height()));

        QCOMPARE(w.StatusText(), QString());
        w.ShowStatus(QStringLiteral("Port 4714 could not be bound"));
        QCOMPARE(w.StatusText(), QStringLiteral("Port 4714 could not be bound"));
        w.ShowStatus(QStringLiteral("second text"));
        QCOMPARE(w.StatusText(), QStringLiteral("second text"));

        // What the user sees is the bar's label, shown with the window.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto labels = bar->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QVERIFY(labels[0]->isVisible());
        QCOMPARE(labels[0]->text(), QStringLiteral("second text"));
        QVERIFY(w.rect().contains(bar->geometry()));
        w.hide();
    }

    void statusLineIsAStatusBarToAssistiveTechnology_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << UiLanguage::English << QStringLiteral("Status");
        QTest::newRow("Korean") << UiLanguage::Korean << QStringLiteral("상태");
    }
    void statusLineIsAStatusBarToAssistiveTechnology() {
        QFETCH(UiLanguage, language);
        QFETCH(QString, name);
        SetUiLanguage(language);
        CZRDetectorDlg w;
        SetUiLanguage(UiLanguage::English);
        w.ShowStatus(QStringLiteral("a second copy cannot be prevented"));

        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
        QVERIFY(window);
        QAccessibleInterface* bar = nullptr;
        for (int i = 0; i < window->childCount(); ++i)
            if (window->child(i)->role() == QAccessible::StatusBar)
                bar = window->child(i);
        QVERIFY(bar);
        QCOMPARE(bar->text(QAccessible::Name), name);
        // The text itself is readable through the bar.
        QCOMPARE(bar->childCount(), 1);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("a second copy cannot be prevented"));
    }
};

QTEST_MAIN(StatusTest)
#include "status_tests.moc"
