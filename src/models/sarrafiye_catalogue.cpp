/*
 * Holds the fixed list of gold coins and the rules that put coin names into report groups. Lookup
 * walks the list for an exact name, while grouping works on the text alone, so a name outside the
 * list still gets a group. The sort spells the group names again in its own order list: a group
 * added to the catalogue but not there sorts among the unlisted ones.
 */
#include "models/sarrafiye_catalogue.h"

#include <algorithm>

const QVector<SarrafiyeCoin>& SARRAFIYE_CATALOGUE() {
    static const QVector<SarrafiyeCoin> catalogue = {
        {QStringLiteral("Yeni Çeyrek"), QStringLiteral("CY-1"), QStringLiteral("CEYREK_YENI"), true,
         QStringLiteral("Çeyrek")},
        {QStringLiteral("Eski Çeyrek"), QStringLiteral("CY-2"), QStringLiteral("CEYREK_ESKI"), true,
         QStringLiteral("Çeyrek")},
        {QStringLiteral("Yeni Yarım"), QStringLiteral("YR-1"), QStringLiteral("YARIM_YENI"), true,
         QStringLiteral("Yarım")},
        {QStringLiteral("Eski Yarım"), QStringLiteral("YR-2"), QStringLiteral("YARIM_ESKI"), true,
         QStringLiteral("Yarım")},
        {QStringLiteral("Yeni Tam"), QStringLiteral("TM-1"), QStringLiteral("TAM_YENI"), true,
         QStringLiteral("Tam")},
        {QStringLiteral("Eski Tam"), QStringLiteral("TM-2"), QStringLiteral("TAM_ESKI"), true,
         QStringLiteral("Tam")},
        {QStringLiteral("Yeni Gremse"), QStringLiteral("GR-1"), QStringLiteral("GREMSE_YENI"), true,
         QStringLiteral("Gremse")},
        {QStringLiteral("Eski Gremse"), QStringLiteral("GR-2"), QStringLiteral("GREMSE_ESKI"), true,
         QStringLiteral("Gremse")},
        {QStringLiteral("Ata Lira"), QStringLiteral("ATA-1"), QStringLiteral("ATA_LIRA"), false,
         QStringLiteral("Ata Lira")},
        {QStringLiteral("Reşat Lira"), QStringLiteral("RST-1"), QStringLiteral("RESAT"), false,
         QStringLiteral("Reşat Lira")},
        {QStringLiteral("Hamit Lira"), QStringLiteral("HMT-1"), QStringLiteral("HAMIT"), false,
         QStringLiteral("Hamit Lira")},
    };
    return catalogue;
}

const SarrafiyeCoin* find_sarrafiye(const QString& name) {
    // The loop variable must stay a reference: the returned pointer then aims into the static
    // catalogue and outlives the call, where a copy would leave it dangling.
    for (const SarrafiyeCoin& coin : SARRAFIYE_CATALOGUE())
        if (coin.name == name) return &coin;
    return nullptr;
}

QString normalize_name(const QString& name) {
    // The trailing space is part of each match, so "Eski Tam" becomes "Tam", while a name that is
    // just "Eski" stays as it is.
    QString out = name;
    out.remove(QStringLiteral("Yeni "));
    out.remove(QStringLiteral("Eski "));
    // Any white space at the ends, a tab or a line break typed into a name included, so such a
    // coin still counts with its group.
    return out.trimmed();
}

void sort_report_groups(QStringList& groups) {
    static const QStringList ORDER = {QStringLiteral("Çeyrek"),    QStringLiteral("Yarım"),
                                      QStringLiteral("Tam"),       QStringLiteral("Gremse"),
                                      QStringLiteral("Ata Lira"),  QStringLiteral("Reşat Lira"),
                                      QStringLiteral("Hamit Lira")};
    std::stable_sort(groups.begin(), groups.end(), [](const QString& a, const QString& b) {
        const qsizetype ia = ORDER.indexOf(a), ib = ORDER.indexOf(b);
        // indexOf gives -1 for an unlisted group. "Tam" (2) against an unlisted name is true one
        // way round and false the other, the consistent answer stable_sort needs.
        if (ia >= 0 || ib >= 0) {
            if (ia < 0) return false;
            if (ib < 0) return true;
            return ia < ib;
        }
        // QString's operator< compares UTF-16 units; compare code points instead.
        const auto ua = a.toUcs4(), ub = b.toUcs4();
        // Characters above U+FFFF are stored as surrogates from 0xD800, which would sort before
        // U+E000 to U+FFFF.
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
}
