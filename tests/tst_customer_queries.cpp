// The customer operations of the data layer on SQLite and MariaDB: the folded name and phone
// search, rows that any other writer stored or renamed, debts and payments stored whole or not at
// all, two desks at once, and deletion. Rows are checked with plain SQL.
#include "database/customer_queries.h"
#include "database/write_once.h"
#include "support/database_fixture.h"

#include <QScopeGuard>
#include <QSet>
#include <QUrl>

namespace {

// Stores through the data layer, which also keeps the customer's search key; rows written with
// raw_exec() do not pass through it.
qint64 add_customer(const QString& name, int shop_id = 1, const QString& phone = {}) {
    Customer c;
    c.shop_id = shop_id;
    c.full_name = name;
    c.phone = phone;
    return queries::insert_customer(db_manager.get_session(), c);
}

// Keeps the order the query returns, so the comparisons below also check the sorting.
QStringList names_found(const QString& search, int shop_id = 1) {
    QStringList out;
    for (const Customer& c : queries::customer_list(db_manager.get_session(), shop_id, search))
        out << c.full_name;
    return out;
}

CustomerTransaction entry(qint64 customer_id, const char* type, double amount,
                          const QString& unit = QStringLiteral("TL")) {
    CustomerTransaction t;
    t.customer_id = customer_id;
    t.transaction_type = QString::fromLatin1(type);
    t.amount = amount;
    t.currency = unit;
    return t;
}

// A trigger that makes the next statement of the given kind on `customers` fail, as a
// server-side failure in the middle of an operation would.
void fail_on(const DbFixture& fx, const QString& event) {
    // The message 'refused' is what a test can look for in the reported error. Both forms stop the
    // one statement and leave the transaction open, so earlier changes go only if the operation
    // itself rolls back. The event also ends up in the trigger's name, fail_UPDATE or fail_DELETE,
    // by which a test can drop it.
    if (fx.mysql)
        fx.raw_exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %1 ON customers FOR EACH ROW "
                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")
                        .arg(event));
    else
        fx.raw_exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %1 ON customers BEGIN SELECT "
                                   "RAISE(ABORT, 'refused'); END")
                        .arg(event));
}

} // namespace

// Every test opens a fixture of its own, so that counts over whole tables can be checked exactly.
// The _data functions repeat a test for SQLite and MariaDB with the same expectations;
// server_refusing_triggers() runs on MariaDB alone, whose privileges it needs.
class TstCustomerQueries : public QObject {
    Q_OBJECT

private slots:
    void turkish_search_data();
    void turkish_search();
    void search_finds_rows_of_other_writers_data();
    void search_finds_rows_of_other_writers();
    void server_refusing_triggers();
    void debt_and_payment_move_only_lira_data() { VELMORA_BACKEND_ROWS(); }
    void debt_and_payment_move_only_lira();
    void failed_balance_change_stores_no_row_data() { VELMORA_BACKEND_ROWS(); }
    void failed_balance_change_stores_no_row();
    void two_desks_at_once_lose_nothing_data() { VELMORA_BACKEND_ROWS(); }
    void two_desks_at_once_lose_nothing();
    void failed_delete_leaves_everything_data() { VELMORA_BACKEND_ROWS(); }
    void failed_delete_leaves_everything();
    void edit_changes_name_phone_and_key_data() { VELMORA_BACKEND_ROWS(); }
    void edit_changes_name_phone_and_key();
    void entry_key_holds_one_entry_data();
    void entry_key_holds_one_entry();
};

