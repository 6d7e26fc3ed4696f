// A customer's debt whose outcome is unknown (its COMMIT was cut, with the debt in fact stored
// or not, and so was the lookup of its key), on the customer page through the fault relay: the
// same debt entered again is stored once, a refused reconnect is reported as unknown, another
// entry is stored on its own after a warning, and a lookup that finds the debt stored tells
// the pages once. What is stored is always read from the database.
#include "database/change_notice.h"
#include "test_support.h"
#include "tst_relayed_fixture.h"
#include "ui/custom_message_box.h"
#include "ui/customer_history_model.h"
#include "ui/customer_list_model.h"
#include "ui/customer_window.h"
#include "ui/transaction_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <functional>

namespace {

const QString UNKNOWN = QStringLiteral("doğrulanamadı");
const QString SAFE_AGAIN = QStringLiteral("Aynı kaydı tekrar girdiğinizde iki kez kaydedilmez.");
const QString MAY_BE_STORED = QStringLiteral("kaydedilmiş olabilir");
const QString NAME = QStringLiteral("Ayşe Yılmaz");
// The lookup of a key; the connection's own statements ("SET ...", "SELECT 1") differ.
const QByteArray LOOKUP = "SELECT id, shop_id, op_key";

struct Box {
    QString title;
    QString message;
};

// The customer page through the relay, one customer selected, every box answered and kept.
class Desk {
public:
    explicit Desk(Relayed& fx) : fx_(fx), window(db_manager.get_session(), 1) {
        fx.db.raw_exec(QStringLiteral("INSERT INTO customers (shop_id, full_name, "
                                      "current_balance) VALUES (1, ?, 0)"),
                       {NAME});
        customer_id = fx.db.scalar(QStringLiteral("SELECT id FROM customers")).toLongLong();
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message()});
            return box.buttons().value(0);
        });
        window.set_dialog_runner([this](QDialog& dialog) {
            if (!dialogs.isEmpty()) dialogs.takeFirst()(dialog);
            return dialog.result();
        });
        window.resize(1366, 768);
        window.show();
    }
    ~Desk() { CustomMessageBox::clear_answerer(); }

    // Loads the list, waits for it and selects the customer.
    [[nodiscard]] bool select() {
        QSignalSpy shown(&window, &CustomerWindow::customers_shown);
        window.load_customers();
        VERIFY_OR_FALSE(shown.wait(testsupport::WAIT_MS));
        CustomerListModel* m = window.list_model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex index = m->index(r);
            if (index.data(CustomerListModel::NAME_ROLE).toString() != NAME) continue;
            QListView* list = window.customer_list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
            COMPARE_OR_FALSE(window.selected_customer_id(), std::optional<qint64>(customer_id));
            return true;
        }
        VERIFY2_OR_FALSE(false, "the customer is not listed");
        return false;
    }

    // One press of "Borç / Satış Ekle" with the amount typed in TL; the box it showed, if any.
    std::optional<Box> add_debt(const QString& amount) {
        dialogs.append([=](QDialog& d) {
            auto& dialog = dynamic_cast<TransactionDialog&>(d);
            dialog.amount_input()->selectAll();
            QTest::keyClicks(dialog.amount_input(), amount);
            dialog.currency_combo()->setCurrentText(QStringLiteral("TL"));
            QTest::mouseClick(dialog.save_button(), Qt::LeftButton);
        });
        const qsizetype before = boxes.size();
        QTest::mouseClick(window.btn_debt(), Qt::LeftButton);
        if (boxes.size() == before) return std::nullopt;
        return boxes.last();
    }

    // The stored debts' amounts, in the order stored.
    QList<double> stored() const {
        QList<double> out;
        for (const QVariantList& row :
             fx_.db.rows(QStringLiteral("SELECT amount FROM customer_transactions WHERE "
                                        "customer_id = ? ORDER BY id"),
                         {customer_id}))
            out << row[0].toDouble();
        return out;
    }

    double balance() const {
        return fx_.db
            .scalar(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"),
                    {customer_id})
            .toDouble();
    }

    // The first press: the COMMIT reaches the server or not, its answer is lost, and the
    // lookup on the next connection is cut too, so the page can only say "unknown".
    [[nodiscard]] bool press_with_unknown_outcome(bool stored_then) {
        fx_.proxy->cut_at_statement("COMMIT", stored_then ? FaultProxy::Cut::AfterSent
                                                          : FaultProxy::Cut::BeforeSent);
        fx_.proxy->then_cut_at_statement(LOOKUP, FaultProxy::Cut::BeforeSent);
        const std::optional<Box> box = add_debt(QStringLiteral("250"));
        COMPARE_OR_FALSE(fx_.proxy->fired_count(), 2);
        fx_.proxy->disarm();
        VERIFY_OR_FALSE(box.has_value());
        COMPARE_OR_FALSE(box->title, QStringLiteral("Bağlantı Hatası"));
        VERIFY2_OR_FALSE(box->message.contains(UNKNOWN) && box->message.endsWith(SAFE_AGAIN),
                         qPrintable(box->message));
        COMPARE_OR_FALSE(stored(), stored_then ? QList<double>{250.0} : QList<double>{});
        return true;
    }

    Relayed& fx_;
    CustomerWindow window;
    qint64 customer_id = 0;
    QList<Box> boxes;
    QList<std::function<void(QDialog&)>> dialogs;
};

} // namespace

