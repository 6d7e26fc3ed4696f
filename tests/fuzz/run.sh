#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into their own folder and runs each
# of them for a bounded time, all at once, from the seed corpus in tests/fuzz/corpus/.
# Fails when any target finds a crash, a leak, a sanitizer report or a time-out.
#
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="$1"
SECONDS_EACH="${2:-25}"

cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

WORK=$(mktemp -d /tmp/velmora-fuzz.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

targets=()
for exe in "$BUILD"/fuzz_*; do
  [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$(basename "$exe")")
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "fuzz: no targets built" >&2
  exit 1
fi

pids=()
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  mkdir -p "$WORK/$name/corpus" "$WORK/$name/artifacts"
  # New inputs go to the scratch corpus; the seeds in the tree stay as they are.
  "$BUILD/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$WORK/$name/artifacts/" \
    "$WORK/$name/corpus" "$HERE/corpus/$name" >"$WORK/$name/log" 2>&1 &
  pids+=($!)
done

failed=0
total=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  name=${t#fuzz_}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/$name/log" | tail -n 1)
  runs=${runs:-0}
  findings=$(find "$WORK/$name/artifacts" -type f | wc -l)
  total=$((total + runs))
  echo "fuzz $name: $runs runs in ${SECONDS_EACH} s, findings: $findings, exit status: $status"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ] ||
    grep -qE "runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)" "$WORK/$name/log"; then
    failed=1
    echo "---- fuzz $name found a fault:" >&2
    grep -m 40 -E -A 30 "runtime error:|ERROR:|==[0-9]+==" "$WORK/$name/log" >&2 || tail -n 40 "$WORK/$name/log" >&2
    for a in "$WORK/$name/artifacts"/*; do
      [ -f "$a" ] && { echo "input ($(basename "$a")), base64:" >&2; base64 -w 0 "$a" >&2; echo >&2; }
    done
  fi
done
echo "fuzz: $total runs in all"
exit $failed
