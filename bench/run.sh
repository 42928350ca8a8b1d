#!/usr/bin/env bash
# Runs the database benchmarks against a private MariaDB server of their own and prints the
# ratios against the baselines measured in the same run.
#
#   bench/run.sh [BUILD_DIR] [options for bench_db]
#
# BUILD_DIR defaults to $BILVORA_BENCH_BUILD, then build/ beside bench/; it must hold
# bin/bench_db and bin/bench_memory (configure with -DCMAKE_BUILD_TYPE=RelWithDebInfo or Release).
# Options: --rows=N (100000), --posts=N (10000), --autoinc-posts=N (2000), --reps=N (5),
# --warm-heap (the main read passes without trimming the heap first; both ways are measured), any
# --benchmark_* option of Google Benchmark (e.g. --benchmark_filter=read/); --rows is passed to
# the memory benchmark as well.
#
# The output ends with these lines for scripts (a ratio is "n/a" when it was not measured):
#   read: trimmed_ratio=R warm_ratio=R qt_ratio=R
#   posting: empty_ratio=R full_ratio=R
#   invoice_browser: invoices=N ratio=R
#   numbering: workstations=4 invoices=1000 distinct=N gaps=N strays=N ratio=R
#   print: pages=3 recorder_ratio=R pdf_ratio=R
#   backup: invoices=N backup_ratio=R1 restore_ratio=R2
#   posting: invoices=10000 seconds=S ratio=R   (the posting export against the bare loop)
#   layout_read: bytes=B elements=N ratio=R scaling=S   (scaling about 1: reading is linear)
#   report: rows=100000 ratio=R   (the invoice list's report data file against the bare loop)
#   listerv: rows=100000 pages=N first_page_ms=M bytes_per_element=B   (the previewer's rendering)
#   dbkarban: rows=100000 export_ratio=R1 import_ratio=R2   (CSV transfer against the client)
#   import: rows=10000 xlsx_ratio=R1 csv_ratio=R2   (the article import against the bare insert loop)
#   nav: invoices=10000 ratio=R   (the invoiceData documents against reading the invoices)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${BILVORA_BENCH_BUILD:-$root/build}
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build=$1; shift; fi
bin=$build/bin
for p in bench_db bench_memory; do
  [ -x "$bin/$p" ] || { echo "$bin/$p not found: build the project first (ninja -C $build)" >&2; exit 1; }
done

memargs=()
for a in "$@"; do
  case "$a" in --rows=*) memargs+=("$a") ;; esac
done

work=$(mktemp -d /tmp/bilvora-bench.XXXXXX)
envfile=$work/server.env
cleanup() {
  "$root/scripts/testserver.sh" stop "$envfile" || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$root/scripts/testserver.sh" start "$envfile"
export BILVORA_TEST_ENV=$envfile LC_ALL=C.UTF-8 TZ=Europe/Budapest

rc=0
echo "== speed =="
# Repetitions of the benchmarks are interleaved, so load from elsewhere on the machine falls
# on ours and the baselines alike.
# Fixed malloc thresholds: glibc otherwise moves its mmap and trim thresholds by what ran earlier
# in the process, so a "warm" pass could pay page faults again or not depending on the order of
# the passes. The same setting holds for our passes and the baselines.
GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.mmap_threshold=4194304:glibc.malloc.trim_threshold=1073741824} \
  "$bin/bench_db" --benchmark_enable_random_interleaving=true "$@" | tee "$work/speed.out" || rc=$?
echo
echo "== memory =="
"$bin/bench_memory" "${memargs[@]}" || rc=$?
if [ -x "$bin/bench_partner_browser" ]; then
  echo
  echo "== partner browser =="
  "$bin/bench_partner_browser" "${memargs[@]}" || rc=$?
fi
if [ -x "$bin/bench_invoice_browser" ]; then
  echo
  echo "== invoice browser =="
  "$bin/bench_invoice_browser" "${memargs[@]}" | tee "$work/invoice_browser.out" || rc=$?
fi
if [ -x "$bin/bench_numbering" ]; then
  echo
  echo "== numbering =="
  "$bin/bench_numbering" | tee "$work/numbering.out" || rc=$?
