#pragma once

// What the backup tests share: the rows of every table read back with plain SQL (the
// database's own catalogue names the tables), a restore target per backend, and a shop's
// worth of data written through the data layer.

#include "database/customer_queries.h"
#include "database/queries.h"
#include "support/database_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace backup_test {

// Many products with long names, so that a dump or a copy takes several steps.
inline QString seed_bulk(const DbFixture& fx, int count) {
    QSqlDatabase db = fx.raw();
    if (!db.transaction()) return db.lastError().text();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO products (shop_id, barcode, name, category, "
                                  "weight_gr, stock_quantity) VALUES (1, ?, ?, 'Kolye', 2.5, 3)")))
        return q.lastError().text();
    for (int i = 0; i < count; ++i) {
        q.addBindValue(QStringLiteral("BULK-%1").arg(i));
        q.addBindValue(QStringLiteral("Uzun adlı altın kolye ğüşıöç %1 ").arg(i).repeated(4));
        if (!q.exec()) return q.lastError().text();
    }
    return db.commit() ? QString() : db.lastError().text();
}

// Every table's rows as sorted texts, one line per row; `blank` columns read as "*".
struct TableRows {
    QStringList columns;
    QStringList rows;
};
using Contents = QMap<QString, TableRows>;

inline QStringList tables_of(QSqlDatabase db, QString* error) {
    QSqlQuery q(db);
    const bool mysql = db.driverName() == QLatin1String("QMYSQL");
    QStringList out;
    if (!q.exec(mysql ? QStringLiteral("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite_%'"))) {
        *error = q.lastError().text();
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    out.sort();
    return out;
}

inline QStringList triggers_of(QSqlDatabase db, QString* error) {
    QSqlQuery q(db);
    const bool mysql = db.driverName() == QLatin1String("QMYSQL");
    QStringList out;
    if (!q.exec(mysql ? QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS "
                                       "WHERE TRIGGER_SCHEMA = DATABASE()")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"))) {
        *error = q.lastError().text();
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    out.sort();
    return out;
}

inline Contents contents(QSqlDatabase db, QString* error, const QStringList& blank = {}) {
    Contents out;
    for (const QString& table : tables_of(db, error)) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(table))) {
            *error = q.lastError().text();
            return out;
        }
        TableRows& t = out[table];
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            t.columns << rec.fieldName(i);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < rec.count(); ++i)
                values << (blank.contains(rec.fieldName(i)) ? QStringLiteral("*")
                           : q.isNull(i)                    ? QStringLiteral("NULL")
                                                            : q.value(i).toString());
            t.rows << values.join(QChar(0x1f));
        }
        t.rows.sort();
    }
    return out;
}

// A checksum of a table's rows, for a short failure message.
inline QByteArray checksum(const TableRows& t) {
    return QCryptographicHash::hash(t.rows.join(QLatin1Char('\n')).toUtf8(),
                                    QCryptographicHash::Sha256)
        .toHex()
        .left(16);
}

// Where a restore of this backend goes: a file that does not exist yet, or a new empty
// MariaDB database (dropped by the destructor).
class RestoreTarget {
public:
    explicit RestoreTarget(bool mysql) : mysql_(mysql) {
        static int serial = 0;
        raw_name_ = QStringLiteral("restored_%1").arg(++serial);
        if (mysql)
            url = testsupport::create_mysql_database(QStringLiteral("vbr"), &error);
        else
            url = QStringLiteral("sqlite:///") + dir_.filePath(QStringLiteral("restored.db"));
    }
    ~RestoreTarget() {
        QSqlDatabase::removeDatabase(raw_name_);
        if (mysql_ && !url.isEmpty()) testsupport::drop_mysql_database(url);
    }
    RestoreTarget(const RestoreTarget&) = delete;
    RestoreTarget& operator=(const RestoreTarget&) = delete;

    // A plain connection to what was restored.
    QSqlDatabase open(QString* failure) {
        *failure = testsupport::open_raw_connection(url, raw_name_);
        return QSqlDatabase::database(raw_name_, false);
    }
    QString sqlite_path() const { return url.mid(int(qstrlen("sqlite:///"))); }
    QString folder() const { return dir_.path(); }

    QString url;
    QString error;

private:
    bool mysql_;
    QTemporaryDir dir_;
    QString raw_name_;
};

// Two shops' products, sales and customers with transactions, through the data layer.
inline QString seed_two_shops(Session& s) {
    try {
        for (int shop = 1; shop <= 2; ++shop) {
            db_manager.set_shop_id(shop);
            s.set_shop_id(shop);
            QVector<qint64> ids;
            for (int i = 0; i < 6; ++i) {
                Product p = sample_product(QStringLiteral("S%1-%2").arg(shop).arg(i), shop, 10);
                p.name = QStringLiteral("Çeyrek Bilezik ğüşiöç %1").arg(i);
                ids << queries::insert_product(s, p);
            }
            for (int n = 0; n < 4; ++n)
                queries::record_checkout(s,
                                         n % 2 ? TransactionMode::Purchase : TransactionMode::Sale,
                                         shop, 250.5 * (n + 1),
                                         {{ids[n], QStringLiteral("S%1-%2").arg(shop).arg(n),
                                           QStringLiteral("Parça"), 1 + n % 2, 250.5}});
            for (int c = 0; c < 3; ++c) {
                Customer cu;
                cu.shop_id = shop;
                cu.full_name = QStringLiteral("Ayşe Yılmaz %1-%2").arg(shop).arg(c);
                cu.phone = QStringLiteral("0532 123 45 6%1").arg(c);
                queries::insert_customer(s, cu);
                CustomerTransaction t;
                t.shop_id = shop;
                t.customer_id = cu.id;
                t.transaction_type = QStringLiteral("DEBT");
                t.amount = 2500.5 + c;
                t.description = QStringLiteral("Borç ₺ %1").arg(c);
                queries::record_customer_transaction(s, t);
            }
        }
        db_manager.set_shop_id(1);
        s.set_shop_id(1);
    } catch (const DatabaseError& e) {
        db_manager.set_shop_id(1);
        s.set_shop_id(1);
        return e.text();
    }
    return {};
}

// Files in a folder, hidden ones included.
inline QStringList files_in(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace backup_test
