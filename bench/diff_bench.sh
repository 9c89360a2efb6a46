#!/usr/bin/env bash
# scenario_tool diff on the dense 1,000,000 m line (bench/long_line_sources)
# between two builds that differ in one station's time: its wall time, and
# its peak memory against that of a dump and of a compile of one build. A
# comparison reads both builds whole (each 20 MB of plan) but decodes only
# the files that differ, so it should stay under a second and under twice
# the memory of one build's dump or compile.
#
#   bench/diff_bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds tool/scenario_tool and long_line_sources (default
# build-bench, configured with -DBENCH=ON -DCMAKE_BUILD_TYPE=Release); RUNS
# defaults to 11. Prints the median wall time of each command and the peak
# resident memory (GNU time -v, the largest of three runs). Needs GNU time
# (Debian: time).
set -euo pipefail

build=${1:-build-bench}
runs=${2:-11}
fail() {
  echo "diff_bench.sh: $*" >&2
  exit 2
}
[ -x "$build/tool/scenario_tool" ] && [ -x "$build/long_line_sources" ] ||
  fail "scenario_tool or long_line_sources missing in $build (build with -DBENCH=ON)"
[ -x /usr/bin/time ] || fail "needs GNU time (apt-get install -y time)"
build=$(cd "$build" && pwd)
tool=$build/tool/scenario_tool

work=$(mktemp -d "${TMPDIR:-/tmp}/diff_bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Two builds of the line; the second with its first station a minute later.
mkdir "$work/old" "$work/new"
"$build/long_line_sources" "$work/old"
cp "$work/old"/*.txt "$work/new/"
train="Cendra_Gelsio2_EC 482-.txt"
awk 'BEGIN { FS = OFS = "," }
     !done && $1 == "stazione" { $16 = $16 + 1; done = 1 } { print }' \
  "$work/old/$train" >"$work/new/$train"
! cmp -s "$work/old/$train" "$work/new/$train" || fail "no station row to change"
"$tool" compile --dir "$work/old" -q 2>/dev/null
"$tool" compile --dir "$work/new" -q 2>/dev/null
set +e
"$tool" diff "$work/old" "$work/new" >"$work/changes.txt"
status=$?
set -e
[ "$status" -eq 1 ] || fail "diff ended with $status, not 1"
echo "changes found:"
sed 's/^/  /' "$work/changes.txt"

# Median wall time of RUNS runs of "$@", in milliseconds. bash reads the
# clock itself: no clock process.
median_ms() {
  local i start end times=()
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    times+=($((${end/./} - ${start/./})))
  done
  printf '%s\n' "${times[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { print v[(NR + 1) / 2] / 1000 }'
}

# Largest peak resident set size of three runs of "$@", in KiB.
peak_kib() {
  local i kib peak=0
  for i in 1 2 3; do
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    if [ "$kib" -gt "$peak" ]; then peak=$kib; fi
  done
  echo "$peak"
}

files=("$work/old/Cendra_Gelsio2_linea.dat" "$work/old/Cendra_Gelsio2_EC 482.sim"
  "$work/old/Cendra_Gelsio2_EC 482.dat")
diff_kib=$(peak_kib "$tool" diff "$work/old" "$work/new")
sources_kib=$(peak_kib "$tool" diff --sources "$work/old" "$work/new")
dump_kib=$(peak_kib "$tool" dump "${files[@]}")
compile_kib=$(peak_kib "$tool" compile --dir "$work/old" -q)
report() {
  printf '%-36s %8.1f ms %8.1f MB\n' "$1" "$2" "$(awk -v k="$3" 'BEGIN { print k * 1024 / 1e6 }')"
}
report "diff OLD NEW" "$(median_ms "$tool" diff "$work/old" "$work/new")" "$diff_kib"
report "diff --sources OLD NEW" \
  "$(median_ms "$tool" diff --sources "$work/old" "$work/new")" "$sources_kib"
report "dump of one build's three files" "$(median_ms "$tool" dump "${files[@]}")" "$dump_kib"
report "compile of one build" \
  "$(median_ms "$tool" compile --dir "$work/old" -q)" "$compile_kib"
awk -v d="$diff_kib" -v u="$dump_kib" -v c="$compile_kib" 'BEGIN {
  printf "diff peak memory: %.2f x the dump, %.2f x the compile\n", d / u, d / c }'
