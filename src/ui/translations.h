#pragma once

#include <QString>
#include <QStringList>

// Qt's own Turkish texts (standard dialog buttons, network error texts), whatever the
// system locale. Looked for in the folders of `folders()`, first match wins.
namespace translations {

// The program's "translations" folder beside its resources, then Qt's own folder.
QStringList folders();

// Installs qtbase_tr on the application from the first folder that holds it. Returns false when no
// folder does; the program runs on in English.
bool install_turkish(const QStringList& search_folders = folders());

} // namespace translations
