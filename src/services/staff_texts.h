#pragma once

#include "services/staff_result.h"

#include <QString>

// The texts of the staff page's boxes, so the page only shows them.
namespace staff_texts {

// The list worker's message: "OK", the refusal's `message`, "Sunucu hatası: {status}" or
// the error's description.
inline QString list_message(const StaffResult& r) {
    switch (r.outcome) {
    case StaffOutcome::Ok:
        return QStringLiteral("OK");
    case StaffOutcome::HttpStatus:
        return QStringLiteral("Sunucu hatası: ") + QString::number(r.status);
    default:
        return r.message;
    }
}
inline QString list_failure_title() {
    return QStringLiteral("Hata");
}

// A failed add, delete or role change: an error box for a request that got no usable
// answer, otherwise a warning box.
inline bool change_failure_is_error(const StaffResult& r) {
    return r.outcome == StaffOutcome::Failed;
}
inline QString change_failure_title(const StaffResult& r) {
    return change_failure_is_error(r) ? QStringLiteral("Bağlantı Hatası") : QStringLiteral("Hata");
}
inline QString change_failure_text(const StaffResult& r) {
    return r.outcome == StaffOutcome::HttpStatus ? QStringLiteral("Sunucu hatası.") : r.message;
}

inline QString success_title() {
    return QStringLiteral("Başarılı");
}
inline QString added_text(const QString& real_username) {
    return QStringLiteral("Personel Eklendi.\nPersonelin Giriş Adı: ") + real_username +
           QStringLiteral("\n(Otomatik olarak dükkan adı eklendi)");
}
inline QString deleted_text() {
    return QStringLiteral("Personel silindi.");
}

} // namespace staff_texts
