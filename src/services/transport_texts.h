#pragma once

#include <QString>
#include <QStringList>

// What a client reports when it refuses a connection it cannot trust. Shown where a
// connection failure is shown; such a refusal never offers the offline mode.
namespace transport_texts {

inline QString certificate_refused(const QStringList& reasons) {
    return QStringLiteral("Sunucunun sertifikası doğrulanamadı: ") +
           reasons.join(QStringLiteral("; "));
}
inline QString handshake_failed(const QString& reason) {
    return QStringLiteral("Sunucuyla güvenli bağlantı kurulamadı: ") + reason;
}
inline QString plain_http_refused(const QString& url) {
    return QStringLiteral("Şifresiz bağlantıya izin verilmiyor: ") + url +
           QStringLiteral(" (sunucu adresi https:// ile başlamalı)");
}
inline QString ca_file_unreadable(const QString& path) {
    return QStringLiteral("Sertifika dosyası okunamadı: ") + path;
}

} // namespace transport_texts
