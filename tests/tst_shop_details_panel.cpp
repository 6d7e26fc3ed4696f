// "Dükkân Bilgileri" in the "Cihazlar" dialog: what it shows of the workstation's settings,
// what "Kaydet" writes (an emptied field goes, so the receipt prints nothing for it), what
// "İptal" leaves, and the settings read back as the receipt takes them.
#include "services/devices/shop_details_settings.h"
#include "services/devices/workstation_settings.h"
#include "ui/device_settings_dialog.h"
#include "ui/shop_details_panel.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sends user settings of both formats to a temporary folder, so a test neither reads nor changes
// those of the person running it. QSettings::setPath() does not affect objects that already exist,
// so this has to be made before the first dialog, panel or store.
struct TempSettings {
    QTemporaryDir dir;
    TempSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
};

// Takes the text as it stands in the fields, untrimmed, in the order of the struct's members.
ShopDetails typed(ShopDetailsPanel* p) {
    return {p->address()->toPlainText(), p->phone()->text(), p->tax_office()->text(),
            p->tax_number()->text()};
}

} // namespace

class TstShopDetailsPanel : public QObject {
    Q_OBJECT
private slots:
    void dialog_has_the_section();
    void save_and_cancel_data();
    void save_and_cancel();
    void emptied_field_goes();
    void tax_number_takes_digits_only();
};

void TstShopDetailsPanel::dialog_has_the_section() {
    TempSettings settings;
    DeviceSettingsDialog dialog;
    QVERIFY(dialog.shop_panel());
    QStringList titles;
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        titles << box->title();
    QVERIFY2(titles.contains(QStringLiteral("🏪 Dükkân Bilgileri")), qPrintable(titles.join(", ")));
    // On a 1366 x 768 screen the dialog fits, its sections scrolling; "Kaydet" stays in sight.
    dialog.resize(dialog.sizeHint().boundedTo(QSize(1366, 700)));
    // A lower bound too, so the dialog cannot pass by shrinking its scrolled sections to a strip.
    QVERIFY2(dialog.height() >= 600, qPrintable(QString::number(dialog.height())));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Measured again once shown, because a layout's minimum size can make a window grow past the
    // size asked for.
    QVERIFY2(dialog.height() <= 700, qPrintable(QString::number(dialog.height())));
    // A widget's own position is relative to its parent, so the button's corner is mapped into the
    // dialog before the two rectangles are compared.
    const QRect save(dialog.save_button()->mapTo(&dialog, QPoint(0, 0)),
                     dialog.save_button()->size());
    QVERIFY(dialog.rect().contains(save));
    // A picture is saved only when the variable names a folder; otherwise this step is skipped.
    const QString shots = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!shots.isEmpty()) QVERIFY(dialog.grab().save(shots + QStringLiteral("/cihazlar.png")));
}

void TstShopDetailsPanel::save_and_cancel_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("Kaydet") << true;
    QTest::newRow("İptal") << false;
}

void TstShopDetailsPanel::save_and_cancel() {
    QFETCH(bool, save);
    TempSettings settings;
    const ShopDetails before{"Eski Adres", "0212 000 00 00", "Fatih", "1111111111"};
    shop_details_settings::save(before);
    DeviceSettingsDialog dialog;
    ShopDetailsPanel* panel = dialog.shop_panel();
    // The dialog fills the fields from the store by itself, so the settings have to be saved
    // before it is made.
    QCOMPARE(typed(panel), before);
    panel->address()->setPlainText("  Kapalıçarşı No 12  \n\n Fatih / İstanbul \n");
    panel->phone()->setText(" 0212 555 12 34 ");
    panel->tax_office()->setText("Beyazıt");
    panel->tax_number()->setText("1234567890");
    // The click goes through the dialog's own buttons. With "İptal" the fields have already been
    // changed, and the store must still hold the old values.
    QTest::mouseClick(save ? dialog.save_button() : dialog.cancel_button(), Qt::LeftButton);
    const ShopDetails after = shop_details_settings::load();
    if (!save) {
        QCOMPARE(after, before);
        return;
    }
    // Blank lines and spaces around would print as empty rows and ragged text.
    QCOMPARE(after.address, QStringLiteral("Kapalıçarşı No 12\nFatih / İstanbul"));
    QCOMPARE(after.phone, QStringLiteral("0212 555 12 34"));
    QCOMPARE(after.tax_office, QStringLiteral("Beyazıt"));
    QCOMPARE(after.tax_number, QStringLiteral("1234567890"));
    // Under "shop/" in the workstation's store, where the receipt reads them.
    const auto store = workstation_settings();
    // Reads the key directly, because load() would also agree with save() if both used a wrong
    // name.
    QSettings& raw = *store;
    QCOMPARE(raw.value("shop/tax_number").toString(), QStringLiteral("1234567890"));
}

void TstShopDetailsPanel::emptied_field_goes() {
    TempSettings settings;
    shop_details_settings::save({"Adres", "0212 000 00 00", "Fatih", "1111111111"});
    ShopDetailsPanel panel;
    panel.phone()->clear();
    // Only spaces, which must count as empty just as the cleared phone does.
    panel.tax_office()->setText("   ");
    panel.save();
    const auto store = workstation_settings();
    QSettings& raw = *store;
    // The key itself must be gone. load() gives an empty text for a missing key and for an empty
    // value alike, so only the raw store tells them apart.
    QVERIFY(!raw.contains("shop/phone"));
    QVERIFY(!raw.contains("shop/tax_office"));
    QVERIFY(raw.contains("shop/address"));
    const ShopDetails d = shop_details_settings::load();
    QVERIFY(d.phone.isEmpty());
    QVERIFY(d.tax_office.isEmpty());
    QCOMPARE(d.address, QStringLiteral("Adres"));
}

void TstShopDetailsPanel::tax_number_takes_digits_only() {
    TempSettings settings;
    ShopDetailsPanel panel;
    // Typed key by key, since setText() bypasses a field's validator. The letter and the dash drop
    // out, and of the 13 digits left the field keeps the first 11.
    QTest::keyClicks(panel.tax_number(), "12a34-567890123");
    QCOMPARE(panel.tax_number()->text(), QStringLiteral("12345678901"));
}

// Widgets need a QApplication, which this main function makes.
QTEST_MAIN(TstShopDetailsPanel)
#include "tst_shop_details_panel.moc"
