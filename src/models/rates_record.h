#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// One price of the rates record: `buy` is what the shop pays, `sell` what it asks.
struct RateEntry {
    QString name;
    QString icon;
    double buy = 0.0;
    double sell = 0.0;
    bool operator==(const RateEntry&) const = default;
};

// The rates record: rate key -> entry, kept in the order the keys were inserted (the rate
// feed inserts them in its key-table order). Replaced as a whole at every update.
class RatesRecord {
public:
    bool isEmpty() const { return entries_.empty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    bool contains(const QString& key) const { return find(key) != nullptr; }

    const RateEntry* find(const QString& key) const {
        for (const auto& [k, v] : entries_)
            if (k == key) return &v;
        return nullptr;
    }

    void insert(const QString& key, const RateEntry& entry) {
        for (auto& [k, v] : entries_)
            if (k == key) {
                v = entry;
                return;
            }
        entries_.emplace_back(key, entry);
    }

    QStringList keys() const {
        QStringList out;
        for (const auto& kv : entries_)
            out << kv.first;
        return out;
    }

    const std::vector<std::pair<QString, RateEntry>>& entries() const { return entries_; }

    bool operator==(const RatesRecord&) const = default;

private:
    std::vector<std::pair<QString, RateEntry>> entries_;
};

// What a fetch returns: nothing when it failed, otherwise a record (maybe empty).
using FetchedRates = std::optional<RatesRecord>;
