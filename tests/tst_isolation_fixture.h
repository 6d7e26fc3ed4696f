#pragma once

// Two shops, A and B, isolated by the server: a shared schema of their own for the case, made
// by the real "velmora-vendor add-shop" with the test server's admin account (password on
// standard input), each shop with its account and schema of views. The destructor drops the
// accounts and schemas again. `admin()` reads the shared tables as an independent oracle.

#include "database/db_connection.h"
#include "test_support.h"
#include "vendor_process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

class IsolatedShops {
public:
    struct Shop {
        int id = 0;
        QString schema;
        QString user;
        QString password;
    };

    // server_url: "mysql://admin:pass@host:port/" of the server (node 1 of a cluster);
    // node_urls: the URLs of every node (for a single server, just that one).
    IsolatedShops(const QString& server_url, const QStringList& node_urls)
        : server_(server_url), nodes_(node_urls) {
        static int serial = 0;
        tag_ = QStringLiteral("vi%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        shared = tag_ + QStringLiteral("_data");
        admin_name_ = tag_ + QStringLiteral("_admin");
        a = {0, tag_ + QStringLiteral("_a"), tag_ + QStringLiteral("_ua"),
             QStringLiteral("pwA") + tag_};
        b = {0, tag_ + QStringLiteral("_b"), tag_ + QStringLiteral("_ub"),
             QStringLiteral("pwB") + tag_};
        a.id = add_shop(QStringLiteral("Dükkân A"), a, &error);
        if (!error.isEmpty()) return;
        b.id = add_shop(QStringLiteral("Dükkân B"), b, &error);
        if (!error.isEmpty()) return;
        QUrl admin_url(server_);
        admin_url.setPath(QLatin1Char('/') + shared);
        error = testsupport::open_raw_connection(admin_url.toString(), admin_name_);
    }

    ~IsolatedShops() {
        QSqlDatabase::database(admin_name_, false).close();
        QSqlDatabase::removeDatabase(admin_name_);
        const QString conn = tag_ + QStringLiteral("_cleanup");
        if (testsupport::open_raw_connection(server_, conn).isEmpty()) {
            QSqlQuery q(QSqlDatabase::database(conn, false));
            for (const QString& user : {a.user, b.user, extra_user_})
                if (!user.isEmpty())
                    q.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(user));
            for (const QString& schema : {a.schema, b.schema, extra_schema_, shared})
                if (!schema.isEmpty())
                    q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        }
        QSqlDatabase::database(conn, false).close();
        QSqlDatabase::removeDatabase(conn);
    }

    IsolatedShops(const IsolatedShops&) = delete;
    IsolatedShops& operator=(const IsolatedShops&) = delete;

    // The admin URL as add-shop takes it: no password, the shared schema as its path.
    QString admin_url_for_cli() const {
        const QUrl u(server_);
        return QStringLiteral("mysql://%1@%2:%3/%4%5")
            .arg(u.userName(QUrl::FullyEncoded), u.host())
            .arg(u.port(3306))
            .arg(shared, u.hasQuery() ? QLatin1Char('?') + u.query(QUrl::FullyEncoded) : QString());
    }

    // Runs velmora-vendor with the arguments and standard input; its exit code, with what it
    // wrote in *out and *err.
    int run_vendor(const QStringList& args, const QString& input, QString* out, QString* err) {
        QProcess p;
        p.start(testsupport::VendorProcess::executable(),
                QStringList{QStringLiteral("--data"), vendor_.data_file()} + args);
        if (!p.waitForStarted(testsupport::WAIT_MS)) {
            *err = p.errorString();
            return -1;
        }
        p.write(input.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(testsupport::WAIT_MS);
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // add-shop for one more shop; its id, or 0 with the reason in *failure.
    int add_shop(const QString& name, const Shop& shop, QString* failure) {
        const QUrl u(server_);
        QString out;
        QString err;
        const int code = run_vendor(
            {QStringLiteral("add-shop"), QStringLiteral("--name"), name,
             QStringLiteral("--db-host"), u.host(), QStringLiteral("--db-port"),
             QString::number(u.port(3306)), QStringLiteral("--db-user"), shop.user,
             QStringLiteral("--db-name"), shop.schema, QStringLiteral("--db-admin-url"),
             admin_url_for_cli(), QStringLiteral("--db-account-host"), QStringLiteral("127.0.0.1")},
            u.password() + QLatin1Char('\n') + shop.password + QLatin1Char('\n'), &out, &err);
        if (code != 0) {
            *failure = QStringLiteral("add-shop exited with %1: %2").arg(code).arg(err);
            return 0;
        }
        return out.trimmed().toInt();
    }

    // A third shop for a case that needs one more run of add-shop; dropped at the end.
    Shop extra_shop() {
        Shop c{0, tag_ + QStringLiteral("_c"), tag_ + QStringLiteral("_uc"),
               QStringLiteral("pwC") + tag_};
        extra_schema_ = c.schema;
        extra_user_ = c.user;
        return c;
    }

    // The shop's URL on node `node` (0-based), as the login hands it out.
    QString url_of(const Shop& shop, int node = 0) const {
        const QUrl u(nodes_.value(node, server_));
        // The server's transport options (its CA) come along.
        return QStringLiteral("mysql://%1:%2@%3:%4/%5%6")
            .arg(shop.user, shop.password, u.host())
            .arg(u.port(3306))
            .arg(shop.schema,
                 u.hasQuery() ? QLatin1Char('?') + u.query(QUrl::FullyEncoded) : QString());
    }

    QSqlDatabase admin() const { return QSqlDatabase::database(admin_name_, false); }

    QString shared;
    Shop a;
    Shop b;
    QString error;

private:
    QString server_;
    QStringList nodes_;
    QString tag_;
    QString admin_name_;
    QString extra_schema_;
    QString extra_user_;
    testsupport::VendorProcess vendor_;
};
