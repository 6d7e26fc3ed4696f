#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The eleven standard gold coins, sold by the piece. A stored coin is a product of category
// "Sarrafiye" whose name is the catalogue name.
struct SarrafiyeCoin {
    QString name;         // "Yeni Çeyrek"
    QString fixed_code;   // "CY-1"
    QString rate_key;     // "CEYREK_YENI"
    bool key_in_feed;     // ATA_LIRA, RESAT and HAMIT never come from the rate feed
    QString report_group; // "Çeyrek"
};

inline constexpr const char SARRAFIYE_CATEGORY[] = "Sarrafiye";

// In catalogue order (the order of the counter's buttons and of the stock page's coin list).
const QVector<SarrafiyeCoin>& SARRAFIYE_CATALOGUE();

// Exact name match (case and Turkish letters included), or nullptr.
const SarrafiyeCoin* find_sarrafiye(const QString& name);

// Report group of any coin name: drops every "Yeni " and "Eski ", then trims.
QString normalize_name(const QString& name);

// Report order: Çeyrek, Yarım, Tam, Gremse, Ata Lira, Reşat Lira, Hamit Lira, then any
// other group by code points. Sorts a list of groups in place.
void sort_report_groups(QStringList& groups);
