#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// Where the program reads its run-time files (logo, icons, translations). The folders are
// searched in this order:
//
//   1. the installed package's resource folder, <program folder>/../share/velmora, the same
//      layout on Linux (/usr/bin, /usr/share/velmora) and on Windows (bin\, share\velmora\);
//   2. the program's own folder, where a development build puts the files;
//   3. the working directory.
//
// Each folder holds the files under the same relative paths ("velmora_logo_final.png",
// "web_portal/velmora_logo_final.png", "assets/..."). The program's folder comes from
// QCoreApplication, so these need an application object.

// <program folder>/../share/velmora when that folder exists, otherwise empty (a development
// tree).
QString installed_package_dir();

// The existing folders of the list above, in search order, without repeats.
QStringList resource_folders();

// The first existing file with this relative path in the resource folders; when none holds
// it, the path under the first folder (the installed one, else the working directory).
QString resource_path(const QString& relative_path);

// Every existing file among the relative paths, folder by folder, each folder in the order
// of the paths given.
QStringList resource_files(const QStringList& relative_paths);

// The first of resource_files() that reads as an image; a null pixmap when none does.
QPixmap resource_pixmap(const QStringList& relative_paths);
