#!/usr/bin/env bash
# A throwaway PostgreSQL cluster in DIR, reached only on a Unix socket in DIR, for tests and
# benchmarks. initdb refuses to run as root, so as root the cluster belongs to the postgres user.
#   test-postgres.sh start DIR [server settings, e.g. -c fsync=off]   prints the connection address
#   test-postgres.sh stop DIR                                          stops it and removes DIR
set -euo pipefail
action=${1:?start or stop}
dir=${2:?directory}
shift 2

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ]; then
  echo "test-postgres: no PostgreSQL server found; run scripts/install-deps.sh" >&2
  exit 1
fi

owned() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    owned "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$action" in
start)
  stop # what a run that was cut short left behind
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
  owned "$bindir/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  owned "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir -c listen_addresses='' -c max_connections=300 $*" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  echo "postgresql:///postgres?host=$dir&user=postgres"
  ;;
stop)
  stop
  ;;
*)
  echo "test-postgres: start or stop" >&2
  exit 2
  ;;
esac
