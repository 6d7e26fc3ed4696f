#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtTest>

namespace testsupport {

// The URLs of the three nodes of the private Galera test cluster, node 1 first, handed over
// by scripts/test (VELMORA_TEST_GALERA_URLS, space-separated "mysql://user:pass@host:port/"),
// or an empty list.
QStringList galera_server_urls();

// A fresh, empty utf8mb4 database made on node 1 (the cluster replicates it), as its URL on
// each node in node order; empty with the driver's text in *error on failure.
QStringList create_galera_database(const QString& prefix, QString* error);

// The URL of the same database on a list of nodes, "mysql://user:pass@h1:p1,h2:p2/name", in
// the order of the given URLs.
QString host_list_url(const QStringList& node_urls);

// The ids of the `sales` rows inserted into database DB_NAME, in the order node N committed
// them, read from its binary log (all nodes commit in the cluster's one order); empty with
// the reason in *error on failure.
QVector<qint64> sales_in_commit_order(int node, const QString& db_name, QString* error);

bool galera_node_running(int node);
// Cuts node N off the others (it leaves the cluster's primary component and refuses work) or
// lets it back and waits until it is Synced in a cluster of three; the failure's text, or
// empty.
QString isolate_galera_node(int node, bool isolated);
// kill -9 of node N (1..3); true once the process is gone.
bool kill_galera_node(int node);
// Starts node N again and waits until it is Synced in a cluster of three; the failure's
// text, or empty.
QString restart_galera_node(int node);

} // namespace testsupport

// Skip without the cluster, but fail under CI.
#define VELMORA_REQUIRE_GALERA()                                                                   \
    do {                                                                                           \
        if (testsupport::galera_server_urls().size() != 3) {                                       \
            if (testsupport::mysql_required())                                                     \
                QFAIL("VELMORA_TEST_GALERA_URLS is not set but CI=true requires the cluster");     \
            QSKIP("no Galera test cluster (VELMORA_TEST_GALERA_URLS unset)");                      \
        }                                                                                          \
    } while (0)
