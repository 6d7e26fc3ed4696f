#pragma once

#include "velmora_settings.h"

#include <QString>

// What the login dialog shows in its message boxes, so that the dialog stays a thin page. The
// messages of a login result itself are in services/login_texts.h.
namespace login_texts {

// Empty user name or password (warning box).
inline QString empty_fields_title() {
    return QStringLiteral("Uyarı");
}
inline QString empty_fields_text() {
    return QStringLiteral("Lütfen kullanıcı adı ve şifre giriniz.");
}

// Refusal, status, invalid body and unexpected errors (warning box, the result's message).
inline QString failed_title() {
    return QStringLiteral("Giriş Başarısız");
}

// Endpoint not reachable (question box with the buttons below).
inline QString offline_title() {
    return QStringLiteral("Bağlantı Hatası");
}
inline QString offline_question(const QString& message) {
    return QStringLiteral("Sunucuya erişilemedi.\n\nDemo/Çevrimdışı modda devam etmek ister "
                          "misiniz?\nHata: ") +
           message;
}
inline QString yes() {
    return QStringLiteral("Evet");
}
inline QString no() {
    return QStringLiteral("Hayır");
}
inline QString offline_db_url() {
    return QStringLiteral("sqlite:///jewelry_system.db");
}

// Database settings unusable (error box).
inline QString db_error_title() {
    return QStringLiteral("Hata");
}
inline QString db_error_text(const QString& e) {
    return QStringLiteral("Veritabanı bağlantısı kurulamadı:\n") + e;
}

// "Şifremi Unuttum?" (information box).
inline QString forgot_title() {
    return QStringLiteral("Bilgi");
}
inline QString forgot_text() {
    return QStringLiteral("Şifre sıfırlama talebi için lütfen sistem yöneticinizle veya\ndestek "
                          "ekibiyle iletişime geçiniz.\n\nDestek: ") +
           QString::fromUtf8(VELMORA_SUPPORT_EMAIL);
}

} // namespace login_texts