class TstCustomerUnsettled : public QObject {
    Q_OBJECT

private slots:
    void after_unknown_outcome_data();
    void after_unknown_outcome();
    void stored_debt_found_is_announced_once_data();
    void stored_debt_found_is_announced_once();
};

void TstCustomerUnsettled::after_unknown_outcome_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("then");
    for (const bool stored : {true, false})
        for (const char* then : {"same debt again", "refused reconnect", "another debt"})
            QTest::addRow("%s / %s", stored ? "stored" : "not stored", then)
                << stored << QString::fromLatin1(then);
}

// The relayed database and the customer page with a debt whose first press ended with an
// unknown outcome (the commit reached the server or not, as `stored` says).
#define OPEN_DESK_AFTER_UNKNOWN(fx, desk, stored)                                              \
    VELMORA_REQUIRE_MYSQL();                                                                   \
    Relayed fx;                                                                                \
    QVERIFY2(fx.db.error.isEmpty(), qPrintable(fx.db.error));                                  \
    Desk desk(fx);                                                                             \
    QVERIFY(desk.select());                                                                    \
    QVERIFY(desk.press_with_unknown_outcome(stored))

void TstCustomerUnsettled::after_unknown_outcome() {
    QFETCH(bool, stored);
    QFETCH(QString, then);
    OPEN_DESK_AFTER_UNKNOWN(fx, desk, stored);

    if (then == QLatin1String("another debt")) {
        // A different entry: the user is warned that the first may be stored, and the new one
        // is stored under a key of its own.
        const std::optional<Box> box = desk.add_debt(QStringLiteral("300"));
        QVERIFY(box.has_value());
        QCOMPARE(box->title, QStringLiteral("Uyarı"));
        QVERIFY2(box->message.contains(MAY_BE_STORED), qPrintable(box->message));
        QCOMPARE(desk.stored(), stored ? (QList<double>{250.0, 300.0}) : QList<double>{300.0});
        QCOMPARE(desk.balance(), stored ? 550.0 : 300.0);
        return;
    }
    if (then == QLatin1String("refused reconnect")) {
        fx.proxy->refuse_connections(true);
        const std::optional<Box> box = desk.add_debt(QStringLiteral("250"));
        QVERIFY(box.has_value());
        QCOMPARE(box->title, QStringLiteral("Bağlantı Hatası"));
        QVERIFY2(box->message.contains(UNKNOWN) && box->message.endsWith(SAFE_AGAIN),
                 qPrintable(box->message));
        fx.proxy->refuse_connections(false);
        QCOMPARE(desk.stored(), stored ? QList<double>{250.0} : QList<double>{});
    }
    // The same debt again: the key of the first press settles it, and it is stored once.
    const std::optional<Box> box = desk.add_debt(QStringLiteral("250"));
    QVERIFY2(!box.has_value(), qPrintable(box ? box->message : QString()));
    QCOMPARE(desk.stored(), QList<double>{250.0});
    QCOMPARE(desk.balance(), 250.0);
    QTRY_COMPARE_WITH_TIMEOUT(desk.window.history_model()->rowCount(), 1, testsupport::WAIT_MS);
}

void TstCustomerUnsettled::stored_debt_found_is_announced_once_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored by the first press") << true;
    QTest::newRow("stored by the second press") << false;
}

void TstCustomerUnsettled::stored_debt_found_is_announced_once() {
    QFETCH(bool, stored);
    OPEN_DESK_AFTER_UNKNOWN(fx, desk, stored);

    // Whatever was queued before the second press is not part of the case.
    QCoreApplication::sendPostedEvents();
    QList<QStringList> notices;
    const QMetaObject::Connection connection =
        QObject::connect(&ChangeNotifier::instance(), &ChangeNotifier::changed,
                         [&](const QStringList& tables) { notices << tables; });
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(connection); });
    const std::optional<Box> box = desk.add_debt(QStringLiteral("250"));
    QVERIFY2(!box.has_value(), qPrintable(box ? box->message : QString()));
    QCOMPARE(desk.stored(), QList<double>{250.0});
    // The notice is queued before the press returns; delivering the queue delivers it.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(QStringLiteral("customer_transactions")) &&
                 notices.first().contains(QStringLiteral("customers")),
             qPrintable(notices.first().join(QLatin1Char(' '))));
}

QTEST_MAIN(TstCustomerUnsettled)
#include "tst_customer_unsettled.moc"
