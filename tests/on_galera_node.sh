#!/usr/bin/env bash
# Runs a test of the single server against node 1 of the Galera test cluster instead.
url=${VELMORA_TEST_GALERA_URLS%% *}
if [ -z "$url" ]; then
  if [ "${CI:-}" = true ]; then
    echo "VELMORA_TEST_GALERA_URLS is not set but CI=true requires the cluster" >&2
    exit 1
  fi
  echo "no Galera test cluster (VELMORA_TEST_GALERA_URLS unset)"
  exit 77
fi
plain=${VELMORA_TEST_GALERA_PLAIN_URLS%% *}
VELMORA_TEST_MYSQL_URL=$url VELMORA_TEST_MYSQL_PLAIN_URL=$plain exec "$@"
