#include "database/backup_client.h"

#include "database/database_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace {

// An option file value in double quotes, with the two characters that need it escaped.
QByteArray quoted(const QString& value) {
    QByteArray out = value.toUtf8();
    out.replace('\\', "\\\\");
    out.replace('"', "\\\"");
    return '"' + out + '"';
}

} // namespace

BackupClient::BackupClient(const DbUrl& url)
    : option_file_(std::make_unique<QTemporaryFile>(
          QDir::temp().filePath(QStringLiteral("velmora-client-XXXXXX.cnf")))) {
    // QTemporaryFile creates the file with mode 0600; the permissions are set again in case
    // a umask or a platform default says otherwise.
    if (!option_file_->open() ||
        !option_file_->setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        option_file_->write(option_file_text(url)) < 0 || !option_file_->flush())
        throw DatabaseError(QStringLiteral("Bağlantı ayarları dosyası yazılamadı: %1")
                                .arg(option_file_->errorString()));
}

BackupClient::~BackupClient() = default;

QByteArray BackupClient::option_file_text(const DbUrl& url) {
    // The first server of a cluster list; every node holds every row.
    const DbHost host = url.hosts.isEmpty() ? DbHost{url.host, url.port} : url.hosts.first();
    QByteArray text = "[client]\n";
    text += "user=" + quoted(url.user) + '\n';
    text += "password=" + quoted(url.password) + '\n';
    text += "host=" + quoted(host.host) + '\n';
    text += "port=" + QByteArray::number(host.port) + '\n';
    // Over TCP even for "localhost", where the clients would otherwise look for a socket.
    text += "protocol=TCP\n";
    // Only options that both mariadb and mariadb-dump know: either refuses an unknown one.
    text += "default-character-set=utf8mb4\n";
    // The same transport as the program's own connections: TLS with the server's certificate
    // checked (chain and host name), or plain MySQL only when the URL asks for it.
    if (!url.tls) {
        text += "skip-ssl\n";
    } else {
        text += url.ssl_ca.isEmpty() ? QByteArray("ssl-capath=/etc/ssl/certs\n")
                                     : "ssl-ca=" + quoted(url.ssl_ca) + '\n';
        text += "ssl-verify-server-cert\n";
    }
    return text;
}

QStringList BackupClient::arguments(const QStringList& extra) const {
    return QStringList{QStringLiteral("--defaults-extra-file=") + option_file_->fileName()} + extra;
}