void TstCustomerQueries::turkish_search_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");
    // Dotted and dotless i fold to one letter, so ilgin and ılgın both find ILGIN. A search of
    // digits and separators goes by the digits: 0533-111 22 33 gives 05331112233, which lies
    // within 905331112233, the digits of the stored +90 (533) 111-22-33. The search y_z finds
    // nothing although the folded name yuzde holds yuz, which shows that the underscore is no
    // wildcard.
    const struct {
        const char* tag;
        const char* search;
        // Listed in the order of the stored bytes, not of the Turkish alphabet: ÇİÇEK comes last
        // because Ç begins with a byte above the ASCII letters.
        QStringList found;
    } rows[] = {
        {"ayse", "ayse", {"Ayşe Kaya"}},
        {"AYŞE", "AYŞE", {"Ayşe Kaya"}},
        {"ayşe", "ayşe", {"Ayşe Kaya"}},
        {"ilgin", "ilgin", {"ILGIN"}},
        {"ılgın", "ılgın", {"ILGIN"}},
        {"çiçek", "çiçek", {"ÇİÇEK"}},
        {"cicek", "cicek", {"ÇİÇEK"}},
        {"ay in any case", "ay", {"Ayşe Kaya", "Hülya Aydın", "KAYA AYHAN"}},
        {"percent literal", "%", {"Yüzde %50_İndirim"}},
        {"underscore literal", "0_i", {"Yüzde %50_İndirim"}},
        {"underscore matches no other letter", "y_z", {}},
        {"backslash literal", "\\", {"Ters \\ Bölü"}},
        {"escape sign literal", "!", {"Dikkat! Ali"}},
        {"phone prefix", "0532", {"Ayşe Kaya", "ILGIN"}},
        {"phone without its zero", "5321234567", {"ILGIN"}},
        {"phone as formatted", "0532 123 45 67", {"ILGIN"}},
        {"phone with other separators", "0533-111 22 33", {"ÇİÇEK"}},
        {"phone in brackets", "(533)", {"ÇİÇEK"}},
        {"digits and letters search names only", "ayse 0532", {}},
        {"other shop's phone not listed", "0532999", {}},
        {"other shop not listed", "zeynep", {}},
        {"empty lists the shop",
         "",
         {"Ayşe Kaya", "Dikkat! Ali", "Hülya Aydın", "ILGIN", "KAYA AYHAN", "Ters \\ Bölü",
          "Yüzde %50_İndirim", "ÇİÇEK"}},
    };
    for (const char* backend : {"sqlite", "mariadb"})
        for (const auto& r : rows)
            QTest::addRow("%s %s", backend, r.tag)
                << QString::fromLatin1(backend) << QString::fromUtf8(r.search) << r.found;
}

void TstCustomerQueries::turkish_search() {
    QFETCH(QStringList, found);
    QFETCH(QString, search);
    OPEN_BACKEND(fx);
    // Stored out of name order, so that a list in the order of insertion would fail. The phones
    // come in several forms: with spaces, without, with country code and brackets, as the bare
    // prefix, and empty.
    const struct {
        const char* name;
        const char* phone;
    } customers[] = {{"ILGIN", "0532 123 45 67"},
                     {"Ayşe Kaya", "05321234568"},
                     {"ÇİÇEK", "+90 (533) 111-22-33"},
                     {"Hülya Aydın", "05"},
                     {"KAYA AYHAN", ""},
                     {"Yüzde %50_İndirim", "0212 444 50 50"},
                     {"Ters \\ Bölü", ""},
                     {"Dikkat! Ali", ""}};
    for (const auto& c : customers)
        add_customer(QString::fromUtf8(c.name), 1, QString::fromUtf8(c.phone));
    // The phone starts with 0532 as well, so a search that forgot the shop would list this
    // customer under the phone, the name or an empty search.
    add_customer(QStringLiteral("Zeynep"), 2, QStringLiteral("0532 999 00 00"));
    // The order is the database's order of the stored names, the same on both.
    QCOMPARE(names_found(search), found);
}

void TstCustomerQueries::search_finds_rows_of_other_writers_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("triggers");
    for (const char* backend : {"sqlite", "mariadb"}) {
        QTest::addRow("%s", backend) << QString::fromLatin1(backend) << true;
        // A server that refused the triggers, or a table restored without them.
        QTest::addRow("%s without triggers", backend) << QString::fromLatin1(backend) << false;
    }
}

