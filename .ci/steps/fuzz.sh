#!/usr/bin/env bash
# The libFuzzer targets under ASan+UBSan, each for 60 s (PELORIX_FUZZ_SECONDS) from the
# committed seed corpus, three at a time. Inputs that break a target are kept in
# build/fuzz/artifacts/; replay one with build/fuzz/fuzz/fuzz_<target> <file>. A call may take
# 5 s under the sanitizers (the targets' time oracle) and an input of two dozen calls some more:
# an input is held for a hang after 120 s.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash .ci/deps  # CLI11 and nlohmann-json of the command-line targets
need=()
for pkg in clang-14 libclang-rt-14-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if ((${#need[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "missing packages: ${need[*]} (install them with: sudo apt-get install ${need[*]})" >&2
    exit 1
  fi
fi

targets=(gas flow meter field_meter json csv units qtr)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel 4 --target "${targets[@]/#/fuzz_}"

# Every oracle is on; PELORIX_FUZZ_SKIP (names as in the targets' headers) switches one off
# while a known fault waits for its mend.
export PELORIX_FUZZ_SKIP="${PELORIX_FUZZ_SKIP-}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
seconds="${PELORIX_FUZZ_SECONDS:-60}"
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fuzz() {
  local t=$1
  local dict=()
  [[ -f fuzz/$t.dict ]] && dict=(-dict="fuzz/$t.dict")
  mkdir -p "$work/$t"
  build/fuzz/fuzz/fuzz_"$t" "${dict[@]}" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "$work/$t" "fuzz/corpus/$t" >"$work/$t.log" 2>&1
}

failed=0
pids=()
for t in "${targets[@]}"; do
  fuzz "$t" &
  pids+=("$!:$t")
  if ((${#pids[@]} == 3)) || [[ $t == "${targets[-1]}" ]]; then
    for entry in "${pids[@]}"; do
      pid=${entry%%:*} name=${entry#*:}
      if wait "$pid"; then
        echo "fuzz_$name: $(grep -a -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$') runs, no finding"
      else
        failed=1
        echo "fuzz_$name: FINDING (input kept in $artifacts/)" >&2
        grep -a -E "oracle|ERROR|SUMMARY|runtime error|Test unit written" "$work/$name.log" | head -20 >&2 ||
          tail -n 20 "$work/$name.log" >&2
      fi
    done
    pids=()
  fi
done
exit "$failed"
