#pragma once

#include "api_reply.h"
#include "login_backoff.h"
#include "vendor_records.h"
#include "verification_queue.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>

class VendorStore;

// The rules of the login and staff endpoints, independent of HTTP. Refusals answer status 200
// with "success": false and a Turkish "message", which the program shows to the user as it is;
// only malformed requests and storage failures use other statuses.
//
// Password hashing is slow on purpose, so it runs on a small pool of threads of its own, where
// names and addresses with recent wrong passwords wait behind everybody else (see
// VerificationQueue); a guess turned away there is answered 429 at once. The
// store is only touched on the thread that owns this object, and every answer is handed to
// `done` there. A request may therefore be answered after the call returns.
class VendorApi : public QObject {
public:
    using Done = std::function<void(const ApiReply&)>;

    // `waiting_checks`: how many suspect password checks may wait (see VerificationQueue).
    VendorApi(VendorStore& store, const LoginBackoff::Settings& backoff,
              int waiting_checks = VerificationQueue::DEFAULT_SUSPECT_WAITING,
              QObject* parent = nullptr);
    ~VendorApi() override;

    // `address` is the client's, for the back-off after repeated wrong passwords.
    void login(const QByteArray& body, const QString& address, Done done);

    // action: "list", "add", "delete" or "update_role". Every action is authorised by the
    // "admin_username" / "admin_password" of the body, which must name an admin account; it
    // acts only on accounts of that admin's shop.
    void manage_users(const QString& action, const QByteArray& body, const QString& address,
                      Done done);

    // Reads a JSON id: a whole number (or a text of one) from 1 to INT_MAX; anything else,
    // huge or fractional values included, is no id.
    static std::optional<int> id_value(const QJsonValue& value);

private:
    // What a password check found: the account when the password matched, and the login name
    // of the account the name belongs to (also on a wrong password), for the log.
    struct Authentication {
        std::optional<UserRecord> user;
        QString known;
        bool blocked = false;
        bool busy = false; // turned away unchecked: too many suspect checks waiting
    };
    using Authenticated = std::function<void(const Authentication&)>;

    void authenticate(const QString& username, const QString& password, const QString& address,
                      Authenticated then);
    void finish_login(const Authentication& auth, const Done& done);
    void act(const QString& action, const UserRecord& admin, const QJsonObject& request,
             const Done& done);

    ApiReply list_users(const UserRecord& admin);
    void add_user(const UserRecord& admin, const QJsonObject& request, const Done& done);
    ApiReply delete_user(const UserRecord& admin, const QJsonObject& request);
    ApiReply update_role(const UserRecord& admin, const QJsonObject& request);

    // The account of the shop of `admin` that `target_id` names, if any.
    std::optional<UserRecord> target_of(const UserRecord& admin, const QJsonObject& request);

    // Runs `work` on the hashing pool and `then` with its result on this object's thread;
    // false when a suspect job was turned away (neither runs).
    template <typename T>
    bool off_thread(VerificationQueue::Lane lane, std::function<T()> work,
                    std::function<void(const T&)> then);

    VendorStore& store_;
    LoginBackoff backoff_;
    VerificationQueue hashing_;
};
