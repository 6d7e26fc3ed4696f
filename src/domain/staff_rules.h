#pragma once

#include <QString>
#include <QStringList>

// How the staff page shows accounts and reads the role choice, kept free of widgets.
namespace staff_rules {

// The list label of a role code; an unknown code is labelled as a sales clerk.
QString role_label(const QString& role);

// The list item: "{full_name} - @{login name}{role label}". The login name is shown whole,
// shop prefix included, since that is what the account types at the login.
// An empty role counts as "staff".
QString item_text(const QString& full_name, const QString& username, const QString& role);

// The choices of the role dialog, and which one starts selected for an account's role.
QStringList role_choices();
int role_choice_index(const QString& current_role);

// The role a chosen text stands for: "manager" when it mentions it, else "staff".
QString role_from_choice(const QString& choice);

} // namespace staff_rules
