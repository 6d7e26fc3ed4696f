// The stock list's search on SQLite and MariaDB: after every keystroke of a text typed, grown,
// shortened and replaced, the rows shown and the count beside the field equal a plain filter
// over the shop's pieces read back with plain SQL.
#include "domain/stock_rules.h"
#include "test_support.h"
#include "tst_stock_fixture.h"

#include <QLabel>
#include <QLineEdit>

using namespace stocktest;

namespace {

// Names with Turkish letters in both cases, codes with signs, coins among the pieces (which
// the pieces table never shows) and another shop's pieces of the same names.
void fill(const DbFixture& fx) {
    const char* const names[] = {
        "22 Ayar Burma Bilezik", "BİLEZİK Hasır", "bilezik ince",    "Işıltı Yüzük",
        "ıslak kolye",           "İnci Kolye",    "Çift Taşlı Küpe", "Ceviz Küpe",
        "Tektaş Yüzük %50",      "Künye_Erkek"};
    int n = 0;
    for (int round = 0; round < 12; ++round)
        for (const char* name : names) {
            const QString code = QStringLiteral("%1-%2")
                                     .arg(round % 2 ? QStringLiteral("BLZ") : QStringLiteral("yzk"))
                                     .arg(10000 + n++);
            add_product(fx, code, QString::fromUtf8(name), QStringLiteral("Bilezik"), round % 3);
        }
    add_coin(fx, QStringLiteral("CY-1"), QStringLiteral("Yeni Çeyrek Bilezik"), 3);
    add_product(fx, QStringLiteral("BLZ-99999"), QStringLiteral("Başka Dükkan Bileziği"),
                QStringLiteral("Bilezik"), 4, 2);
}

// The shop's pieces in load order, through the plain filter of the stock rules.
QStringList plain_filter(const DbFixture& fx, const QString& text) {
    QStringList out;
    const QString folded = stock_rules::search_fold(text);
    for (const QVariantList& row :
         fx.rows(QStringLiteral("SELECT barcode, name, category FROM products WHERE shop_id = 1 "
                                "ORDER BY id"))) {
        Product p;
        p.barcode = row.value(0).toString();
        p.name = row.value(1).toString();
        p.category = row.value(2).toString();
        if (stock_rules::piece_matches(p, folded)) out << p.barcode;
    }
    return out;
}

} // namespace

class TstStockSearch : public QObject {
    Q_OBJECT
private slots:
    void every_keystroke_equals_a_plain_filter_data();
    void every_keystroke_equals_a_plain_filter();
};

void TstStockSearch::every_keystroke_equals_a_plain_filter_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("texts");
    const struct {
        const char* tag;
        QStringList texts;
    } rows[] = {
        {"typed letter by letter", {"b", "bi", "bil", "bile", "bilez", "bilezi", "bilezik"}},
        {"dotted and dotless i", {"i", "ı", "I", "İ", "ışıltı", "ISILTI", "isilti"}},
        {"accents", {"c", "ç", "çi", "ci", "cift", "çift taş", "kupe", "küpe"}},
        {"grown in the middle", {"il", "bil", "bilezik", "ezi", "lezik h", "lezik"}},
        {"shortened and replaced", {"kolye", "koly", "ko", "k", "", "yüzük", "zzz", ""}},
        {"codes and signs", {"blz", "BLZ-1", "blz-10", "yzk-100", "%", "%5", "_", "_e", "-"}},
        {"no match then more", {"xq", "xqz", "q"}},
        {"spaces", {" ", "  ", "a b", "ayar burma"}},
    };
    for (const char* backend : {"sqlite", "mariadb"})
        for (const auto& r : rows)
            QTest::addRow("%s %s", backend, r.tag) << QString::fromLatin1(backend) << r.texts;
}

void TstStockSearch::every_keystroke_equals_a_plain_filter() {
    QFETCH(QStringList, texts);
    OPEN_BACKEND(fx);
    fill(fx);
    Answers answers;
    auto page = open_page();
    show_list(*page, 0);
    auto* count = page->findChild<QLabel*>(QStringLiteral("stockPieceCount"));
    QVERIFY(count);
    QCOMPARE(count->text(), QStringLiteral("120 ürün"));
    QVERIFY(count->isVisible());
    const QRect field = page->txt_search_std()->geometry();
    QVERIFY(count->geometry().left() >= field.right());
    for (const QString& text : texts) {
        page->txt_search_std()->setText(text);
        const QStringList expected = plain_filter(fx, text);
        QCOMPARE(column_texts(page->pieces_model(), StockPiecesModel::COL_BARCODE), expected);
        QCOMPARE(count->text(), QStringLiteral("%1 ürün").arg(expected.size()));
    }
    // Typed key by key the same.
    page->txt_search_std()->clear();
    page->txt_search_std()->setFocus();
    for (const QString& text : texts) {
        page->txt_search_std()->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, page->txt_search_std(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QCOMPARE(column_texts(page->pieces_model(), StockPiecesModel::COL_BARCODE),
                 plain_filter(fx, text));
    }
}

QTEST_MAIN(TstStockSearch)
#include "tst_stock_search.moc"
