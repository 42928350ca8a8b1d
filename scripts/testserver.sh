#!/usr/bin/env bash
# Starts and stops a private MariaDB server for the tests and benchmarks.
#
#   scripts/testserver.sh start ENVFILE [LCTN]   start a server in a new temporary folder and write
#                                                its connection settings to ENVFILE (shell syntax)
#   scripts/testserver.sh stop ENVFILE           stop that server and remove its folder
#
# The server listens on 127.0.0.1 at a free port and on its own socket, runs with
# lower_case_table_names=LCTN (1 unless given; 0 makes a case-sensitive server as most Linux
# servers are) and a generated root password, and never touches a system server.
set -euo pipefail

cmd=${1:?start or stop}
envfile=${2:?path of the settings file}
lctn=${3:-1}
case "$lctn" in 0|1) ;; *) echo "lower_case_table_names must be 0 or 1" >&2; exit 2 ;; esac

find_bin() {
  for b in "$@"; do
    for d in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
      [ -x "$d/$b" ] && { echo "$d/$b"; return 0; }
    done
    command -v "$b" 2>/dev/null && return 0
  done
  return 1
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

stop_server() {
  [ -f "$envfile" ] || return 0
  # shellcheck disable=SC1090
  . "$envfile"
  if [ -n "${BILVORA_TEST_PIDFILE:-}" ] && [ -f "$BILVORA_TEST_PIDFILE" ]; then
    pid=$(cat "$BILVORA_TEST_PIDFILE")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  case "${BILVORA_TEST_DIR:-}" in
    /tmp/bilvora-db.*) rm -rf "$BILVORA_TEST_DIR" ;;
  esac
  rm -f "$envfile"
}

if [ "$cmd" = stop ]; then
  stop_server
  exit 0
fi
[ "$cmd" = start ] || { echo "unknown command $cmd" >&2; exit 2; }

# A server left over by an interrupted run is stopped first.
stop_server

mariadbd=$(find_bin mariadbd mysqld) || { echo "mariadbd not found (install mariadb-server)" >&2; exit 1; }
installdb=$(find_bin mariadb-install-db mysql_install_db) || { echo "mariadb-install-db not found" >&2; exit 1; }
client=$(find_bin mariadb mysql) || { echo "mariadb client not found (install mariadb-client)" >&2; exit 1; }

dir=$(mktemp -d /tmp/bilvora-db.XXXXXX)
chmod 700 "$dir"
password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
userarg=()
[ "$(id -u)" = 0 ] && userarg=(--user=root)

"$installdb" --no-defaults "${userarg[@]}" --datadir="$dir/data" --auth-root-authentication-method=normal \
  --skip-test-db --skip-name-resolve --force --lower-case-table-names="$lctn" --tmpdir="$dir" >"$dir/install.log" 2>&1 || {
  cat "$dir/install.log" >&2; rm -rf "$dir"; exit 1; }

started=
for _ in $(seq 1 20); do
  port=$(( (RANDOM << 1 | RANDOM & 1) % 30000 + 20000 ))
  port_in_use "$port" && continue
  "$mariadbd" --no-defaults "${userarg[@]}" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
    --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" --port="$port" --bind-address=127.0.0.1 --tmpdir="$dir" \
    --lower-case-table-names="$lctn" --skip-name-resolve --skip-log-bin --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_hungarian_ci --innodb-buffer-pool-size=128M --innodb-log-file-size=48M \
    --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --skip-innodb-adaptive-hash-index \
    --max-connections=200 --max-allowed-packet=64M </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    if [ -S "$dir/mysqld.sock" ] && "$client" --no-defaults -uroot --socket="$dir/mysqld.sock" -e 'select 1' >/dev/null 2>&1; then
      started=1; break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$started" ] && break
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
if [ -z "$started" ]; then
  echo "the test server did not start:" >&2
  tail -n 30 "$dir/error.log" >&2 || true
  rm -rf "$dir"
  exit 1
fi
echo "$pid" > "$dir/mysqld.pid.run"

"$client" --no-defaults -uroot --socket="$dir/mysqld.sock" <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL

umask 077
cat > "$envfile" <<ENV
BILVORA_TEST_HOST=127.0.0.1
BILVORA_TEST_PORT=$port
BILVORA_TEST_SOCKET=$dir/mysqld.sock
BILVORA_TEST_USER=root
BILVORA_TEST_PASSWORD=$password
BILVORA_TEST_DIR=$dir
BILVORA_TEST_PIDFILE=$dir/mysqld.pid.run
ENV
echo "test server on 127.0.0.1:$port ($dir)"