void TstCustomerQueries::search_finds_rows_of_other_writers() {
    QFETCH(bool, triggers);
    OPEN_BACKEND(fx);
    // Dropped before the first customer is stored, so that no row here has been seen by a trigger;
    // the results expected below stay the same.
    if (!triggers)
        for (const char* name :
             {"customer_search_insert", "customer_search_update", "customer_search_delete"})
            fx.raw_exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(name)));
    add_customer(QStringLiteral("Ayşe Kaya"));
    // Rows written with plain SQL, as an older program or a restore writes them: no keys.
    fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, phone, "
                               "current_balance) VALUES (1, 'Şükrü Işık', '0544 111 22 33', 0), "
                               "(1, 'Öykü Çelik', NULL, 0), (2, 'Şükrü Başka', NULL, 0)"));
    QCOMPARE(names_found(QStringLiteral("sukru")), QStringList{"Şükrü Işık"});
    QCOMPARE(names_found(QStringLiteral("ŞÜKRÜ")), QStringList{"Şükrü Işık"});
    QCOMPARE(names_found(QStringLiteral("oyku")), QStringList{"Öykü Çelik"});
    QCOMPARE(names_found(QStringLiteral("05441112233")), QStringList{"Şükrü Işık"});
    QCOMPARE(names_found(QStringLiteral("k")),
             QStringList({"Ayşe Kaya", "Öykü Çelik", "Şükrü Işık"}));

    // Renamed and deleted the same way, also a customer this program keyed.
    fx.raw_exec(QStringLiteral("UPDATE customers SET full_name = 'Ümit Işık' WHERE full_name = "
                               "'Şükrü Işık'"));
    // This customer has a key for the old name. After the rename that key is out of date: "ayse"
    // must find nothing and "yildiz" must find the row, though the data layer took no part in the
    // change.
    fx.raw_exec(QStringLiteral("UPDATE customers SET full_name = 'Fatma Yıldız' WHERE "
                               "full_name = 'Ayşe Kaya'"));
    fx.raw_exec(QStringLiteral("DELETE FROM customers WHERE full_name = 'Öykü Çelik'"));
    QCOMPARE(names_found(QStringLiteral("sukru")), QStringList{});
    QCOMPARE(names_found(QStringLiteral("umit")), QStringList{"Ümit Işık"});
    QCOMPARE(names_found(QStringLiteral("ayse")), QStringList{});
    QCOMPARE(names_found(QStringLiteral("yildiz")), QStringList{"Fatma Yıldız"});
    QCOMPARE(names_found(QStringLiteral("oyku")), QStringList{});
    // A balance change is no rename: the customer keeps being found by its key.
    fx.raw_exec(QStringLiteral("UPDATE customers SET current_balance = 5 WHERE full_name = "
                               "'Ümit Işık'"));
    QCOMPARE(names_found(QStringLiteral("isik")), QStringList{"Ümit Işık"});

    // The next start makes every key current again and empties the list of pending ones.
    schema::init_db();
    QCOMPARE(names_found(QStringLiteral("umit")), QStringList{"Ümit Işık"});
    QCOMPARE(names_found(QStringLiteral("yildiz")), QStringList{"Fatma Yıldız"});
    // Ümit Işık, Fatma Yıldız and, from shop 2, Şükrü Başka: the key of the deleted Öykü Çelik has
    // to be gone.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_search_keys")).toInt(), 3);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_search_keys k JOIN "
                                      "customers c ON c.id = k.customer_id WHERE k.search_key = "
                                      "'umit isik'"))
                 .toInt(),
             1);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_search_pending")).toInt(), 0);
}

