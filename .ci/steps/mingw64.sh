#!/usr/bin/env bash
# Cross-builds the full-API pelorix_api.dll for 64-bit Windows and checks its export table:
# exactly the functions of the public headers (the list generated from them), under their C
# names, and no DLL of a C++ or GCC runtime among its imports.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1; then
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq g++-mingw-w64-x86-64 >/dev/null
  else
    echo "mingw64: g++-mingw-w64-x86-64 is not installed; skipping the Windows build" >&2
    exit 0
  fi
fi

build=build/mingw-x86_64
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DPELORIX_BUILD_TESTS=OFF -DPELORIX_BUILD_TOOLS=OFF -DPELORIX_BUILD_BENCH=OFF -DPELORIX_WERROR=ON
cmake --build "$build" --target pelorix_api --parallel 4

dll=$(find "$build" -name pelorix_api.dll -print -quit)
[[ -n "$dll" ]] || { echo "mingw64: pelorix_api.dll was not built" >&2; exit 1; }
list="$build/api/exports.txt"
[[ -s "$list" ]] || { echo "mingw64: no export list $list" >&2; exit 1; }

table=$(x86_64-w64-mingw32-objdump -p "$dll")
grep -q 'Magic.*020b' <<<"$table" || { echo "mingw64: $dll is not a PE32+ (64-bit) image" >&2; exit 1; }
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
  awk '/\[ *[0-9]+\]/ {print $NF}' | sort)
expected=$(sort "$list")
if [[ "$exports" != "$expected" ]]; then
  echo "mingw64: the export table of $dll differs from the public headers:" >&2
  diff <(echo "$expected") <(echo "$exports") >&2 || true
  exit 1
fi
# The calculation entry points a caller reaches first are among them.
for name in SOS Crit OFlowCal RangeCheck_Gas RangeCheck_Flow PelorixCal Test; do
  grep -qx "$name" <<<"$exports" || { echo "mingw64: $name is not exported" >&2; exit 1; }
done
imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$table" | sort -u)
if grep -E 'libstdc\+\+|libgcc' <<<"$imports" >&2; then
  echo "mingw64: $dll needs a GCC runtime DLL" >&2
  exit 1
fi
echo "mingw64: $dll exports $(wc -l <<<"$exports") functions; imports" $imports