fi
if [ -x "$bin/bench_startup_settings" ]; then
  echo
  echo "== start-up settings =="
  "$bin/bench_startup_settings" || rc=$?
fi
if [ -x "$bin/bench_print" ]; then
  echo
  echo "== print =="
  GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.mmap_threshold=4194304:glibc.malloc.trim_threshold=1073741824} \
    QT_QPA_PLATFORM=offscreen "$bin/bench_print" | tee "$work/print.out" || rc=$?
fi
if [ -x "$bin/bench_backup" ]; then
  echo
  echo "== backup and restore =="
  "$bin/bench_backup" | tee "$work/backup.out" || rc=$?
fi
if [ -x "$bin/bench_posting_export" ]; then
  echo
  echo "== posting export =="
  "$bin/bench_posting_export" | tee "$work/posting_export.out" || rc=$?
fi
if [ -x "$bin/bench_layout_read" ]; then
  echo
  echo "== layout reading =="
  "$bin/bench_layout_read" | tee "$work/layout_read.out" || rc=$?
fi
if [ -x "$bin/bench_report" ]; then
  echo
  echo "== report writer =="
  "$bin/bench_report" | tee "$work/report.out" || rc=$?
fi
if [ -x "$bin/bench_listerv" ]; then
  echo
  echo "== report previewer =="
  "$bin/bench_listerv" | tee "$work/listerv.out" || rc=$?
fi
if [ -x "$bin/bench_dbkarban" ]; then
  echo
  echo "== dbkarban CSV transfer =="
  "$bin/bench_dbkarban" | tee "$work/dbkarban.out" || rc=$?
fi
if [ -x "$bin/bench_import" ]; then
  echo
  echo "== article import =="
  "$bin/bench_import" | tee "$work/import.out" || rc=$?
fi
if [ -x "$bin/bench_nav" ]; then
  echo
  echo "== invoice data documents =="
  "$bin/bench_nav" | tee "$work/nav.out" || rc=$?
fi
echo
echo "== summary =="
grep -E '^(read|posting): ' "$work/speed.out" || echo "read: trimmed_ratio=n/a warm_ratio=n/a qt_ratio=n/a
posting: empty_ratio=n/a full_ratio=n/a"
grep -E '^invoice_browser: ' "$work/invoice_browser.out" 2>/dev/null || echo "invoice_browser: invoices=n/a ratio=n/a"
grep -E '^numbering: ' "$work/numbering.out" 2>/dev/null ||
  echo "numbering: workstations=4 invoices=1000 distinct=n/a gaps=n/a strays=n/a ratio=n/a"
grep -E '^print: ' "$work/print.out" 2>/dev/null || echo "print: pages=n/a recorder_ratio=n/a pdf_ratio=n/a"
grep -E '^backup: ' "$work/backup.out" 2>/dev/null || echo "backup: invoices=n/a backup_ratio=n/a restore_ratio=n/a"
grep -E '^posting: invoices=' "$work/posting_export.out" 2>/dev/null ||
  echo "posting: invoices=10000 seconds=n/a ratio=n/a"
grep -E '^layout_read: ' "$work/layout_read.out" 2>/dev/null || echo "layout_read: bytes=n/a elements=n/a ratio=n/a scaling=n/a"
grep -E '^report: ' "$work/report.out" 2>/dev/null || echo "report: rows=100000 ratio=n/a"
grep -E '^listerv: ' "$work/listerv.out" 2>/dev/null ||
  echo "listerv: rows=100000 pages=n/a first_page_ms=n/a bytes_per_element=n/a"
grep -E '^dbkarban: ' "$work/dbkarban.out" 2>/dev/null || echo "dbkarban: rows=100000 export_ratio=n/a import_ratio=n/a"
grep -E '^import: ' "$work/import.out" 2>/dev/null || echo "import: rows=10000 xlsx_ratio=n/a csv_ratio=n/a"
grep -E '^nav: ' "$work/nav.out" 2>/dev/null || echo "nav: invoices=10000 ratio=n/a"
exit $rc
