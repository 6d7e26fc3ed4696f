// The customer list a page at a time, on SQLite and MariaDB: walking every page of a search
// gives the rows, order and count of the full read (queries::customer_list), whatever the
// page size, with the names that sit on a page boundary, rows another writer stored, renamed
// or deleted, and another shop's customers.
#include "database/customer_list_page.h"
#include "database/customer_queries.h"
#include "support/database_fixture.h"

namespace {

qint64 add_customer(const QString& name, int shop_id = 1, const QString& phone = {}) {
    Customer c;
    c.shop_id = shop_id;
    c.full_name = name;
    c.phone = phone;
    return queries::insert_customer(db_manager.get_session(), c);
}

// One line per customer, everything the list shows.
QStringList lines(const QVector<Customer>& customers) {
    QStringList out;
    for (const Customer& c : customers)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(c.id)
                   .arg(c.full_name, c.phone)
                   .arg(c.current_balance, 0, 'f', 2);
    return out;
}

// Every page of the search, each read after the last one's end.
QVector<Customer> walk(const QString& search, int limit, int shop_id = 1, int* pages = nullptr) {
    Session& s = db_manager.get_session();
    QVector<Customer> out;
    std::optional<queries::CustomerListCursor> after;
    int n = 0;
    for (;;) {
        const queries::CustomerListPage page =
            queries::customer_list_page(s, shop_id, search, after, limit);
        ++n;
        if (page.rows.size() > limit) return {}; // caught by the comparison
        out += page.rows;
        if (!page.more) break;
        if (page.rows.isEmpty() || n > 10000) return {}; // a page that says more but has none
        after = page.end();
    }
    if (pages) *pages = n;
    return out;
}

// Names that sort together: repeated names (ordered by id), case, letters beyond ASCII, a
// letter beyond U+FFFF beside one just below it, and the literal signs of a search.
const char* const NAMES[][2] = {
    {"Ayşe Kaya", "0532 123 45 67"},
    {"Ayşe Kaya", "05321234568"},
    {"Ayşe Kaya", ""},
    {"ayşe kaya", "+90 (533) 111-22-33"},
    {"AYŞE KAYA", ""},
    {"ILGIN", "0212 444 50 50"},
    {"ılgın", ""},
    {"Çiçek Işık", "0533-111 22 33"},
    {"Zeynep Ay", "0555"},
    {"Hülya Aydın", "05"},
    {"Yüzde %50_İndirim", ""},
    {"Ters \\ Bölü", ""},
    {"Ali \xef\xbc\xa1", ""},
    {"Ali \xf0\x9f\x98\x80", ""},
    {"Ali", "0532 999 11 22"},
    {"Éric Ayhan", ""},
    {"Kaya", ""},
};

void add_names() {
    for (const auto& n : NAMES)
        add_customer(QString::fromUtf8(n[0]), 1, QString::fromUtf8(n[1]));
    // Another shop's customers match the same searches and are never listed.
    add_customer(QStringLiteral("Ayşe Başka"), 2, QStringLiteral("0532 000 00 00"));
    add_customer(QStringLiteral("ILGIN"), 2);
}

const QStringList SEARCHES = {
    QString(),
    QStringLiteral("ayse"),
    QStringLiteral("AYŞE"),
    QStringLiteral("ılgın"),
    QStringLiteral("ILGIN"),
    QStringLiteral("cicek"),
    QStringLiteral("eric"),
    QStringLiteral("%"),
    QStringLiteral("_"),
    QStringLiteral("\\"),
    QStringLiteral("0532"),
    QStringLiteral("5321234567"),
    QStringLiteral("(533)"),
    QStringLiteral("zzz"),
    QStringLiteral("ay"),
    QStringLiteral("ali"),
    QStringLiteral("a"),
    QStringLiteral(" "),
};

} // namespace

