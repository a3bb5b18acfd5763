#!/bin/bash
# The batch as a stream: peak memory that does not grow with the input, `| head` that ends an
# endless input, SIGINT and SIGTERM that leave whole rows and a message, a full disk that ends
# an endless input at once.
#   batch_streaming.sh <pelorix> <pelorix-meter-runs> <work dir> memory|head|signal|full
set -u
pelorix=$1 gen=$2 work=$3 what=$4
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
endless=1000000000000  # more rows than any test reads

# Peak resident set of a batch of N generated rows read from standard input, in kB.
peak_kB() {
  local rows=$1 jobs=$2
  "$gen" "$rows" 3 | /usr/bin/time -f '%M' -o "$work/peak" "$pelorix" batch --input - --output "$work/peak.csv" \
    --jobs "$jobs" >/dev/null 2>&1
  tail -n 1 "$work/peak"
}

case $what in
memory)
  [ -x /usr/bin/time ] || { echo "no /usr/bin/time"; exit 77; }
  for jobs in 1 6; do
    small=$(peak_kB 20000 $jobs)
    large=$(peak_kB 500000 $jobs)
    echo "jobs $jobs: 20000 rows $small kB, 500000 rows $large kB"
    [ "$large" -le 102400 ] || fail "jobs $jobs: $large kB for 500000 rows, above 100 MB"
    [ "$large" -le $((small + 20480)) ] || fail "jobs $jobs: $large kB for 500000 rows, $small kB for 20000"
  done
  ;;
head)
  # The input never ends: the pipeline ends only if the batch stops once head is gone.
  for jobs in 1 4; do
    "$gen" $endless 5 | "$pelorix" batch --input - --output - --jobs $jobs 2>/dev/null | head -n 3 >"$work/head.csv"
    status=("${PIPESTATUS[@]}")
    [ "$(wc -l <"$work/head.csv")" -eq 3 ] || fail "jobs $jobs: head got $(wc -l <"$work/head.csv") lines"
    [ "${status[1]}" -ne 0 ] || fail "jobs $jobs: the batch reported success for a closed output"
  done
  ;;
signal)
  for sig in INT TERM; do
    for jobs in 1 4; do
      out="$work/signal_${sig}_$jobs.csv"
      rm -f "$out"
      "$gen" $endless 9 | "$pelorix" batch --input - --output "$out" --jobs $jobs 2>"$work/signal.err" &
      pid=$!  # the batch, the pipeline's last command
      # wait for rows on disk (some 64 KB are written at a time), then signal the batch alone
      for _ in $(seq 600); do
        [ -s "$out" ] && [ "$(stat -c %s "$out")" -gt 200000 ] && break
        sleep 0.1
      done
      kill -s $sig $pid
      wait $pid
      code=$?
      expected=$((128 + $(kill -l $sig)))
      [ $code -eq $expected ] || fail "SIG$sig jobs $jobs: exit $code, expected $expected"
      grep -q "stopped by SIG$sig" "$work/signal.err" || fail "SIG$sig jobs $jobs: no message: $(cat "$work/signal.err")"
      [ "$(tail -c 1 "$out" | od -An -c | tr -d ' ')" = '\n' ] || fail "SIG$sig jobs $jobs: the last row is cut"
      header=$(head -n 1 "$out" | tr -cd , | wc -c)
      bad=$(awk -F, -v n=$((header + 1)) 'NF != n' "$out" | wc -l)
      [ "$bad" -eq 0 ] || fail "SIG$sig jobs $jobs: $bad rows of another width"
      rows=$(($(wc -l <"$out") - 1))
      [ $rows -gt 0 ] || fail "SIG$sig jobs $jobs: no row written"
      grep -q ": $rows rows written" "$work/signal.err" || fail "SIG$sig jobs $jobs: $rows rows, told: $(cat "$work/signal.err")"
    done
  done
  ;;
full)
  [ -w /dev/full ] || { echo "no /dev/full"; exit 77; }
  for jobs in 1 4; do
    "$gen" $endless 2 | "$pelorix" batch --input - --output /dev/full --jobs $jobs 2>"$work/full.err"
    status=("${PIPESTATUS[@]}")
    [ "${status[1]}" -eq 2 ] || fail "jobs $jobs: exit ${status[1]} on a full disk"
    [ "$(cat "$work/full.err")" = "pelorix: --output: cannot write '/dev/full'" ] ||
      fail "jobs $jobs: told: $(cat "$work/full.err")"
  done
  ;;
esac
