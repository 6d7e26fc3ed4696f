#include "vendor_api.h"

#include "login_names.h"
#include "password_hasher.h"
#include "vendor_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <limits>

namespace {
constexpr int MAX_FULL_NAME_LENGTH = 120;

ApiReply refused(const QString& message, int status = 200) {
    return ApiReply{
        status,
        QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}},
        {}};
}

ApiReply storage_failure() {
    return refused(QStringLiteral("Sunucu hatası."), 500);
}

ApiReply succeeded(QJsonObject body) {
    body.insert(QStringLiteral("success"), true);
    return ApiReply{200, body, {}};
}

std::optional<QJsonObject> parse_object(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

ApiReply malformed() {
    return refused(QStringLiteral("Geçersiz istek: JSON nesnesi bekleniyor."), 400);
}

QString text_field(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

bool is_staff_role(const QString& role) {
    return role == QLatin1String("staff") || role == QLatin1String("manager");
}

QJsonObject public_user(const UserRecord& u) {
    return QJsonObject{{QStringLiteral("id"), u.id},
                       {QStringLiteral("username"), u.username},
                       {QStringLiteral("full_name"), u.full_name},
                       {QStringLiteral("role"), u.role}};
}
} // namespace

VendorApi::VendorApi(VendorStore& store) : store_(store) {}

std::optional<UserRecord> VendorApi::authenticate(const QString& username, const QString& password,
                                                  QString* known) {
    const std::optional<UserRecord> user = store_.user_by_login(username);
    if (!user) {
        PasswordHasher::waste_verification(password);
        return std::nullopt;
    }
    *known = user->username;
    if (!PasswordHasher::verify(password, user->password)) return std::nullopt;
    return user;
}

ApiReply VendorApi::login(const QByteArray& body) {
    const std::optional<QJsonObject> request = parse_object(body);
    if (!request) return malformed();
    const QString username = text_field(*request, "username").trimmed();
    const QString password = text_field(*request, "password");
    if (username.isEmpty() || password.isEmpty())
        return refused(QStringLiteral("Lütfen kullanıcı adı ve şifre giriniz."));

    QString known;
    const std::optional<UserRecord> user = authenticate(username, password, &known);
    if (!user) {
        ApiReply r = refused(QStringLiteral("Kullanıcı adı veya şifre hatalı."));
        r.user = known;
        return r;
    }
    const std::optional<ShopRecord> shop = store_.shop(user->shop_id);
    if (!shop) {
        ApiReply r = storage_failure();
        r.user = user->username;
        return r;
    }

    QJsonObject user_object = public_user(*user);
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
    r.user = user->username;
    return r;
}

ApiReply VendorApi::manage_users(const QString& action, const QByteArray& body) {
    static const QStringList ACTIONS{QStringLiteral("list"), QStringLiteral("add"),
                                     QStringLiteral("delete"), QStringLiteral("update_role")};
    if (!ACTIONS.contains(action)) return refused(QStringLiteral("Bilinmeyen işlem."), 400);
    const std::optional<QJsonObject> request = parse_object(body);
    if (!request) return malformed();

    const QString admin_name = text_field(*request, "admin_username").trimmed();
    const QString admin_password = text_field(*request, "admin_password");
    if (admin_name.isEmpty() || admin_password.isEmpty())
        return refused(QStringLiteral("Yetkilendirme başarısız: kullanıcı adı veya şifre hatalı."));
    QString known;
    const std::optional<UserRecord> admin = authenticate(admin_name, admin_password, &known);
    if (!admin) {
        ApiReply r =
            refused(QStringLiteral("Yetkilendirme başarısız: kullanıcı adı veya şifre hatalı."));
        r.user = known;
        return r;
    }

    ApiReply r;
    if (admin->role != QLatin1String("admin"))
        r = refused(QStringLiteral("Bu işlem için yönetici yetkisi gerekiyor."));
    else if (action == QLatin1String("list"))
        r = list_users(*admin);
    else if (action == QLatin1String("add"))
        r = add_user(*admin, *request);
    else if (action == QLatin1String("delete"))
        r = delete_user(*admin, *request);
    else
        r = update_role(*admin, *request);
    r.user = admin->username;
    return r;
}

ApiReply VendorApi::list_users(const UserRecord& admin) {
    QJsonArray users;
    for (const UserRecord& u : store_.users_of_shop(admin.shop_id))
        users.append(public_user(u));
    return succeeded(QJsonObject{{QStringLiteral("users"), users}});
}

ApiReply VendorApi::add_user(const UserRecord& admin, const QJsonObject& request) {
    const QString full_name = text_field(request, "new_fullname").trimmed();
    const QString name = text_field(request, "new_username").trimmed();
    const QString password = text_field(request, "new_password");
    const QString role = text_field(request, "new_role");
    if (full_name.isEmpty() || name.isEmpty() || password.trimmed().isEmpty())
        return refused(QStringLiteral("Lütfen tüm alanları doldurun."));
    if (!is_staff_role(role))
        return refused(QStringLiteral("Geçersiz yetki: yalnızca staff veya manager verilebilir."));
    if (full_name.size() > MAX_FULL_NAME_LENGTH)
        return refused(QStringLiteral("Ad soyad çok uzun."));

    const std::optional<ShopRecord> shop = store_.shop(admin.shop_id);
    if (!shop) return storage_failure();
    const QString prefix = shop->prefix + QLatin1Char('.');
    // A name typed with the shop's prefix already keeps it once.
    const QString real_username =
        name.startsWith(prefix, Qt::CaseInsensitive) ? name : prefix + name;
    if (!login_names::is_valid(real_username) || real_username.size() == prefix.size())
        return refused(QStringLiteral("Geçersiz kullanıcı adı: boşluk içeremez ve en fazla %1 "
                                      "karakter olabilir.")
                           .arg(login_names::MAX_LENGTH));
    if (store_.user_by_login(real_username))
        return refused(
            QStringLiteral("Bu kullanıcı adı zaten kullanılıyor: %1").arg(real_username));

    UserRecord u;
    u.shop_id = shop->id;
    u.username = real_username;
    u.full_name = full_name;
    u.role = role;
    u.password = PasswordHasher::hash(password);
    const int id = store_.add_user(u);
    if (id < 0) return storage_failure();
    return succeeded(QJsonObject{{QStringLiteral("message"), QStringLiteral("Personel eklendi.")},
                                 {QStringLiteral("real_username"), real_username},
                                 {QStringLiteral("id"), id}});
}

std::optional<UserRecord> VendorApi::target_of(const UserRecord& admin,
                                               const QJsonObject& request) {
    const QJsonValue v = request.value(QLatin1String("target_id"));
    qint64 id = -1;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d))) id = static_cast<qint64>(d);
    } else if (v.isString()) {
        bool ok = false;
        id = v.toString().trimmed().toLongLong(&ok);
        if (!ok) id = -1;
    }
    if (id <= 0 || id > std::numeric_limits<int>::max()) return std::nullopt;
    std::optional<UserRecord> target = store_.user(static_cast<int>(id));
    // Accounts of other shops look exactly like missing ones.
    if (!target || target->shop_id != admin.shop_id) return std::nullopt;
    return target;
}

ApiReply VendorApi::delete_user(const UserRecord& admin, const QJsonObject& request) {
    const std::optional<UserRecord> target = target_of(admin, request);
    if (!target) return refused(QStringLiteral("Personel bulunamadı."));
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
    const QString role_text = role == QLatin1String("manager") ? QStringLiteral("Mağaza Müdürü")
                                                               : QStringLiteral("Satış Personeli");
    return succeeded(QJsonObject{
        {QStringLiteral("message"), QStringLiteral("%1 kullanıcısının yetkisi güncellendi: %2")
                                        .arg(target->username, role_text)}});
}