class TstCustomerPages : public QObject {
    Q_OBJECT

private slots:
    void pages_give_the_full_read_data();
    void pages_give_the_full_read();
    void other_writers_show_at_the_next_load_data();
    void other_writers_show_at_the_next_load();
    void page_boundary_between_equal_names_data();
    void page_boundary_between_equal_names();
    void first_page_of_many_data();
    void first_page_of_many();
};

void TstCustomerPages::pages_give_the_full_read_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("limit");
    for (const char* backend : {"sqlite", "mariadb"})
        for (const QString& search : SEARCHES)
            for (const int limit : {1, 2, 3, 200})
                QTest::addRow("%s '%s' by %d", backend, qPrintable(search), limit)
                    << QString::fromLatin1(backend) << search << limit;
}

void TstCustomerPages::pages_give_the_full_read() {
    QFETCH(QString, search);
    QFETCH(int, limit);
    OPEN_BACKEND(fx);
    add_names();
    Session& s = db_manager.get_session();
    const QVector<Customer> full = queries::customer_list(s, 1, search);
    QCOMPARE(lines(walk(search, limit)), lines(full));
    QCOMPARE(queries::customer_list_count(s, 1, search), qint64(full.size()));
    // Never another shop's rows.
    for (const Customer& c : walk(search, limit))
        QVERIFY2(!c.full_name.contains(QStringLiteral("Başka")), qPrintable(c.full_name));
}

void TstCustomerPages::other_writers_show_at_the_next_load_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("triggers");
    for (const char* backend : {"sqlite", "mariadb"}) {
        QTest::addRow("%s", backend) << QString::fromLatin1(backend) << true;
        // A server that refused the triggers, or a table restored without them.
        QTest::addRow("%s without triggers", backend) << QString::fromLatin1(backend) << false;
    }
}

void TstCustomerPages::other_writers_show_at_the_next_load() {
    QFETCH(bool, triggers);
    OPEN_BACKEND(fx);
    if (!triggers)
        for (const char* name :
             {"customer_search_insert", "customer_search_update", "customer_search_delete"})
            fx.raw_exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(name)));
    add_names();
    Session& s = db_manager.get_session();
    // Plain SQL, as an older desk or a restore writes: new rows without keys, a keyed
    // customer renamed to sort elsewhere, another deleted, one moved to the other shop.
    fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, phone, current_balance) "
                               "VALUES (1, 'Şükrü Ayık', '0532 777 88 99', 12.5), "
                               "(1, 'Ali \xef\xbc\xa1', NULL, 0), (1, 'Ayşe Kaya', NULL, 0), "
                               "(2, 'Şükrü Başka', NULL, 0)"));
    fx.raw_exec(QStringLiteral("UPDATE customers SET full_name = 'Aaron Ayman' WHERE full_name = "
                               "'Kaya'"));
    fx.raw_exec(QStringLiteral("UPDATE customers SET full_name = 'Zübeyde' WHERE full_name = "
                               "'Hülya Aydın'"));
    fx.raw_exec(QStringLiteral("DELETE FROM customers WHERE full_name = 'Zeynep Ay'"));
    fx.raw_exec(QStringLiteral("UPDATE customers SET shop_id = 2 WHERE full_name = 'ILGIN' AND "
                               "shop_id = 1"));
    const QStringList expected_ay = {"Aaron Ayman", "Ayşe Kaya",  "Ayşe Kaya",
                                     "Ayşe Kaya",   "Ayşe Kaya",  "AYŞE KAYA",
                                     "Éric Ayhan",  "Şükrü Ayık", "ayşe kaya"};
    QStringList ay;
    for (const Customer& c : walk(QStringLiteral("ay"), 2))
        ay << c.full_name;
    QCOMPARE(ay.size(), expected_ay.size());
    QCOMPARE(QSet<QString>(ay.cbegin(), ay.cend()),
             QSet<QString>(expected_ay.cbegin(), expected_ay.cend()));
    for (const QString& search : SEARCHES + QStringList{"sukru", "aydin", "zubeyde", "ilgin"})
        for (const int limit : {1, 3, 200}) {
            const QVector<Customer> full = queries::customer_list(s, 1, search);
            QCOMPARE(lines(walk(search, limit)), lines(full));
            QCOMPARE(queries::customer_list_count(s, 1, search), qint64(full.size()));
        }
    QVERIFY(queries::customer_list(s, 1, QStringLiteral("aydin")).isEmpty());
    QCOMPARE(queries::customer_list_count(s, 1, QStringLiteral("ilgin")), 1);
    // The next start keys every row again; the pages still agree.
    schema::init_db();
    for (const QString& search : SEARCHES)
        QCOMPARE(lines(walk(search, 2)), lines(queries::customer_list(s, 1, search)));
}

