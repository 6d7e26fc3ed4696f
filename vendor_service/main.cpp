#include "vendor_cli.h"

#include <QCoreApplication>
#include <sys/stat.h>

int main(int argc, char* argv[]) {
    // Whatever the stand-in creates (its data file, SQLite's journal) is for its owner only.
    ::umask(077);
    QCoreApplication app(argc, argv);
    VendorCli cli;
    return cli.run(QCoreApplication::arguments());
}