// A MariaDB user without the TRIGGER privilege: the start-up says so and goes on, and the
// search still finds what plain SQL wrote.
void TstCustomerQueries::server_refusing_triggers() {
    // Empty, because the schema has to be created by the restricted user below; tables and
    // triggers made beforehand would leave nothing to refuse.
    OPEN_MARIADB(fx, DbFixture::Setup::Empty);
    const QString database = testsupport::database_name_of(fx.url);
    const QString user = QStringLiteral("notrig_") + database;
    // The server may see a loopback client as either host.
    const QStringList hosts = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    for (const QString& host : hosts) {
        fx.raw_exec(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY 'pw'").arg(user, host));
        // The list leaves out TRIGGER. To the server an account is the pair of user and host, so
        // both hosts need their own user and grant.
        fx.raw_exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, "
                                   "ALTER, REFERENCES, LOCK TABLES ON `%1`.* TO '%2'@'%3'")
                        .arg(database, user, host));
    }
    // Also when a check below fails: the fixture's own connection back, the users gone.
    const auto restore = qScopeGuard([&] {
        // The restricted session is closed first, and db_manager is back on the fixture's address
        // before the accounts it used are dropped.
        db_manager.get_session().close();
        db_manager.init_db(fx.url);
        for (const QString& host : hosts)
            fx.raw_exec(QStringLiteral("DROP USER '%1'@'%2'").arg(user, host));
    });
    QUrl restricted(fx.url);
    restricted.setUserName(user);
    restricted.setPassword(QStringLiteral("pw"));
    QString out;
    try {
        db_manager.init_db(restricted.toString());
        // The capture starts after the connection and before the schema work, so `out` holds what
        // the start-up prints.
        testsupport::StdoutCapture capture;
        schema::init_db();
        out = capture.text();
        fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, current_balance) "
                                   "VALUES (1, 'Şükrü Işık', 0)"));
        QCOMPARE(names_found(QStringLiteral("sukru")), QStringList{"Şükrü Işık"});
    } catch (const DatabaseError& e) {
        QFAIL(qPrintable(e.text()));
    }
    QVERIFY2(out.contains(QLatin1String("Customer search triggers not created: ")),
             qPrintable(out));
    // This line has to come after the warning: a refused trigger may not end the start-up early.
    QVERIFY2(out.endsWith(QLatin1String("Database Initialized.\n")), qPrintable(out));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                      "TRIGGER_SCHEMA = DATABASE()"))
                 .toInt(),
             0);
}

void TstCustomerQueries::debt_and_payment_move_only_lira() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    // Shop 3, not the 1 that add_customer() takes by default, so that the rows show whether the
    // shop is carried along.
    const qint64 id = add_customer(QStringLiteral("Ayşe Kaya"), 3);
    CustomerTransaction debt = entry(id, CUSTOMER_DEBT, 2950);
    debt.shop_id = 3;
    debt.description = QStringLiteral("Bilezik");
    QVERIFY(queries::record_customer_transaction(s, debt));
    CustomerTransaction coins = entry(id, CUSTOMER_DEBT, 2, QStringLiteral("CEYREK_YENI"));
    coins.shop_id = 3;
    QVERIFY(queries::record_customer_transaction(s, coins));
    CustomerTransaction paid = entry(id, CUSTOMER_PAYMENT, 950.5);
    paid.shop_id = 3;
    QVERIFY(queries::record_customer_transaction(s, paid));
    QVERIFY(!s.in_transaction());

    // 2950 lira of debt less 950.5 paid gives 1999.5; the two CEYREK_YENI are stored as an entry
    // but leave the lira balance alone.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {id})
                 .toDouble(),
             1999.5);
    const QList<QVariantList> rows =
        fx.rows(QStringLiteral("SELECT shop_id, transaction_type, amount, currency, description "
                               "FROM customer_transactions ORDER BY id"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value(0).toInt(), 3);
    QCOMPARE(rows[0].value(2).toDouble(), 2950.0);
    // MariaDB hands binary-collated text back as bytes; compare it as text.
    QCOMPARE(QStringList({rows[0].value(1).toString(), rows[0].value(3).toString(),
                          rows[0].value(4).toString()}),
             QStringList({"DEBT", "TL", "Bilezik"}));
    QCOMPARE(rows[1].value(3).toString(), QStringLiteral("CEYREK_YENI"));
    QCOMPARE(rows[2].value(1).toString(), QStringLiteral("PAYMENT"));

    // A customer gone meanwhile: nothing stored.
    fx.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name) VALUES (3, 'Gidici')"));
    // The id was valid once and now points at nobody. The operation answers false rather than
    // throwing, keeps the count at the three rows from above and leaves no transaction open.
    const qint64 gone = fx.scalar(QStringLiteral("SELECT MAX(id) FROM customers")).toLongLong();
    fx.raw_exec(QStringLiteral("DELETE FROM customers WHERE id = ?"), {gone});
    CustomerTransaction late = entry(gone, CUSTOMER_DEBT, 10);
    QVERIFY(!queries::record_customer_transaction(s, late));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 3);
    QVERIFY(!s.in_transaction());
}

