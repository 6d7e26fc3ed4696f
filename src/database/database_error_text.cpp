/*
 * Turns a DatabaseError into the Turkish text shown to the user, from the most specific source to
 * the most general: a sentence for the driver's number, otherwise one for the error's Kind. The
 * number is looked up in a MySQL or an SQLite table, depending on which database it came from. The
 * program's own errors skip both steps and keep their text. user_message joins the chosen sentence
 * with the driver's text as a detail line. Nothing is stored between calls; the result depends on
 * the error alone.
 */
#include "database/database_error_text.h"

#include "database/database_error.h"

#include <optional>

namespace {

using Kind = DatabaseError::Kind;

// Starts with a space because sentence() appends it straight after the closing full stop.
const char* const CONTACT = " Sorun sürerse sistem yöneticinize haber verin.";

// Leave `contact` false where the text itself already sends the user to the administrator, or the
// advice appears twice.
QString sentence(const char* text, bool contact = false) {
    QString s = QString::fromUtf8(text);
    if (contact) s += QString::fromUtf8(CONTACT);
    return s;
}

// Shared by both number tables and kind_text, so a duplicate reads the same whichever route finds
// it.
QString duplicate_text() {
    return sentence("Bu değer zaten kayıtlı: aynı barkod veya kod başka bir kayıtta kullanılıyor. "
                    "Farklı bir değer girip tekrar deneyin.");
}

QString unreachable_text() {
    return sentence("Veritabanı sunucusuna bağlanılamadı. Ağ bağlantısını ve sunucunun açık "
                    "olduğunu kontrol edip tekrar deneyin.",
                    true);
}

// MySQL and MariaDB server (1xxx) and client (2xxx) numbers that have a sentence of their own.
std::optional<QString> mysql_text(int code) {
    // A number without a case is no error here: nullopt lets user_text fall back to the Kind. A
    // deadlock, 1213, has no case and so gets the Conflict sentence.
    switch (code) {
    case 1451:
        return sentence("Bu kayıt başka kayıtlarda kullanıldığı için silinemez veya "
                        "değiştirilemez (örneğin satışı yapılmış bir ürün). Kaydı olduğu gibi "
                        "bırakın.");
    case 1452:
        return sentence("İşlem artık bulunmayan bir kayda bağlı; kayıt başka bir kasada silinmiş "
                        "olabilir. Listeyi yenileyip tekrar deneyin.");
    case 1062:
        return duplicate_text();
    case 1406:
        return sentence("Girilen bir değer, alanına sığmayacak kadar uzun. Metni kısaltıp tekrar "
                        "deneyin.");
    case 1048:
        return sentence("Zorunlu bir alan boş kaldı. Eksik bilgiyi girip tekrar deneyin.");
    case 1264:
    case 1366:
        return sentence("Girilen bir değer bu alana uygun değil veya izin verilen aralığın "
                        "dışında. Değeri düzeltip tekrar deneyin.");
    case 1040:
    case 1203:
        return sentence("Veritabanı sunucusu şu anda çok fazla bağlantıya hizmet veriyor. Birkaç "
                        "dakika sonra tekrar deneyin.",
                        true);
    case 1045:
        return sentence("Veritabanı kullanıcı adı veya şifresi kabul edilmedi. Programı yeniden "
                        "başlatıp tekrar giriş yapın.",
                        true);
    case 1044:
    case 1142:
    case 1143:
        return sentence("Bu işlem için veritabanı yetkisi yok. Sistem yöneticinize haber verin.");
    case 1049:
        return sentence("Dükkânın veritabanı sunucuda bulunamadı. Sistem yöneticinize haber "
                        "verin.");
    case 1146:
        return sentence("Veritabanında beklenen bir tablo yok. Programı yeniden başlatın.", true);
    // Reached only when the kind is not Lost; user_text keeps a 2026 from a broken link away from
    // this table.
    case 2026:
        return sentence("Veritabanı sunucusunun sertifikası doğrulanamadı; bağlantı kurulmadı ve "
                        "şifre gönderilmedi. Sistem yöneticinize haber verin.");
    case 3159:
        return sentence("Veritabanı sunucusu şifresiz bağlantıyı kabul etmiyor. Sistem "
                        "yöneticinize haber verin.");
    case 2005:
        return sentence("Veritabanı sunucusunun adı bulunamadı. Ağ bağlantısını kontrol edip "
                        "tekrar deneyin.",
                        true);
    default:
        return std::nullopt;
    }
}

// SQLite's extended result codes of the offline file.
std::optional<QString> sqlite_text(int code) {
    // Full codes come first because these four share the low byte 19 (787 = 3 * 256 + 19), so the
    // masked switch below could not tell them apart. Any other constraint code also masks to 19,
    // finds no case there and ends as nullopt.
    switch (code) {
    case 787: // FOREIGN KEY constraint failed
        return sentence("Bu kayıt başka kayıtlara bağlı olduğu için işlem yapılamadı (ya da "
                        "bağlı olduğu kayıt artık yok). Listeyi yenileyip tekrar deneyin.");
    case 1555: // PRIMARY KEY
    case 2067: // UNIQUE
        return duplicate_text();
    case 1299: // NOT NULL
        return sentence("Zorunlu bir alan boş kaldı. Eksik bilgiyi girip tekrar deneyin.");
    default:
        break;
    }
    // The low byte is the primary code, so extended variants share its sentence: 517 & 0xff = 5,
    // busy. Busy, locked, I/O and cannot-open errors have Kind::Unreachable, whose sentence speaks
    // of a server and a network; these cases give wording that fits a file.
    switch (code & 0xff) {
    case 5: // busy
    case 6: // locked
        return sentence("Veritabanı dosyası şu anda başka bir işlemle meşgul. Birkaç saniye "
                        "sonra tekrar deneyin.");
    case 8: // read-only
        return sentence("Veritabanı dosyasına yazılamıyor (salt okunur). Dosyanın izinlerini "
                        "kontrol edin.",
                        true);
    case 10: // I/O error
        return sentence("Veritabanı dosyası okunurken veya yazılırken bir disk hatası oldu. "
                        "Diski kontrol edip tekrar deneyin.",
                        true);
    case 13: // full
        return sentence("Diskte yer kalmadığı için kayıt yapılamadı. Yer açıp tekrar deneyin.");
    case 14: // cannot open
        return sentence("Veritabanı dosyası açılamadı. Dosyanın yerini ve izinlerini kontrol "
                        "edin.",
                        true);
    default:
        return std::nullopt;
    }
}

// Empty when the native code is missing or is a word such as "entry-key-mismatch". toInt yields 0
// on failure, so `ok` is what separates that from a real number.
std::optional<int> number_of(const DatabaseError& e) {
    bool ok = false;
    const int code = e.native_code().toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

// The program's own errors name no driver number and are written for the user already.
bool is_own_text(const DatabaseError& e) {
    // A missing number is not enough: a lost connection or a conflict can be raised without one
    // and still needs a sentence from kind_text. A numberless Duplicate does count as the
    // program's own.
    return !number_of(e) && !e.is_operational() && e.kind() != Kind::Conflict;
}

QString kind_text(Kind kind) {
    switch (kind) {
    case Kind::Unreachable:
        return unreachable_text();
    case Kind::Lost:
        return sentence("Veritabanı bağlantısı işlem sırasında koptu. Bağlantıyı kontrol edip "
                        "işlemi tekrar deneyin.",
                        true);
    case Kind::TimedOut:
        return sentence("Veritabanı zamanında yanıt vermedi; sunucu yoğun ya da bağlantı yavaş "
                        "olabilir. Biraz sonra tekrar deneyin.",
                        true);
    case Kind::Conflict:
        return sentence("Aynı kayıtlar o anda başka bir kasada da değiştiriliyordu; işlem geri "
                        "alındı. Tekrar deneyin.");
    case Kind::Duplicate:
        return duplicate_text();
    case Kind::Other:
        break;
    }
    // Kind::Other ends here. The sentence says nothing was saved, so user_text must replace it
    // when the outcome is unknown.
    return sentence("Veritabanı işlemi tamamlanamadı ve kaydedilmedi. Tekrar deneyin.", true);
}

} // namespace

// An own error returns before the outcome check below; with_outcome_unknown() has already added
// its warning to that text.
QString user_text(const DatabaseError& e) {
    if (is_own_text(e)) return e.text();
    QString text;
    const std::optional<int> code = number_of(e);
    // A time-out and a lost commit say more than the number the driver gave with them.
    if (code && e.kind() != Kind::TimedOut) {
        // An error made by the program itself names no driver; its MySQL numbers start at
        // 1000, where SQLite has only the few constraint codes.
        const bool mysql = e.from_mysql().value_or(*code >= 1000 && *code != 1299 &&
                                                   *code != 1555 && *code != 2067);
        // 2026 is a refused certificate at connect; under a statement it is a broken link.
        const bool tls_link_lost = mysql && *code == 2026 && e.kind() == Kind::Lost;
        // Without a known driver, 1451 is read as MySQL's, while 787 (below 1000) and 1555
        // (excluded by name) go to the SQLite table. A lost TLS link takes neither, so the Lost
        // sentence is used.
        const std::optional<QString> own = tls_link_lost ? std::nullopt
                                           : mysql       ? mysql_text(*code)
                                                         : sqlite_text(*code);
        if (own) text = *own;
    }
    // Still empty for a time-out, for an error without a number and for a number that has no
    // sentence.
    if (text.isEmpty()) text = kind_text(e.kind());
    // Must stay last, because it overrides the sentences above: advice simply to try again could
    // make the user enter a stored write twice.
    if (e.outcome_unknown())
        text = QStringLiteral("İşlem kaydedilirken veritabanı bağlantısı koptu ve işlemin "
                              "kaydedilip kaydedilmediği doğrulanamadı. Kayıtları kontrol edip "
                              "gerekirse tekrar deneyin.");
    return text;
}

// Empty for own errors, since user_text already shows the same words. After with_outcome_unknown()
// the text contains a line break, so the detail can span two lines.
QString detail_line(const DatabaseError& e) {
    if (is_own_text(e)) return {};
    return QStringLiteral("Detay: ") + e.text();
}

// A duplicate from MySQL gives the duplicate_text sentence, then "Detay: 1062: " and the server's
// message on the next line. An own error gets no trailing line break.
QString user_message(const DatabaseError& e) {
    const QString detail = detail_line(e);
    return detail.isEmpty() ? user_text(e) : user_text(e) + QLatin1Char('\n') + detail;
}
