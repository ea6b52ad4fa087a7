// No text of a window is cut, in either language: each label, check box, radio button and
// button holds its text, and no label runs into the field it names. Measured with the fonts
// the program draws with, on every dialog as it opens and on the labels the main window
// changes as the family and mode change.
#include "core/text_codec.h"
#include "gui/control_ids.h"
#include "gui/dialogs/about_dlg.h"
#include "gui/dialogs/changepass_dlg.h"
#include "gui/dialogs/pass_dlg.h"
#include "gui/dialogs/select_network_dlg.h"
#include "gui/main_window/main_window.h"
#include "platform/ui_language.h"
#include "test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using namespace orv;
using namespace orvtest;

namespace {

// Pixels left between a label's text and the field right of it.
constexpr int LABEL_GAP = 3;

QString Where(const QWidget* w, const QString& text) {
    return QStringLiteral("%1 \"%2\" (%3x%4)").arg(w->objectName(), text).arg(w->width()).arg(w->height());
}

int TextWidth(const QWidget* w, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
    return widest;
}

// What of the window's texts does not fit: one line per cut text.
QStringList CutTexts(const QWidget& window) {
    QStringList cut;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull() ||
                label->objectName().endsWith(QLatin1String("Text"))) // the status line marks its own cut
                continue;
            const QRect room = label->contentsRect();
            if (TextWidth(label, label->text()) > room.width() ||
                label->fontMetrics().height() > room.height())
                cut << Where(label, label->text());
            // The field it names, on its line and to its right, starts after its text.
            const QWidget* field = label->buddy();
            if (field && field->y() < label->y() + label->height() &&
                label->y() < field->y() + field->height() && field->x() > label->x() &&
                label->x() + room.left() + TextWidth(label, label->text()) + LABEL_GAP > field->x())
                cut << Where(label, label->text()) + QStringLiteral(" runs into ") + field->objectName();
        } else if (const auto* choice = qobject_cast<const QAbstractButton*>(w);
                   choice && (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))) {
            if (choice->sizeHint().width() > choice->width())
                cut << Where(choice, choice->text());
        } else if (const auto* button = qobject_cast<const QPushButton*>(w);
                   button && !button->text().isEmpty()) {
            // The button's frame and margins, as the style draws them, around the text.
            QStyleOptionButton option;
            option.initFrom(button);
            const int frame =
                2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2 +
                     button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button));
            if (TextWidth(button, button->text()) + frame > button->width())
                cut << Where(button, button->text());
        } else if (const auto* frame = qobject_cast<const QGroupBox*>(w);
                   frame && !frame->title().isEmpty()) {
            if (TextWidth(frame, frame->title()) > frame->width())
                cut << Where(frame, frame->title());
        }
    }
    return cut;
}

} // namespace

class TextFitTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitWindowTests(0.1); }
    void cleanup() { SetUiLanguage(UiLanguage::English); }

    // Each dialog as the program opens it, with its own font and texts; the main window below,
    // in every family and mode.
    void everyDialogHoldsItsTexts_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<UiLanguage>("language");
        const char* const names[] = {"password", "change password", "select network", "about"};
        for (int i = 0; i < int(std::size(names)); ++i) {
            QTest::addRow("%s, English", names[i]) << i << UiLanguage::English;
            QTest::addRow("%s, Korean", names[i]) << i << UiLanguage::Korean;
        }
    }
    void everyDialogHoldsItsTexts() {
        QFETCH(int, dialog);
        QFETCH(UiLanguage, language);
        SetUiLanguage(language);
        UseAdapters({{"Intel(R) Ethernet Connection I219-LM", "192.168.100.200", {0x02, 0xFC, 0, 0, 0, 1}},
                     {"wlan0", "10.214.0.1", {0x02, 0xFC, 0, 0, 0, 2}}});
        const CTextCodec codec(DefaultCodePage(language));
        std::unique_ptr<QDialog> shown;
        switch (dialog) {
        case 0:
            shown = std::make_unique<CPassDlg>();
            break;
        case 1:
            shown = std::make_unique<CChangepassDlg>(codec);
            break;
        case 2:
            shown = std::make_unique<CSelectnetworkDlg>();
            break;
        default:
            shown = std::make_unique<CAboutDlg>();
            break;
        }
        const QStringList cut = CutTexts(*shown);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The relay block's labels say what the family and mode make of the fields.
    void mainWindowLabelsFitInEveryFamilyAndMode_data() {
        QTest::addColumn<UiLanguage>("language");
        QTest::newRow("English") << UiLanguage::English;
        QTest::newRow("Korean") << UiLanguage::Korean;
    }
    void mainWindowLabelsFitInEveryFamilyAndMode() {
        QFETCH(UiLanguage, language);
        CWindowFixture fx(WindowOptions().InLanguage(language).Shown());
        CZRDetectorDlg& w = *fx.w;
        for (Family family : ALL_FAMILIES) {
            QTest::mouseClick(w.control(FamilyButton(family)), Qt::LeftButton, {}, QPoint(5, 5));
            for (int mode : {IDC_MODE_CLIENT, IDC_MODE_STANDALONE, IDC_MODE_SERVER}) {
                const bool modes = w.control(mode)->isVisible();
                if (modes)
                    QTest::mouseClick(w.control(mode), Qt::LeftButton, {}, QPoint(5, 5));
                const QStringList cut = CutTexts(w);
                QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1, mode %2: %3")
                                                       .arg(int(family))
                                                       .arg(mode)
                                                       .arg(cut.join(QStringLiteral("; ")))));
                if (!modes)
                    break; // a family without modes: one look is all there is
            }
        }
    }
};

QTEST_MAIN(TextFitTests)
#include "text_fit_tests.moc"
