#!/usr/bin/env bash
# Runs both Windows libraries under Wine as Windows programs use them:
#   32-bit Pelorix.dll: a caller loads it with LoadLibrary, looks up both names of both exports,
#     calls them with the standard-call convention (Test returns 33, PelorixCal 1), and the
#     report PelorixCal prints equals the Linux report byte for byte (line ends aside);
#   64-bit pelorix_api.dll: a table of calls through the full interface (tests/windows/
#     api_results.c) equals the same table computed on Linux: bit for bit where no
#     transcendental function of the C runtime enters, within MAX_ULP units in the last place
#     elsewhere, and the flow uncertainty within MAX_RELATIVE (tests/windows/compare_results.py).
# Installs Wine and the cross compilers when run as root; skips, saying so, otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."

MAX_ULP=16
MAX_RELATIVE=1e-9

have() { command -v "$1" >/dev/null 2>&1; }
if ! have wine || ! have i686-w64-mingw32-gcc || ! have x86_64-w64-mingw32-gcc; then
  if [[ $(id -u) -eq 0 ]]; then
    dpkg --add-architecture i386
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq wine wine64 wine32:i386 \
      g++-mingw-w64-i686 g++-mingw-w64-x86-64 >/dev/null
  else
    echo "wine: Wine or the MinGW compilers are not installed; skipping the Windows run" >&2
    exit 0
  fi
fi

jobs=$(nproc)
b32=build/mingw-i686
b64=build/mingw-x86_64
cmake -S . -B "$b32" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DPELORIX_BUILD_TESTS=OFF -DPELORIX_BUILD_TOOLS=OFF -DPELORIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$b32" --target Pelorix --parallel "$jobs" >/dev/null
cmake -S . -B "$b64" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DPELORIX_BUILD_TESTS=OFF -DPELORIX_BUILD_TOOLS=OFF -DPELORIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$b64" --target pelorix_api --parallel "$jobs" >/dev/null
# The Linux side: the demonstration program and the library of the ci preset.
cmake --preset ci >/dev/null
cmake --build --preset ci --target pelorix-demo pelorix_core --parallel "$jobs" >/dev/null

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$b32/Pelorix.dll" "$b64/pelorix_api.dll" "$work/"
i686-w64-mingw32-gcc -O2 -Wall -Wextra -Werror -o "$work/demo_caller.exe" tests/windows/demo_caller.c
x86_64-w64-mingw32-gcc -O2 -std=c11 -Wall -Wextra -Werror -D__USE_MINGW_ANSI_STDIO=1 -Iinclude \
  -o "$work/api_results.exe" tests/windows/api_results.c "$b64/libpelorix_api.dll.a"
gcc -O2 -std=c11 -Wall -Wextra -Werror -Iinclude -o "$work/api_results" tests/windows/api_results.c \
  build/ci/libpelorix_core.a -lstdc++ -lm -lpthread

build/ci/tools/pelorix-demo > "$work/report_linux.txt"
(cd "$work" && timeout 600 wine demo_caller.exe > report_windows.txt) ||
  { echo "wine: the 32-bit caller of Pelorix.dll failed" >&2; exit 1; }
if ! tr -d '\r' < "$work/report_windows.txt" | cmp -s - "$work/report_linux.txt"; then
  echo "wine: the report of Pelorix.dll differs from the Linux report:" >&2
  diff <(tr -d '\r' < "$work/report_windows.txt" | iconv -f GBK -t UTF-8) \
       <(iconv -f GBK -t UTF-8 < "$work/report_linux.txt") >&2 || true
  exit 1
fi
echo "wine: Pelorix.dll (32-bit): both names of PelorixCal and Test resolve; the report equals Linux's"

"$work/api_results" > "$work/results_linux.txt"
(cd "$work" && timeout 600 wine api_results.exe | tr -d '\r' > results_windows.txt) ||
  { echo "wine: the 64-bit caller of pelorix_api.dll failed" >&2; exit 1; }
echo "wine: pelorix_api.dll (64-bit) against Linux, at most $MAX_ULP ulp and $MAX_RELATIVE relative:"
python3 tests/windows/compare_results.py "$work/results_linux.txt" "$work/results_windows.txt" \
  "$MAX_ULP" "$MAX_RELATIVE"
