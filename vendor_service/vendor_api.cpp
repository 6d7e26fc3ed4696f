/*
 * Turns the JSON body of a login or staff request into an ApiReply. Both entry points parse the
 * body, then go through authenticate(), which consults the back-off, reads the account, has the
 * password hashed on the pool and resumes on the owner's thread. Login then answers with the
 * account and its shop, while staff requests go on to act(), which checks the role and picks the
 * handler. Since a request can pause for hashing, whatever is needed afterwards is captured by
 * value, and store data read before the pause is checked again after it.
 */
#include "vendor_api.h"

#include "login_names.h"
#include "password_hasher.h"
#include "vendor_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {
constexpr int MAX_FULL_NAME_LENGTH = 120;

// Status 200 by default, because a refusal is an ordinary answer that the client tells apart by
// "success".
ApiReply refused(const QString& message, int status = 200) {
    return ApiReply{
        status,
        QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}},
        {}};
}

ApiReply storage_failure() {
    return refused(QStringLiteral("Sunucu hatası."), 500);
}

// The flag is inserted last, so it replaces any "success" the caller's body might already hold.
ApiReply succeeded(QJsonObject body) {
    body.insert(QStringLiteral("success"), true);
    return ApiReply{200, body, {}};
}

// An empty body is a parse error and a top-level array is valid JSON but no object; both give
// nullopt, which callers answer with malformed().
std::optional<QJsonObject> parse_object(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

ApiReply too_many_attempts() {
    return refused(
        QStringLiteral("Çok fazla hatalı deneme. Lütfen birkaç dakika sonra tekrar deneyin."));
}

ApiReply too_busy() {
    return refused(QStringLiteral("Sunucu şu anda çok yoğun. Lütfen biraz sonra tekrar deneyin."),
                   429);
}

ApiReply malformed() {
    return refused(QStringLiteral("Geçersiz istek: JSON nesnesi bekleniyor."), 400);
}

// A missing key and a value of another type both read as an empty string: "password": 1234 counts
// as no password, and the callers' empty checks refuse it.
QString text_field(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// The roles that may be handed out. "admin" is left out, so neither add_user() nor update_role()
// can create another admin.
bool is_staff_role(const QString& role) {
    return role == QLatin1String("staff") || role == QLatin1String("manager");
}

// Picks fields one by one so that the password record in UserRecord never reaches a reply. A new
// field of the record stays out until it is listed here.
QJsonObject public_user(const UserRecord& u) {
    return QJsonObject{{QStringLiteral("id"), u.id},
                       {QStringLiteral("username"), u.username},
                       {QStringLiteral("full_name"), u.full_name},
                       {QStringLiteral("role"), u.role}};
}
} // namespace

VendorApi::VendorApi(VendorStore& store, const LoginBackoff::Settings& backoff, int waiting_checks,
                     QObject* parent)
    : QObject(parent), store_(store), backoff_(backoff), hashing_(waiting_checks) {}

// hashing_ is the last member declared, so it is destroyed first, while backoff_ and store_, which
// the completion callbacks use, still exist.
VendorApi::~VendorApi() = default;

template <typename T>
bool VendorApi::off_thread(VerificationQueue::Lane lane, std::function<T()> work,
                           std::function<void(const T&)> then) {
    // Shared by both closures, so the result outlives whichever ends first. T must be
    // default-constructible, and `then` may read it only because it runs after `work` has filled
    // it.
    auto result = std::make_shared<T>();
    return hashing_.submit(
        lane, [result, work = std::move(work)] { *result = work(); },
        [result, then = std::move(then)] { then(*result); });
}

// Calls `then` once on every path: before returning when the name is blocked or the queue is full,
// otherwise after the hashing. Callers must therefore cope with an answer that arrives during the
// call.
void VendorApi::authenticate(const QString& username, const QString& password,
                             const QString& address, Authenticated then) {
    if (backoff_.is_blocked(username, address)) {
        Authentication blocked;
        blocked.blocked = true;
        then(blocked);
        return;
    }
    // Copied into both closures below, so the pool thread works on its own record and needs no
    // access to the store.
    std::optional<UserRecord> user = store_.user_by_login(username);
    // The lane depends on the address alone; the name has already had its say in is_blocked().
    const auto lane = backoff_.has_recent_failures(address) ? VerificationQueue::Lane::Suspect
                                                            : VerificationQueue::Lane::Clean;
    const bool queued = off_thread<bool>(
        lane,
        [user, password] {
            if (!user) {
                // An unknown name still goes through the hasher instead of returning at once, so
                // that a quick answer does not reveal which names exist.
                PasswordHasher::waste_verification(password);
                return false;
            }
            return PasswordHasher::verify(password, user->password);
        },
        [this, user, username, address, then](const bool& matched) {
            Authentication auth;
            // Set before the result is looked at, so a wrong password on an existing account can
            // still be attributed to it.
            if (user) auth.known = user->username;
            if (!matched) {
                backoff_.record_failure(username, address);
                then(auth);
                return;
            }
            // A match implies that `user` holds a value, since the work returns false without one;
            // that is what makes user->id below valid.
            backoff_.record_success(username);
            // Read again: the account may have been deleted or changed during the hashing.
            std::optional<UserRecord> now = store_.user(user->id);
            // The fresh record is handed on, so a role changed during the hashing already counts.
            // If the account is gone or its hash differs, auth.user stays empty and callers answer
            // as for a wrong password.
            if (now && now->password.hash == user->password.hash) auth.user = now;
            then(auth);
        });
    if (!queued) {
        Authentication busy;
        busy.busy = true;
        then(busy);
    }
}

void VendorApi::login(const QByteArray& body, const QString& address, Done done) {
    const std::optional<QJsonObject> request = parse_object(body);
    if (!request) return done(malformed());
    // Only the name is trimmed. Spaces in a password are significant, here as in add_user().
    const QString username = text_field(*request, "username").trimmed();
    const QString password = text_field(*request, "password");
    if (username.isEmpty() || password.isEmpty())
        return done(refused(QStringLiteral("Lütfen kullanıcı adı ve şifre giriniz.")));
    authenticate(username, password, address,
                 [this, done](const Authentication& auth) { finish_login(auth, done); });
}

void VendorApi::finish_login(const Authentication& auth, const Done& done) {
    if (auth.blocked) return done(too_many_attempts());
    if (auth.busy) return done(too_busy());
    // Wrong password, unknown name and an account changed during the check share one message; only
    // r.user differs, and it stays empty for an unknown name.
    if (!auth.user) {
        ApiReply r = refused(QStringLiteral("Kullanıcı adı veya şifre hatalı."));
        r.user = auth.known;
        return done(r);
    }
    const UserRecord& user = *auth.user;
    // An account whose shop record cannot be read gets a storage failure, although its password
    // was right.
    const std::optional<ShopRecord> shop = store_.shop(user.shop_id);
    if (!shop) {
        ApiReply r = storage_failure();
        r.user = user.username;
        return done(r);
    }

    QJsonObject user_object = public_user(user);
    user_object.insert(QStringLiteral("shop_id"), shop->id);
    ApiReply r = succeeded(QJsonObject{
        {QStringLiteral("message"), QStringLiteral("Giriş başarılı.")},
        {QStringLiteral("user"), user_object},
        {QStringLiteral("shop_id"), shop->id},
        {QStringLiteral("shop_name"), shop->name},
        {QStringLiteral("db_config"), QJsonObject{{QStringLiteral("host"), shop->db_host},
                                                  {QStringLiteral("port"), shop->db_port},
                                                  {QStringLiteral("user"), shop->db_user},
                                                  {QStringLiteral("pass"), shop->db_password},
                                                  {QStringLiteral("name"), shop->db_name}}},
    });
    r.user = user.username;
    done(r);
}

void VendorApi::manage_users(const QString& action, const QByteArray& body, const QString& address,
                             Done done) {
    static const QStringList ACTIONS{QStringLiteral("list"), QStringLiteral("add"),
                                     QStringLiteral("delete"), QStringLiteral("update_role")};
    // Checked before any hashing is spent. It also lets act() treat its last branch as
    // "update_role" without testing for it.
    if (!ACTIONS.contains(action)) return done(refused(QStringLiteral("Bilinmeyen işlem."), 400));
    const std::optional<QJsonObject> request = parse_object(body);
    if (!request) return done(malformed());

    const QString admin_name = text_field(*request, "admin_username").trimmed();
    const QString admin_password = text_field(*request, "admin_password");
    const QString refusal =
        QStringLiteral("Yetkilendirme başarısız: kullanıcı adı veya şifre hatalı.");
    if (admin_name.isEmpty() || admin_password.isEmpty()) return done(refused(refusal));
    authenticate(admin_name, admin_password, address,
                 [this, action, request = *request, refusal, done](const Authentication& auth) {
                     if (auth.blocked) return done(too_many_attempts());
                     if (auth.busy) return done(too_busy());
                     if (!auth.user) {
                         ApiReply r = refused(refusal);
                         r.user = auth.known;
                         return done(r);
                     }
                     // Copied because `auth` is valid only during this callback, whereas
                     // add_user() answers after a second trip to the pool.
                     const QString admin = auth.user->username;
                     // Wraps `done` so that every reply of act(), refusals included, carries the
                     // admin's name without the handlers having to set it.
                     act(action, *auth.user, request, [admin, done](ApiReply r) {
                         r.user = admin;
                         done(r);
                     });
                 });
}

// The role check comes first, so no handler needs its own. Three handlers return their reply;
// add_user() takes `done` because it has to wait for a hash.
void VendorApi::act(const QString& action, const UserRecord& admin, const QJsonObject& request,
                    const Done& done) {
    if (admin.role != QLatin1String("admin"))
        done(refused(QStringLiteral("Bu işlem için yönetici yetkisi gerekiyor.")));
    else if (action == QLatin1String("list"))
        done(list_users(admin));
    else if (action == QLatin1String("add"))
        add_user(admin, request, done);
    else if (action == QLatin1String("delete"))
        done(delete_user(admin, request));
    else
        done(update_role(admin, request));
}

ApiReply VendorApi::list_users(const UserRecord& admin) {
    QJsonArray users;
    for (const UserRecord& u : store_.users_of_shop(admin.shop_id))
        users.append(public_user(u));
    return succeeded(QJsonObject{{QStringLiteral("users"), users}});
}

void VendorApi::add_user(const UserRecord& admin, const QJsonObject& request, const Done& done) {
    const QString full_name = text_field(request, "new_fullname").trimmed();
    const QString name = text_field(request, "new_username").trimmed();
    const QString password = text_field(request, "new_password");
    const QString role = text_field(request, "new_role");
    // Trimming serves only this test: a password of blanks is refused, but " abc " is hashed with
    // its spaces, just as login() compares it.
    if (full_name.isEmpty() || name.isEmpty() || password.trimmed().isEmpty())
        return done(refused(QStringLiteral("Lütfen tüm alanları doldurun.")));
    if (!is_staff_role(role))
        return done(
            refused(QStringLiteral("Geçersiz yetki: yalnızca staff veya manager verilebilir.")));
    if (full_name.size() > MAX_FULL_NAME_LENGTH)
        return done(refused(QStringLiteral("Ad soyad çok uzun.")));

    const std::optional<ShopRecord> shop = store_.shop(admin.shop_id);
    if (!shop) return done(storage_failure());
    // With shop prefix "abc", "ayse" becomes "abc.ayse" and "ABC.ayse" stays as typed. Typing just
    // "abc." leaves nothing after the prefix, which the size comparison below refuses.
    const QString prefix = shop->prefix + QLatin1Char('.');
    // A name typed with the shop's prefix already keeps it once.
    const QString real_username =
        name.startsWith(prefix, Qt::CaseInsensitive) ? name : prefix + name;
    if (!login_names::is_valid(real_username) || real_username.size() == prefix.size())
        return done(refused(QStringLiteral("Geçersiz kullanıcı adı: boşluk içeremez ve en fazla %1 "
                                           "karakter olabilir.")
                                .arg(login_names::MAX_LENGTH)));
    // Refuses a taken name before a hash is spent on it; the check after the hashing is the one
    // that counts.
    if (store_.user_by_login(real_username))
        return done(
            refused(QStringLiteral("Bu kullanıcı adı zaten kullanılıyor: %1").arg(real_username)));

    UserRecord u;
    u.shop_id = shop->id;
    u.username = real_username;
    u.full_name = full_name;
    u.role = role;
    // An admin whose password just checked out: never turned away.
    off_thread<PasswordRecord>(
        VerificationQueue::Lane::Clean, [password] { return PasswordHasher::hash(password); },
        [this, u, done](const PasswordRecord& hashed) mutable {
            // The name may have been taken while the hash was made.
            if (store_.user_by_login(u.username))
                return done(refused(
                    QStringLiteral("Bu kullanıcı adı zaten kullanılıyor: %1").arg(u.username)));
            u.password = hashed;
            // Runs in the same callback as the second name check, on the thread that alone uses
            // the store, so no other request of this object can take the name in between. A
            // negative id means the insert failed.
            const int id = store_.add_user(u);
            if (id < 0) return done(storage_failure());
            done(succeeded(
                QJsonObject{{QStringLiteral("message"), QStringLiteral("Personel eklendi.")},
                            {QStringLiteral("real_username"), u.username},
                            {QStringLiteral("id"), id}}));
        });
}

std::optional<int> VendorApi::id_value(const QJsonValue& value) {
    double d = 0;
    if (value.isDouble()) {
        // 1e300 fails the range test, and 2.5 passes it but differs from its floor, 2. The range
        // test is written negated so that NaN, for which every comparison is false, is refused
        // too.
        d = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        // Text is parsed as an integer, so "7" is an id but "7.0" is not, although the JSON number
        // 7.0 is. The 64-bit type lets "2147483648" parse and then fail the range test.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok) return std::nullopt;
        if (n < 1 || n > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(n);
    } else {
        return std::nullopt;
    }
    // Compared as doubles before any cast: casting 1e300 or 2^63 to an integer is undefined.
    if (!(d >= 1.0 && d <= static_cast<double>(std::numeric_limits<int>::max())) ||
        d != std::floor(d))
        return std::nullopt;
    return static_cast<int>(d);
}

// Every handler that changes an existing account gets it from here, which keeps the shop boundary
// in one place. A bad id, a missing account and another shop's account all give nullopt and hence
// the same message.
std::optional<UserRecord> VendorApi::target_of(const UserRecord& admin,
                                               const QJsonObject& request) {
    const std::optional<int> id = id_value(request.value(QLatin1String("target_id")));
    if (!id) return std::nullopt;
    std::optional<UserRecord> target = store_.user(*id);
    // Accounts of other shops look exactly like missing ones.
    if (!target || target->shop_id != admin.shop_id) return std::nullopt;
    return target;
}

ApiReply VendorApi::delete_user(const UserRecord& admin, const QJsonObject& request) {
    const std::optional<UserRecord> target = target_of(admin, request);
    if (!target) return refused(QStringLiteral("Personel bulunamadı."));
    // Compared by the ids of the stored records, so it holds however target_id was written, as 7
    // or "7".
    if (target->id == admin.id) return refused(QStringLiteral("Kendi hesabınızı silemezsiniz."));
    if (!store_.delete_user(target->id)) return storage_failure();
    return succeeded(QJsonObject{{QStringLiteral("message"), QStringLiteral("Personel silindi.")}});
}

ApiReply VendorApi::update_role(const UserRecord& admin, const QJsonObject& request) {
    const QString role = text_field(request, "new_role");
    if (!is_staff_role(role))
        return refused(QStringLiteral("Geçersiz yetki: yalnızca staff veya manager verilebilir."));
    const std::optional<UserRecord> target = target_of(admin, request);
    if (!target) return refused(QStringLiteral("Personel bulunamadı."));
    if (target->id == admin.id)
        return refused(QStringLiteral("Kendi yetkinizi değiştiremezsiniz."));
    if (!store_.update_role(target->id, role)) return storage_failure();
    // is_staff_role() has let only two values through, so anything but "manager" is "staff" here.
    // A further role would need its own text.
    const QString role_text = role == QLatin1String("manager") ? QStringLiteral("Mağaza Müdürü")
                                                               : QStringLiteral("Satış Personeli");
    // The two-argument arg() fills both places in one pass, so a "%2" inside a username would be
    // left as it is; chained calls would replace it.
    return succeeded(QJsonObject{
        {QStringLiteral("message"), QStringLiteral("%1 kullanıcısının yetkisi güncellendi: %2")
                                        .arg(target->username, role_text)}});
}
