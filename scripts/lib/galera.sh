# A private three-node MariaDB Galera cluster on loopback, for the tests. Source this file
# (after mariadb.sh), then call start_galera_cluster BASEDIR; stop_galera_cluster stops it.
# Sets GALERA_PORTS (the three SQL ports, space-separated), GALERA_SOCKETS and GALERA_PIDS.
#
# Each node keeps a binary log of every transaction it commits, its own and the others' (all
# nodes commit in the cluster's one order), so a test can read that order back.
#
# The nodes run as the mysql user with their folders owned by it: the rsync state transfer
# starts an rsync daemon that drops to nobody and cannot read a root-owned datadir.

GALERA_PROVIDER=""
GALERA_PORTS=""
GALERA_SOCKETS=""
GALERA_PIDS=""
GALERA_BASEDIR=""

galera_provider() {
  local p
  for p in /usr/lib/galera/libgalera_smm.so /usr/lib/libgalera_smm.so \
           /usr/lib/x86_64-linux-gnu/galera/libgalera_smm.so; do
    if [ -f "$p" ]; then echo "$p"; return 0; fi
  done
  echo "libgalera_smm.so not found; run scripts/install-deps" >&2
  return 1
}

# galera_node_args N: the server options of node N (1..3), read from the saved ports.
galera_node_args() {
  local n="$1" dir="$GALERA_BASEDIR/node$1"
  local sql gcomm ist sst
  read -r sql gcomm ist sst <"$dir/ports"
  local cluster="gcomm://127.0.0.1:$(cut -d' ' -f2 "$GALERA_BASEDIR/node1/ports"),127.0.0.1:$(cut -d' ' -f2 "$GALERA_BASEDIR/node2/ports"),127.0.0.1:$(cut -d' ' -f2 "$GALERA_BASEDIR/node3/ports")"
  echo "--no-defaults --datadir=$dir/data --socket=$dir/sock --port=$sql --bind-address=127.0.0.1
    --pid-file=$dir/mariadb.pid --log-error=$dir/error.log --tmpdir=$dir/tmp --user=mysql --max-connections=300
    --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2
    --innodb-flush-log-at-trx-commit=0 --wsrep-on=ON --wsrep-provider=$GALERA_PROVIDER
    --wsrep-cluster-name=velmora_test --wsrep-node-name=node$n
    --wsrep-cluster-address=$cluster --wsrep-node-address=127.0.0.1:$gcomm
    --wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:$gcomm;ist.recv_addr=127.0.0.1:$ist
    --wsrep-sst-method=rsync --wsrep-sst-receive-address=127.0.0.1:$sst
    --log-bin=$dir/binlog --log-slave-updates=ON --server-id=1"
  # Clients speak TLS to every node when the cluster was given certificates.
  if [ -f "$GALERA_BASEDIR/tls/server.key" ]; then
    echo "--ssl-ca=$GALERA_BASEDIR/tls/ca.pem --ssl-cert=$GALERA_BASEDIR/tls/server.pem
    --ssl-key=$GALERA_BASEDIR/tls/server.key"
  fi
}

galera_sql() { # galera_sql N SQL...
  local n="$1"; shift
  mariadb --no-defaults --socket="$GALERA_BASEDIR/node$n/sock" -uroot -N -B -e "$*"
}

# start_galera_node N [--wsrep-new-cluster]
start_galera_node() {
  local n="$1"; shift
  local dir="$GALERA_BASEDIR/node$n" server
  server=$(mariadb_bin)
  # shellcheck disable=SC2046
  "$server" $(galera_node_args "$n") "$@" >/dev/null 2>&1 &
  echo $! >"$dir/server.pid"
}

galera_node_pid() { cat "$GALERA_BASEDIR/node$1/server.pid" 2>/dev/null; }

# wait_galera_synced N [SIZE]: waits until node N is Synced in a cluster of SIZE nodes.
wait_galera_synced() {
  local n="$1" size="${2:-}" i state csize
  for i in $(seq 1 300); do
    state=$(galera_sql "$n" "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2)
    csize=$(galera_sql "$n" "SHOW STATUS LIKE 'wsrep_cluster_size'" 2>/dev/null | cut -f2)
    if [ "$state" = "Synced" ] && { [ -z "$size" ] || [ "$csize" = "$size" ]; }; then return 0; fi
    if ! kill -0 "$(galera_node_pid "$n")" 2>/dev/null; then
      echo "Galera node $n stopped:" >&2; tail -n 30 "$GALERA_BASEDIR/node$n/error.log" >&2
      return 1
    fi
    sleep 0.2
  done
  echo "Galera node $n not synced in time (state '$state', size '$csize')" >&2
  tail -n 30 "$GALERA_BASEDIR/node$n/error.log" >&2
  return 1
}

start_galera_cluster() {
  GALERA_BASEDIR="$1"
  GALERA_PROVIDER=$(galera_provider)
  local n
  mkdir -p "$GALERA_BASEDIR"
  for n in 1 2 3; do
    mkdir -p "$GALERA_BASEDIR/node$n/data" "$GALERA_BASEDIR/node$n/tmp"
    echo "$(free_port) $(free_port) $(free_port) $(free_port)" >"$GALERA_BASEDIR/node$n/ports"
  done
  # GALERA_TLS_DIR (made by make_demo_tls of tls.sh): the nodes' certificate, copied for the mysql user.
  if [ -n "${GALERA_TLS_DIR:-}" ]; then
    mkdir -p "$GALERA_BASEDIR/tls"
    cp "$GALERA_TLS_DIR/ca.pem" "$GALERA_TLS_DIR/server.pem" "$GALERA_TLS_DIR/server.key" \
      "$GALERA_BASEDIR/tls/"
    chmod 700 "$GALERA_BASEDIR/tls"
  fi
  chmod 755 "$GALERA_BASEDIR"
  chown -R mysql:mysql "$GALERA_BASEDIR"
  mariadb-install-db --no-defaults --datadir="$GALERA_BASEDIR/node1/data" \
    --auth-root-authentication-method=normal --user=mysql >"$GALERA_BASEDIR/install.log" 2>&1 ||
    { cat "$GALERA_BASEDIR/install.log" >&2; return 1; }

  start_galera_node 1 --wsrep-new-cluster
  wait_galera_synced 1 || return 1
  # One joiner at a time: each takes a full state transfer from a synced donor.
  start_galera_node 2
  wait_galera_synced 2 2 || return 1
  start_galera_node 3
  wait_galera_synced 3 3 || return 1

  GALERA_PORTS=""; GALERA_SOCKETS=""; GALERA_PIDS=""
  for n in 1 2 3; do
    GALERA_PORTS="$GALERA_PORTS $(cut -d' ' -f1 "$GALERA_BASEDIR/node$n/ports")"
    GALERA_SOCKETS="$GALERA_SOCKETS $GALERA_BASEDIR/node$n/sock"
    GALERA_PIDS="$GALERA_PIDS $(galera_node_pid "$n")"
  done
  GALERA_PORTS="${GALERA_PORTS# }"; GALERA_SOCKETS="${GALERA_SOCKETS# }"; GALERA_PIDS="${GALERA_PIDS# }"
}

stop_galera_cluster() {
  [ -n "$GALERA_BASEDIR" ] || return 0
  local n pid i
  for n in 3 2 1; do
    pid=$(galera_node_pid "$n")
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    for i in $(seq 1 75); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$pid" 2>/dev/null || true
  done
}
