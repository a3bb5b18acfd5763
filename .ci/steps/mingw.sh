#!/usr/bin/env bash
# Cross-builds Pelorix.dll for 32-bit Windows and checks its export table: PelorixCal and Test,
# each under its plain and its stdcall-decorated name.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v i686-w64-mingw32-g++ >/dev/null 2>&1; then
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq g++-mingw-w64-i686 >/dev/null
  else
    echo "mingw: g++-mingw-w64-i686 is not installed; skipping the Windows build" >&2
    exit 0
  fi
fi

build=build/mingw-i686
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DPELORIX_BUILD_TESTS=OFF -DPELORIX_BUILD_TOOLS=OFF -DPELORIX_BUILD_BENCH=OFF
cmake --build "$build" --target Pelorix --parallel 6

dll=$(find "$build" -name Pelorix.dll -print -quit)
[[ -n "$dll" ]] || { echo "mingw: Pelorix.dll was not built" >&2; exit 1; }

# Export table: "[Ordinal/Name Pointer] Table" maps each name to an ordinal, and the
# "Export Address Table" maps each ordinal to its address.
table=$(i686-w64-mingw32-objdump -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
  awk '/\[ *[0-9]+\]/ {print $NF}' | sort)
expected=$(printf '%s\n' PelorixCal PelorixCal@0 Test Test@0 | sort)
if [[ "$exports" != "$expected" ]]; then
  echo "mingw: unexpected export table of $dll:" >&2
  echo "$exports" >&2
  exit 1
fi
# Both names of a function lead to the same address.
address() {
  local ordinal
  ordinal=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
    awk -v n="$1" '$NF == n {i = $0; sub(/^[^[]*\[ */, "", i); sub(/\].*/, "", i); print i + 0}')
  sed -n '/^Export Address Table/,/^$/p' <<<"$table" |
    awk -v o="$ordinal" '/\[ *[0-9]+\]/ {i = $0; sub(/^[^[]*\[ */, "", i); sub(/\].*/, "", i);
      if (i + 0 == o) for (f = 1; f <= NF; f++) if ($f == "Export") print $(f - 1)}'
}
for name in PelorixCal Test; do
  plain=$(address "$name")
  decorated=$(address "$name@0")
  if [[ -z "$plain" || "$plain" != "$decorated" ]]; then
    echo "mingw: $name and $name@0 differ ($plain, $decorated)" >&2
    exit 1
  fi
done
echo "mingw: $dll exports" $exports
