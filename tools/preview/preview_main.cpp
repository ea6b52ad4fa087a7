// template_preview [--lang en|ko] [--all] [--about] [--out file.png]
// Builds the main window's template (or the About box) with sample content and saves a
// screenshot. --all also shows the controls that start hidden.
#include "gui/base/dialog_base.h"
#include "gui/controls/ip_address_ctrl.h"
#include "gui/dialogs/about_dlg.h"
#include "gui/main_window/main_template.h"
#include "platform/ui_language.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>
#include <memory>

using namespace orv;

namespace {

// Fills controls by their template id. Those looked up with controlAs are skipped when the
// template has none of that id and type.
void FillSample(CDialogBase& dlg) {
    if (auto* list = dlg.controlAs<QTreeView>(1001)) {
        // setModel does not take ownership, so the list is made the parent and deletes the model
        // with itself.
        auto* rows = new QStandardItemModel(list);
        // Twelve headers but seven items per row: the last five columns stay empty. The last MAC
        // byte counts up in hex, giving 5e, 5f and 60.
        rows->setHorizontalHeaderLabels({"N0", "Name", "Mac", "IP", "Netmask", "Gateway", "DHCP", "Mac", "IP",
                                         "Netmask", "Gateway", "DHCP"});
        for (int row = 0; row < 3; ++row)
            rows->appendRow(
                {new QStandardItem(QString::number(row + 1)),
                 new QStandardItem(QStringLiteral("Unit %1").arg(row + 1)),
                 new QStandardItem(
                     QStringLiteral("00:1a:2b:3c:4d:%1").arg(0x5e + row, 2, 16, QLatin1Char('0'))),
                 new QStandardItem(QStringLiteral("192.168.0.%1").arg(10 + row)),
                 new QStandardItem(QStringLiteral("255.255.255.0")),
                 new QStandardItem(QStringLiteral("192.168.0.1")), new QStandardItem(QStringLiteral("0"))});
        list->setModel(rows);
        // One width per header; the loop below relies on there being twelve. Widths are set after
        // setModel because the columns don't exist before it.
        const int widths[] = {50, 100, 120, 110, 110, 110, 50, 120, 110, 110, 110, 50};
        for (int i = 0; i < 12; ++i)
            list->setColumnWidth(i, widths[i]);
    }
    if (auto* adapters = dlg.controlAs<QComboBox>(1033))
        adapters->addItem(QStringLiteral("192.168.0.10     LAN Adapter [00:1A:2B:3C:4D:5E]"));
    if (auto* types = dlg.controlAs<QComboBox>(1025))
        types->addItems({"RL_SWITCH", "RL_PUSH", "RL_SOCKET"});
    for (int id : {1030, 1031}) {
        if (auto* auth = dlg.controlAs<QComboBox>(id)) {
            auth->addItems({"WPA2", "WPA", "WEP", "NONE"});
            auth->setCurrentIndex(3);
        }
    }
    // Addresses are given as one number with the first part in the top byte: C0 A8 00 0A is
    // 192.168.0.10.
    if (auto* ip = dlg.controlAs<CIpAddressCtrl>(1003))
        ip->SetAddress(0xC0A8000A);
    if (auto* mask = dlg.controlAs<CIpAddressCtrl>(1004))
        mask->SetAddress(0xFFFFFF00);
    if (auto* gw = dlg.controlAs<CIpAddressCtrl>(1005))
        gw->SetAddress(0xC0A80001);
    dlg.SetControlText(1009, QStringLiteral("00:1a:2b:3c:4d:5e"));
    dlg.SetControlText(1012, QStringLiteral("Unit 1"));
    dlg.SetControlText(1010, QStringLiteral("relay.example.com"));
    dlg.SetControlText(1015, QStringLiteral("2057"));
    dlg.SetControlText(1035, QStringLiteral("secret"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString out = QStringLiteral("preview.png");
    bool showAll = false;
    bool about = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // An option that takes a value needs one behind it; as the last argument it is ignored.
        // Any language other than "ko" selects English. It is set here, before the dialog below is
        // built.
        if (args[i] == "--lang" && i + 1 < args.size())
            SetUiLanguage(args[++i] == "ko" ? UiLanguage::Korean : UiLanguage::English);
        else if (args[i] == "--all")
            showAll = true;
        else if (args[i] == "--about")
            about = true;
        else if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
    }

    // Declared after the application object so that it is destroyed first; Qt widgets must not
    // outlive it.
    std::unique_ptr<CDialogBase> dlg;
    if (about) {
        dlg = std::make_unique<CAboutDlg>();
    } else {
        dlg = std::make_unique<CDialogBase>(MAIN_TEMPLATE);
        FillSample(*dlg);
        if (showAll) {
            // Applies to the main window alone; with --about, --all changes nothing.
            for (int id = 1000; id <= 1049; ++id) {
                if (id != 1027) // drawn over 1026; shown one at a time by the registration panel
                    dlg->ShowControl(id, true);
            }
        }
    }
    dlg->show();
    // Lets Qt handle the events that showing the window has queued before the picture is taken.
    QApplication::processEvents();
    // The image format follows from the file name's extension. An unknown one or an unwritable
    // path makes save return false, which becomes exit code 1.
    const bool saved = dlg->grab().save(out);
    std::printf("%s %s (%dx%d)\n", saved ? "saved" : "FAILED to save", qPrintable(out), dlg->width(),
                dlg->height());
    return saved ? 0 : 1;
}
