/*
 * Searches an ordered list of folders for Qt's Turkish base catalogue and installs the first copy
 * that loads; the application object must exist before the call.
 */
#include "ui/translations.h"

#include "models/console.h"
#include "ui/resource_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace translations {

QStringList folders() {
    return {resource_path(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool install_turkish(const QStringList& search_folders) {
    for (const QString& folder : search_folders) {
        if (!QDir(folder).exists(QStringLiteral("qtbase_tr.qm"))) continue;
        // Parented to the application, so they live as long as it does.
        auto* base = new QTranslator(QCoreApplication::instance());
        // A file that exists but cannot be loaded does not end the search: its translator is
        // deleted and the next folder is tried.
        if (!base->load(QStringLiteral("qtbase_tr"), folder)) {
            delete base;
            continue;
        }
        QCoreApplication::installTranslator(base);
        return true;
    }
    console_print(
        QStringLiteral("Qt Türkçe çeviri dosyası bulunamadı; standart metinler İngilizce."));
    return false;
}

} // namespace translations
