/*
 * Maps role codes to list labels and dialog choices, and a chosen text back to a code; the
 * functions hold no state and agree through matching texts and order.
 */
#include "domain/staff_rules.h"

namespace staff_rules {

QString role_label(const QString& role) {
    if (role == QLatin1String("manager")) return QStringLiteral(" (MÜDÜR/RAPOR YETKİLİSİ)");
    if (role == QLatin1String("admin")) return QStringLiteral(" (YÖNETİCİ)");
    return QStringLiteral(" (SATIŞ PERSONELİ)");
}

QString item_text(const QString& full_name, const QString& username, const QString& role) {
    return full_name + QStringLiteral(" - @") + username + role_label(role);
}

QStringList role_choices() {
    return {QStringLiteral("Satış Personeli (staff)"), QStringLiteral("Mağaza Müdürü (manager)")};
}

int role_choice_index(const QString& current_role) {
    // The index follows the order of role_choices(), so both must change together.
    return current_role == QLatin1String("manager") ? 1 : 0;
}

QString role_from_choice(const QString& choice) {
    // Finds the code inside the choice text, so the Turkish wording may change but "manager" must
    // stay in it.
    return choice.contains(QLatin1String("manager")) ? QStringLiteral("manager")
                                                     : QStringLiteral("staff");
}

} // namespace staff_rules
