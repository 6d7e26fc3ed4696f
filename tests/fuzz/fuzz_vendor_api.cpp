// The stand-in's login and staff endpoints on request bodies as they come in, against a data
// file with one shop and two accounts; every request must get exactly one answer.
#include "fuzz_support.h"
#include "password_hasher.h"
#include "vendor_api.h"
#include "vendor_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
struct Service {
    QCoreApplication* app = nullptr;
    VendorStore* store = nullptr;
    VendorApi* api = nullptr;
};

Service& service() {
    static Service s = [] {
        static int argc = 1;
        static char name[] = "fuzz_vendor_api";
        static char* argv[] = {name, nullptr};
        Service made;
        made.app = new QCoreApplication(argc, argv);
        // Removed with its folder when the fuzzer exits.
        static QTemporaryDir dir;
        made.store = new VendorStore(dir.filePath(QStringLiteral("vendor.db")));
        if (!made.store->open()) std::abort();
        ShopRecord shop;
        shop.name = QStringLiteral("Merkez");
        shop.prefix = QStringLiteral("magaza");
        shop.db_host = QStringLiteral("127.0.0.1");
        shop.db_port = 3306;
        shop.db_user = QStringLiteral("u");
        shop.db_password = QStringLiteral("p");
        shop.db_name = QStringLiteral("jewelry_db");
        const int shop_id = made.store->add_shop(shop);
        // One iteration: the fuzzer is after the request handling, not the hash.
        for (const char* role : {"admin", "staff"}) {
            UserRecord u;
            u.shop_id = shop_id;
            u.username = QStringLiteral("magaza.%1").arg(QLatin1String(role));
            u.full_name = QStringLiteral("Ad Soyad");
            u.role = QLatin1String(role);
            u.password = PasswordHasher::hash(QStringLiteral("pw"), 1);
            made.store->add_user(u);
        }
        // No back-off, or after a few wrong guesses only the refusal would be reached.
        made.api = new VendorApi(*made.store, LoginBackoff::Settings{1 << 30, 1 << 30, 1});
        return made;
    }();
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Service& s = service();
    if (size == 0) return 0;
    // The first byte picks the endpoint, the rest is the body.
    static const QString ACTIONS[] = {QString(),
                                      QStringLiteral("list"),
                                      QStringLiteral("add"),
                                      QStringLiteral("delete"),
                                      QStringLiteral("update_role"),
                                      QStringLiteral("x")};
    const QString action = ACTIONS[data[0] % 6];
    const QByteArray body = fuzz_bytes(data + 1, size - 1);
    int answers = 0;
    const auto done = [&answers](const ApiReply&) { ++answers; };
    if (action.isEmpty())
        s.api->login(body, QStringLiteral("127.0.0.1"), done);
    else
        s.api->manage_users(action, body, QStringLiteral("127.0.0.1"), done);
    while (answers == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    if (answers != 1) std::abort();
    return 0;
}
