# Sourced by test.sh: a throw-away PostgreSQL server on loopback for the store tests.
# start_test_postgres exports VELTRA_TEST_PG_{HOST,PORT,USER,PASSWORD}; the role may create
# databases, and each test makes its own and drops it by force, ending whatever server process
# still holds it (a closed connection's backend, a background worker). stop_test_postgres
# removes server and data.

pg_bindir() {
  local dir
  dir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  [ -n "$dir" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  echo "$dir"
}

# Runs a command as the server's owner (initdb and postgres refuse to run as root).
as_pg_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

port_is_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_test_postgres() {
  local bin port
  bin="$(pg_bindir)" || return 1
  PG_TEST_DIR="$(mktemp -d /tmp/veltra-pg.XXXXXX)"
  chmod 755 "$PG_TEST_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$PG_TEST_DIR"
  as_pg_owner mkdir "$PG_TEST_DIR/data" "$PG_TEST_DIR/socket"

  VELTRA_TEST_PG_PASSWORD="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
  as_pg_owner "$bin/initdb" -D "$PG_TEST_DIR/data" -U postgres --no-sync \
    --auth-host=scram-sha-256 --auth-local=trust >"$PG_TEST_DIR/initdb.log" 2>&1 \
    || { cat "$PG_TEST_DIR/initdb.log" >&2; return 1; }

  for port in $(seq 54320 54420); do
    port_is_free "$port" || continue
    if as_pg_owner "$bin/pg_ctl" -D "$PG_TEST_DIR/data" -l "$PG_TEST_DIR/server.log" -w -t 30 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $PG_TEST_DIR/socket -c fsync=off \
             -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 \
             -c autovacuum=off" \
         start >/dev/null; then
      VELTRA_TEST_PG_PORT="$port"
      break
    fi
  done
  [ -n "${VELTRA_TEST_PG_PORT:-}" ] || { echo "could not start PostgreSQL" >&2; cat "$PG_TEST_DIR/server.log" >&2; return 1; }

  as_pg_owner "$bin/psql" -h "$PG_TEST_DIR/socket" -p "$VELTRA_TEST_PG_PORT" -U postgres -d postgres \
    -v ON_ERROR_STOP=1 -q -c "CREATE ROLE veltra LOGIN CREATEDB PASSWORD '$VELTRA_TEST_PG_PASSWORD'" \
    -c "GRANT pg_signal_backend TO veltra" >/dev/null
  export VELTRA_TEST_PG_HOST=127.0.0.1 VELTRA_TEST_PG_PORT VELTRA_TEST_PG_USER=veltra VELTRA_TEST_PG_PASSWORD
}

stop_test_postgres() {
  [ -n "${PG_TEST_DIR:-}" ] || return 0
  local bin
  bin="$(pg_bindir)" || return 0
  if [ -f "$PG_TEST_DIR/data/postmaster.pid" ]; then
    as_pg_owner "$bin/pg_ctl" -D "$PG_TEST_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$PG_TEST_DIR"
  PG_TEST_DIR=""
}
