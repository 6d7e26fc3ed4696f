#pragma once

// A fresh shop database per test case (SQLite file or MariaDB database) with a raw
// connection beside the data layer, so rows can be checked with plain SQL.

#include "database/db_connection.h"
#include "database/init_db.h"
#include "test_support.h"
#include "ui/cart_delete_delegate.h"
#include "ui/custom_message_box.h"
#include "ui/pos_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

struct ShownBox {
    QString title;
    QString message;
    QString icon_type;
};

class PosFixture {
public:
    // Returns false (after QSKIP/QFAIL has been recorded) when the backend is unavailable.
    bool open(const QString& backend, int shop_id = 1) {
        if (backend == QLatin1String("mariadb")) {
            if (testsupport::mysql_server_url().isEmpty()) return false;
            url = testsupport::create_mysql_database(QStringLiteral("pos"));
        } else {
            url = QStringLiteral("sqlite:///") + dir.filePath(QStringLiteral("pos.db"));
        }
        db_manager.init_db(url);
        db_manager.set_shop_id(shop_id);
        schema::init_db();
        const QString err = testsupport::open_raw_connection(url, RAW);
        if (!err.isEmpty()) qFatal("raw connection failed: %s", qPrintable(err));
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message(), box.icon_type()});
            return box.buttons().value(0);
        });
        return true;
    }

    ~PosFixture() {
        CustomMessageBox::clear_answerer();
        if (url.isEmpty()) return;
        SessionLocal().close();
        QSqlDatabase::database(RAW).close();
        QSqlDatabase::removeDatabase(RAW);
        if (url.startsWith(QLatin1String("mysql"))) testsupport::drop_mysql_database(url);
    }

    Session& session() { return SessionLocal(); }

    QSqlQuery raw(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(QSqlDatabase::database(RAW));
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("raw SQL failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q;
    }

    QVariant raw_value(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q = raw(sql, binds);
        return q.next() ? q.value(0) : QVariant();
    }

    qint64 add_product(const QString& barcode, const QString& name, const QString& category,
                       double weight, double purity, double labor, int stock, int shop_id = 1) {
        QSqlQuery q = raw(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, "
                                         "weight_gr, base_purity, labor_milyem, stock_quantity) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {shop_id, barcode, name, category, weight, purity, labor, stock});
        return q.lastInsertId().toLongLong();
    }

    int stock_of(qint64 product_id) {
        return raw_value(QStringLiteral("SELECT stock_quantity FROM products WHERE id = ?"),
                         {product_id})
            .toInt();
    }

    int count(const QString& table) {
        return raw_value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    QString url;
    QList<ShownBox> boxes;

private:
    static constexpr const char* RAW = "pos_raw";
    QTemporaryDir dir;
};

// Opens the fixture for the current backend row or skips/fails the case.
#define POS_OPEN(fixture, ...)                                                                     \
    do {                                                                                           \
        QFETCH(QString, backend);                                                                  \
        if (backend == QLatin1String("mariadb")) VELMORA_REQUIRE_MYSQL();                          \
        QVERIFY(fixture.open(backend __VA_OPT__(, ) __VA_ARGS__));                                 \
    } while (0)

// Driving the counter page the way a cashier does.
namespace postest {

inline RatesRecord shop_rates(double has_buy = 95.0, double has_sell = 100.0) {
    RatesRecord r;
    r.insert("HAS", {"Has Altın", "", has_buy, has_sell});
    r.insert("CEYREK_YENI", {"Yeni Çeyrek", "", 290.0, 300.0});
    r.insert("22_AYAR", {"22 Ayar", "", 85.0, 90.0});
    return r;
}

inline QString cell(const POSWindow& page, int row, int col) {
    const QModelIndex index = page.cart_model()->index(row, col);
    return index.isValid() ? index.data().toString() : QStringLiteral("<none>");
}

inline int cart_rows(const POSWindow& page) {
    return page.cart_model()->rowCount();
}

inline void edit(POSWindow& page, int row, int col, const QString& text) {
    QVERIFY(page.cart_model()->setData(page.cart_model()->index(row, col), text));
}

// A cell typed into as the cashier does on a shown page: the view's editor, the text, Enter.
inline void type_into(POSWindow& page, int row, int col, const QString& text) {
    QTableView* view = page.cart_table();
    const QModelIndex index = page.cart_model()->index(row, col);
    QVERIFY(index.isValid());
    view->setCurrentIndex(index);
    view->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on Enter through a queued call.
    QTRY_COMPARE(index.data(Qt::EditRole).toString(), text);
}

// Clicks the "X" of a cart line where the view paints it.
inline void click_delete(POSWindow& page, int row) {
    QTableView* view = page.cart_table();
    const QRect cell = view->visualRect(page.cart_model()->index(row, POSWindow::COL_DELETE));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      CartDeleteDelegate::button_rect(cell).center());
}

inline void scan(POSWindow& page, const QString& code) {
    page.barcode_input()->setText(code);
    QTest::keyClick(page.barcode_input(), Qt::Key_Return);
}

inline void press_keys(POSWindow& page, const QStringList& keys) {
    static const QStringList order = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "+1"};
    for (const QString& k : keys)
        QTest::mouseClick(page.keypad_buttons().at(order.indexOf(k)), Qt::LeftButton);
}

inline QPushButton* coin_button(POSWindow& page, const QString& name) {
    for (QPushButton* b : page.coin_buttons())
        if (b->text() == QString(name).replace(' ', '\n')) return b;
    return nullptr;
}

inline ManualProductRecord manual_record(double price) {
    ManualProductRecord rec;
    rec.name = "Burma Bilezik";
    rec.category = "Bilezik";
    rec.weight = 10.5;
    rec.purity = 0.916;
    rec.labor_milyem = 0.12;
    rec.profit_tl = 50.0;
    rec.price = price;
    return rec;
}

} // namespace postest
