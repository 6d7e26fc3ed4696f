/*
 * Turns a password-free admin URL into an open session on the shared schema. check_url() judges
 * the URL, the constructor takes the schema name from it, and open_shared_tables() connects twice
 * through url_on(), which puts the password back in. The connection itself lives in the global
 * db_manager, so the returned session is usable only while this object exists.
 */
#include "admin_connection.h"

#include "database/customer_search_keys.h"
#include "database/db_url.h"
#include "database/init_db.h"
#include "shop_provisioning.h"

namespace {

// The URL without its query options and database, and the options themselves.
struct UrlParts {
    QString head; // "mysql://user@hosts"
    QString database;
    QString query; // "" or "?..."
};

UrlParts split(const QString& url) {
    UrlParts p;
    QString body = url;
    // The options are cut off first, so a slash inside them can't be mistaken for the one before
    // the database.
    const qsizetype q = body.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        p.query = body.mid(q);
        body.truncate(q);
    }
    // Skips the slashes of "://"; the next one, if present, ends the host part.
    const qsizetype start = body.indexOf(QLatin1String("://")) + 3;
    const qsizetype slash = body.indexOf(QLatin1Char('/'), start);
    p.head = slash >= 0 ? body.left(slash) : body;
    p.database = slash >= 0 ? body.mid(slash + 1) : QString();
    return p;
}

} // namespace

QString AdminConnection::check_url(const QString& url) {
    DbUrl parsed;
    try {
        parsed = DbUrl::parse(url);
    } catch (const DatabaseError& e) {
        return e.text();
    }
    if (parsed.kind != DbUrl::Kind::Mysql) return QStringLiteral("the admin URL must be mysql://");
    if (parsed.user.isEmpty()) return QStringLiteral("the admin URL names no user");
    const QString head = split(url).head;
    const QString userinfo =
        head.mid(head.indexOf(QLatin1String("://")) + 3).section(QLatin1Char('@'), 0, -2);
    // The colon test also catches "root:@host", where the password is present but empty.
    if (!parsed.password.isEmpty() || userinfo.contains(QLatin1Char(':')))
        return QStringLiteral("the admin URL must not hold a password; give it on standard input");
    // The name is later placed inside backticks in CREATE DATABASE, so it has to be checked before
    // open_shared_tables() runs.
    if (!parsed.database.isEmpty() && !shop_provisioning::valid_identifier(parsed.database))
        return QStringLiteral("the shared schema's name may hold only letters, digits and \"_\"");
    return {};
}

AdminConnection::AdminConnection(const QString& url, const QString& password)
    : url_(url), password_(password) {
    const QString named = split(url).database;
    shared_schema_ = named.isEmpty() ? QLatin1String(DEFAULT_SHARED_SCHEMA) : named;
}

AdminConnection::~AdminConnection() {
    if (db_manager.is_open()) db_manager.get_session().close();
}

QString AdminConnection::url_on(const QString& database) const {
    const UrlParts p = split(url_);
    const qsizetype at = p.head.lastIndexOf(QLatin1Char('@'));
    QString head = p.head;
    // Goes in before the last "@", turning "root@host" into "root:password@host". This needs a URL
    // with a user, which check_url() demands.
    if (!password_.isEmpty()) head.insert(at, QLatin1Char(':') + form_encode(password_));
    return head + QLatin1Char('/') + database + p.query;
}

Session& AdminConnection::open_shared_tables() {
    // Connects without a schema first, because the shared one may not exist yet.
    db_manager.init_db(url_on(QString()));
    {
        Session& server = db_manager.get_session();
        server.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4")
                        .arg(shared_schema_));
        server.close();
    }
    // Reconnects with the schema selected, so the tables are created inside it.
    db_manager.init_db(url_on(shared_schema_));
    schema::init_db();
    Session& s = db_manager.get_session();
    if (!customer_search_keys::changes_are_listed(s))
        throw DatabaseError(QStringLiteral("the customer search triggers could not be made on "
                                           "the shared tables (see the line above); the admin "
                                           "account needs the TRIGGER privilege (and SUPER or "
                                           "log_bin_trust_function_creators with binary "
                                           "logging)"));
    return s;
}
