#include "database/db_url.h"
#include "vendor_cli.h"

#include <QCoreApplication>
#include <sys/stat.h>

int main(int argc, char* argv[]) {
    // Whatever the stand-in creates (its data file, SQLite's journal) is for its owner only.
    ::umask(077);
    QCoreApplication app(argc, argv);
    // The shops' database servers are checked against the same authority as the program's
    // workstations use, when one is given; otherwise the system's.
    DbUrl::set_tls_defaults({qEnvironmentVariable("VELMORA_CA_FILE"), false});
    VendorCli cli;
    return cli.run(QCoreApplication::arguments());
}
