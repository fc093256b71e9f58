#!/bin/sh
# A throw-away PostgreSQL 15 cluster for trying the shared database by hand and for the
# benchmarks; never the system's own cluster.
#   scripts/pg-cluster.sh start DIR PORT   make DIR (initdb) when new, start the server on
#                                          127.0.0.1:PORT with its socket in DIR/socket, and
#                                          write DIR/pgpass (export PGPASSFILE=DIR/pgpass)
#   scripts/pg-cluster.sh stop DIR [MODE]  stop it (the cluster stays; start again with start);
#                                          MODE is pg_ctl's shutdown mode, fast by default
#                                          (immediate: as if the server crashed)
# PG_CLUSTER_OPTIONS adds server options to start (the tests give -c fsync=off).
# User qor, password in DIR/pwfile, scram-sha-256. initdb and postgres refuse to run as root:
# as root they run as nobody through runuser.
set -eu
BIN=/usr/lib/postgresql/15/bin
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start DIR PORT | stop DIR [MODE]" >&2; exit 2; }

as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
    port=${3:?usage: $0 start DIR PORT}
    if [ ! -d "$dir/data" ]; then
        mkdir -p "$dir/socket"
        printf '%s\n' station-secret > "$dir/pwfile"
        [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$dir"
        (cd "$dir" && as_owner "$BIN/initdb" -D "$dir/data" -U qor --auth=scram-sha-256 \
            --pwfile="$dir/pwfile" --encoding=UTF8 --locale=C.UTF-8 --no-sync >/dev/null)
    fi
    printf '127.0.0.1:%s:*:qor:station-secret\n' "$port" > "$dir/pgpass"
    chmod 600 "$dir/pgpass"
    (cd "$dir" && as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c max_connections=60 ${PG_CLUSTER_OPTIONS:-}" start >/dev/null)
    echo "postgresql://qor@127.0.0.1:$port/postgres  (export PGPASSFILE=$dir/pgpass)"
    ;;
stop)
    (cd "$dir" && as_owner "$BIN/pg_ctl" -D "$dir/data" -m "${3:-fast}" -w stop >/dev/null)
    ;;
*)
    echo "usage: $0 start DIR PORT | stop DIR [MODE]" >&2; exit 2 ;;
esac
