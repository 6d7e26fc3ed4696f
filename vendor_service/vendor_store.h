#pragma once

#include "vendor_records.h"

#include <QList>
#include <QString>
#include <optional>

// The stand-in's SQLite file: shops with the database settings handed out at login, and their
// accounts. The file is created readable by its owner only, since it holds those settings.
class VendorStore {
public:
    explicit VendorStore(const QString& path);
    ~VendorStore();
    VendorStore(const VendorStore&) = delete;
    VendorStore& operator=(const VendorStore&) = delete;

    // Creates the file (mode 0600) and the tables when missing. False with last_error() set
    // when the file cannot be used.
    bool open();

    // Return the new id, or -1 (see last_error()).
    int add_shop(const ShopRecord& shop);
    int add_user(const UserRecord& user);

    std::optional<ShopRecord> shop(int id);
    std::optional<ShopRecord> shop_by_prefix(const QString& prefix);
    // Login names compare without regard to ASCII case, so "Kasa1" and "kasa1" are one name.
    std::optional<UserRecord> user_by_login(const QString& username);
    std::optional<UserRecord> user(int id);
    QList<UserRecord> users_of_shop(int shop_id);

    bool delete_user(int id);
    // Takes back a shop that could not be set up (its accounts go with it).
    bool delete_shop(int id);
    bool update_role(int id, const QString& role);

    QString last_error() const { return last_error_; }

private:
    bool exec_schema();

    QString path_;
    QString connection_;
    QString last_error_;
};
