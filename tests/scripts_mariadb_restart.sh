#!/usr/bin/env bash
# A private MariaDB kept between runs (scripts/run) has a root password after its first run.
# Starting it again must still wait until it answers, and must not give up on it.
set -euo pipefail
ROOT="$1"
# shellcheck source=../scripts/lib/mariadb.sh
. "$ROOT/scripts/lib/mariadb.sh"
DATADIR=$(mktemp -d /tmp/velmora-restart-db.XXXXXX)
cleanup() { stop_private_mariadb; rm -rf "$DATADIR"; }
trap cleanup EXIT

start_private_mariadb "$DATADIR/db"
PORT=$MARIADB_PORT
ROOT_PASSWORD=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
mariadb_root <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '$ROOT_PASSWORD';
CREATE DATABASE kept_between_runs;
SQL
stop_private_mariadb

if ! start_private_mariadb "$DATADIR/db" "$PORT"; then
  echo "FAIL: the kept server with a root password was not started again" >&2
  exit 1
fi
found=$(MYSQL_PWD="$ROOT_PASSWORD" mariadb --no-defaults --socket="$MARIADB_SOCKET" -uroot -N \
  -e "SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name='kept_between_runs'")
if [ "$found" != "1" ]; then
  echo "FAIL: the restarted server does not hold the kept data (got '$found')" >&2
  exit 1
fi
echo "PASS: kept server restarted and answered with its root password"
