# Shared by scripts/test and scripts/run: a private MariaDB server that touches no system
# service. Source this file, then call start_private_mariadb DATADIR [PORT].
# Sets MARIADB_PID, MARIADB_PORT, MARIADB_SOCKET.
# MARIADB_BUFFER_POOL (default 512M) is InnoDB's buffer pool: room for the demo's and the
# benchmarks' tables and indexes, small enough for the several servers a test run starts.
# MARIADB_TLS_DIR (made by make_demo_tls of tls.sh) gives the server its certificate; with
# MARIADB_REQUIRE_TLS=1 it refuses unencrypted TCP connections (the socket stays open to root).

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# The server options for MARIADB_TLS_DIR / MARIADB_REQUIRE_TLS (nothing when unset).
mariadb_tls_options() {
  if [ -n "${MARIADB_TLS_DIR:-}" ]; then
    echo "--ssl-ca=$MARIADB_TLS_DIR/ca.pem --ssl-cert=$MARIADB_TLS_DIR/server.pem --ssl-key=$MARIADB_TLS_DIR/server.key"
    if [ "${MARIADB_REQUIRE_TLS:-0}" = 1 ]; then echo "--require-secure-transport=ON"; fi
  fi
}

mariadb_bin() {
  # mariadbd lives in /usr/sbin on Debian.
  for c in mariadbd mysqld; do
    if command -v "$c" >/dev/null 2>&1; then command -v "$c"; return; fi
    if [ -x "/usr/sbin/$c" ]; then echo "/usr/sbin/$c"; return; fi
  done
  echo "mariadbd not found; run scripts/install-deps" >&2
  return 1
}

start_private_mariadb() {
  local datadir="$1"
  MARIADB_PORT="${2:-$(free_port)}"
  MARIADB_SOCKET="$datadir/sock"
  MARIADB_DATADIR="$datadir"
  local server; server=$(mariadb_bin)
  local user_opt=()
  if [ "$(id -u)" -eq 0 ]; then user_opt=(--user=root); fi
  # A temporary folder of its own, beside the datadir (inside it would show as a database):
  # servers sharing /tmp can collide on temporary-table file names.
  MARIADB_TMPDIR="${datadir%/}-tmp"
  mkdir -p "$datadir" "$MARIADB_TMPDIR"
  if [ ! -d "$datadir/mysql" ]; then
    mariadb-install-db --no-defaults --datadir="$datadir" --auth-root-authentication-method=normal \
      --tmpdir="$MARIADB_TMPDIR" "${user_opt[@]}" >"$datadir/install.log" 2>&1 || { cat "$datadir/install.log" >&2; return 1; }
  fi
  "$server" --no-defaults --datadir="$datadir" --socket="$MARIADB_SOCKET" --port="$MARIADB_PORT" \
    --bind-address=127.0.0.1 --pid-file="$datadir/mariadb.pid" --log-error="$datadir/error.log" \
    --tmpdir="$MARIADB_TMPDIR" --max-connections=500 \
    --innodb-buffer-pool-size="${MARIADB_BUFFER_POOL:-512M}" "${user_opt[@]}" \
    $(mariadb_tls_options) >/dev/null 2>&1 &
  MARIADB_PID=$!
  local i
  for i in $(seq 1 100); do
    # ping succeeds also when root is refused: a kept server's root has a password.
    if mariadb-admin --no-defaults --socket="$MARIADB_SOCKET" -uroot ping >/dev/null 2>&1; then
      return 0
    fi
    if ! kill -0 "$MARIADB_PID" 2>/dev/null; then
      echo "MariaDB did not start:" >&2; tail -n 20 "$datadir/error.log" >&2; return 1
    fi
    sleep 0.2
  done
  echo "MariaDB did not answer in time" >&2
  return 1
}

mariadb_root() {
  mariadb --no-defaults --socket="$MARIADB_SOCKET" -uroot "$@"
}

# When the server has died under the tests, says so with the end of its log.
report_private_mariadb_death() {
  if [ -n "${MARIADB_PID:-}" ] && ! kill -0 "$MARIADB_PID" 2>/dev/null; then
    echo "The private MariaDB stopped during the run; end of its error log:" >&2
    tail -n 60 "$MARIADB_DATADIR/error.log" >&2 || true
  fi
}

stop_private_mariadb() {
  if [ -n "${MARIADB_PID:-}" ] && kill -0 "$MARIADB_PID" 2>/dev/null; then
    kill "$MARIADB_PID" 2>/dev/null || true
    local i
    for i in $(seq 1 50); do
      kill -0 "$MARIADB_PID" 2>/dev/null || break
      sleep 0.2
    done
    kill -9 "$MARIADB_PID" 2>/dev/null || true
  fi
  MARIADB_PID=""
}