void TstCustomerQueries::failed_balance_change_stores_no_row() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const qint64 id = add_customer(QStringLiteral("Mehmet Öz"));
    // Set after the customer is stored. From here on the balance change fails, while the entry's
    // own insert into customer_transactions would succeed, so a row left behind would show that
    // the two are not one unit.
    fail_on(fx, QStringLiteral("UPDATE"));
    CustomerTransaction debt = entry(id, CUSTOMER_DEBT, 100);
    try {
        queries::record_customer_transaction(s, debt);
        QFAIL("the refused balance change was not reported");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.text().contains(QLatin1String("refused")), qPrintable(e.text()));
    }
    // The failed operation has to roll back before it throws; an open transaction would carry over
    // into the next call on this session.
    QVERIFY(!s.in_transaction());
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers")).toDouble(), 0.0);
    // Another unit touches no balance, so it is stored.
    CustomerTransaction has = entry(id, CUSTOMER_DEBT, 1.5, QStringLiteral("HAS"));
    // The trigger is still there, so a balance update of any kind, even by zero, would make this
    // call fail.
    QVERIFY(queries::record_customer_transaction(s, has));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 1);
}

// One desk books 25 debts of 3, the other 25 payments of 1, on the same customer, so the balance
// has to end at 75 - 25 = 50 with 50 rows. A balance read, changed in the program and written back
// could lose some of them. The amounts differ so that one loss on either side cannot cancel out.
void TstCustomerQueries::two_desks_at_once_lose_nothing() {
    OPEN_BACKEND(fx);
    const qint64 id = add_customer(QStringLiteral("Ortak Müşteri"));
    db_manager.get_session().close();
    constexpr int PER_DESK = 25;
    // Each thread writes its own slot and the slots are read after both have ended, so no lock is
    // needed.
    QString failures[2];
    QThread* desks[2];
    for (int d = 0; d < 2; ++d) {
        // `d` is copied because the loop moves on while the thread runs; the rest is captured by
        // reference and has to outlive both threads.
        desks[d] = QThread::create([&, d] {
            failures[d] = DbFixture::run_in_thread([&](Session& s) {
                for (int i = 0; i < PER_DESK; ++i) {
                    CustomerTransaction t =
                        entry(id, d == 0 ? CUSTOMER_DEBT : CUSTOMER_PAYMENT, d == 0 ? 3.0 : 1.0);
                    queries::record_customer_transaction(s, t);
                }
            });
        });
        desks[d]->start();
    }
    // Both threads are joined before the first check. A failed QVERIFY returns at once and would
    // otherwise take the captured variables from under a running thread.
    for (QThread* t : desks) {
        t->wait();
        delete t;
    }
    QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
    QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT current_balance FROM customers")).toDouble(),
             PER_DESK * 3.0 - PER_DESK * 1.0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(),
             2 * PER_DESK);
}

void TstCustomerQueries::failed_delete_leaves_everything() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const qint64 id = add_customer(QStringLiteral("Silinmeyen"));
    CustomerTransaction debt = entry(id, CUSTOMER_DEBT, 40);
    QVERIFY(queries::record_customer_transaction(s, debt));
    // The refusal hits the customer's row, while the entries in customer_transactions could be
    // deleted, so the count of 1 below shows that the deletion as a whole was undone.
    fail_on(fx, QStringLiteral("DELETE"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, queries::delete_customer(s, id));
    QVERIFY(!s.in_transaction());
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 1);
    QCOMPARE(names_found(QStringLiteral("silinmeyen")), QStringList{"Silinmeyen"});

    // The name comes from fail_on(). Without the trigger the same call has to succeed on the same
    // session and take the entries and the search key along with the customer.
    fx.raw_exec(QStringLiteral("DROP TRIGGER fail_DELETE"));
    queries::delete_customer(s, id);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 0);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_search_keys")).toInt(), 0);
}