void TstCustomerPages::page_boundary_between_equal_names_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("search");
    for (const char* backend : {"sqlite", "mariadb"})
        for (const char* search : {"", "mehmet"})
            QTest::addRow("%s '%s'", backend, search)
                << QString::fromLatin1(backend) << QString::fromLatin1(search);
}

// Seven customers of one name over pages of three: each page starts at the next id, none is
// read twice or left out, and the last page says that nothing follows.
void TstCustomerPages::page_boundary_between_equal_names() {
    QFETCH(QString, search);
    OPEN_BACKEND(fx);
    QList<qint64> ids;
    add_customer(QStringLiteral("Mehmet Ak"));
    for (int i = 0; i < 7; ++i)
        ids << add_customer(QStringLiteral("Mehmet Öz"));
    add_customer(QStringLiteral("Mehmet Özer"));
    int pages = 0;
    const QVector<Customer> all = walk(search, 3, 1, &pages);
    QCOMPARE(pages, 3);
    QCOMPARE(all.size(), 9);
    QList<qint64> same;
    for (const Customer& c : all)
        if (c.full_name == QStringLiteral("Mehmet Öz")) same << c.id;
    QCOMPARE(same, ids);
    QCOMPARE(all.first().full_name, QStringLiteral("Mehmet Ak"));
    QCOMPARE(all.last().full_name, QStringLiteral("Mehmet Özer"));
    // Exactly a page's worth: the page says more only when a row follows.
    Session& s = db_manager.get_session();
    const auto first = queries::customer_list_page(s, 1, search, std::nullopt, 9);
    QCOMPARE(first.rows.size(), 9);
    QVERIFY(!first.more);
    const auto after_last = queries::customer_list_page(s, 1, search, first.end(), 9);
    QVERIFY(after_last.rows.isEmpty());
    QVERIFY(!after_last.more);
}

void TstCustomerPages::first_page_of_many_data() {
    VELMORA_BACKEND_ROWS();
}

// A shop of 450 (keyed as this program writes them): the first page holds 200 rows, in
// order, and the count holds all.
void TstCustomerPages::first_page_of_many() {
    OPEN_BACKEND(fx);
    QStringList tuples;
    for (int i = 0; i < 450; ++i)
        tuples
            << QStringLiteral("(1, 'Müşteri %1', NULL, 0)").arg(449 - i, 3, 10, QLatin1Char('0'));
    fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, phone, "
                               "current_balance) VALUES ") +
                tuples.join(QStringLiteral(", ")));
    schema::init_db();
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_search_pending")).toInt(), 0);
    Session& s = db_manager.get_session();
    for (const QString& search : {QString(), QStringLiteral("musteri"), QStringLiteral("1")}) {
        const QVector<Customer> full = queries::customer_list(s, 1, search);
        const auto page = queries::customer_list_page(s, 1, search);
        QCOMPARE(page.rows.size(), std::min<qsizetype>(200, full.size()));
        QCOMPARE(lines(page.rows), lines(full.mid(0, page.rows.size())));
        QCOMPARE(page.more, full.size() > 200);
        QCOMPARE(queries::customer_list_count(s, 1, search), qint64(full.size()));
    }
    QCOMPARE(queries::customer_list_count(s, 1, QString()), 450);
}

QTEST_GUILESS_MAIN(TstCustomerPages)
#include "tst_customer_pages.moc"
