#pragma once

#include <QString>

// The messages a login result carries. What the login dialog itself shows (box titles, buttons,
// its questions) is in ui/login_texts.h.
namespace login_texts {

inline QString ok_message() {
    return QStringLiteral("Giriş Başarılı");
}
inline QString invalid_answer() {
    return QStringLiteral("Sunucudan geçersiz yanıt döndü.");
}
inline QString unknown_error() {
    return QStringLiteral("Bilinmeyen hata.");
}
inline QString server_error(int status) {
    return QStringLiteral("Sunucu hatası: ") + QString::number(status);
}
inline QString unexpected_error(const QString& e) {
    return QStringLiteral("Beklenmeyen hata: ") + e;
}

} // namespace login_texts