void TstCustomerQueries::edit_changes_name_phone_and_key() {
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const qint64 id = add_customer(QStringLiteral("Ali Veli"), 1, QStringLiteral("05"));
    queries::update_customer(s, id, QStringLiteral("Gülşen Ağaoğlu"),
                             QStringLiteral("0532 123 45 67"));
    const QVariantList row =
        fx.rows(QStringLiteral("SELECT full_name, phone FROM customers")).value(0);
    QCOMPARE(QStringList({row.value(0).toString(), row.value(1).toString()}),
             QStringList({"Gülşen Ağaoğlu", "0532 123 45 67"}));
    // ğ folds to g, so agaoglu finds the new name; the old one must no longer match, or a stale
    // key was kept.
    QCOMPARE(names_found(QStringLiteral("agaoglu")), QStringList{"Gülşen Ağaoğlu"});
    QCOMPARE(names_found(QStringLiteral("veli")), QStringList{});
}

void TstCustomerQueries::entry_key_holds_one_entry_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("may_be_stored");
    QTest::addColumn<QString>("change");
    // Six changes, each with and without may_be_stored, on each backend. The helper fills the
    // backend column itself, so the lambda adds the remaining two in the order of the columns
    // above.
    for (const bool may_be_stored : {false, true})
        for (const char* change : {"none", "amount", "unit", "description", "kind", "customer"})
            add_backend_rows(
                QStringLiteral("%1 / %2").arg(
                    QLatin1String(may_be_stored ? "may be stored" : "plain"),
                    QLatin1String(change)),
                [&](QTestData& row) { row << may_be_stored << QString::fromLatin1(change); });
}

// The key of a stored debt pressed again: the same entry is reported stored without a second
// row; any other entry under that key is refused, definitely, and nothing more is stored.
void TstCustomerQueries::entry_key_holds_one_entry() {
    QFETCH(bool, may_be_stored);
    QFETCH(QString, change);
    OPEN_BACKEND(fx);
    Session& s = db_manager.get_session();
    const qint64 id = add_customer(QStringLiteral("Ayşe Kaya"));
    const qint64 other_id = add_customer(QStringLiteral("Hülya Aydın"));
    // One key for both calls, as when the same entry is sent twice; a new key would make the
    // second call a new debt.
    const QString key = new_operation_key();
    CustomerTransaction first = entry(id, CUSTOMER_DEBT, 100);
    first.shop_id = 1;
    first.description = QStringLiteral("Yüzük");
    QVERIFY(queries::record_customer_transaction_once(s, key, first));

    // Built anew instead of copied, so that it does not carry the stored id; `change` then alters
    // at most one field, and the others stay equal to the stored entry.
    CustomerTransaction again = entry(id, CUSTOMER_DEBT, 100);
    again.shop_id = 1;
    again.description = QStringLiteral("Yüzük");
    if (change == QLatin1String("amount")) again.amount = 100.5;
    if (change == QLatin1String("unit")) again.currency = QStringLiteral("CEYREK_YENI");
    if (change == QLatin1String("description")) again.description = QStringLiteral("Kolye");
    if (change == QLatin1String("kind")) again.transaction_type = QLatin1String(CUSTOMER_PAYMENT);
    if (change == QLatin1String("customer")) again.customer_id = other_id;
    if (change == QLatin1String("none")) {
        // The call fills in the id of the row already stored, so the caller ends up with the same
        // entry as after the first call. The answer is the same whichever value may_be_stored has.
        QVERIFY(queries::record_customer_transaction_once(s, key, again, may_be_stored));
        QCOMPARE(again.id, first.id);
    } else {
        try {
            queries::record_customer_transaction_once(s, key, again, may_be_stored);
            QFAIL("another entry under a stored key was reported as stored");
        } catch (const DatabaseError& e) {
            // The code tells this refusal from other database errors, and a known outcome tells
            // the caller that this entry was not stored, so there is nothing to look up.
            QCOMPARE(e.native_code(), QString::fromLatin1(queries::ENTRY_KEY_MISMATCH));
            QVERIFY(!e.outcome_unknown());
        }
    }
    QVERIFY(!s.in_transaction());
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM customer_transactions")).toInt(), 1);
    // The first customer owes 100 once and the second nothing, also where the second call named
    // 100.5, a payment or the other customer.
    QCOMPARE(fx.rows(QStringLiteral("SELECT current_balance FROM customers ORDER BY id")),
             (QList<QVariantList>{{100.0}, {0.0}}));
}

QTEST_GUILESS_MAIN(TstCustomerQueries)
#include "tst_customer_queries.moc"
