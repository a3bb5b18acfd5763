#!/usr/bin/env bash
# Installs an optimized build into a temporary prefix and uses it from outside projects:
# one with find_package(Pelorix), one with pkg-config, and a C program on the installed
# headers. Each prints the compressibility factor of the demonstration gas.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD

work=$(mktemp -d "${TMPDIR:-/tmp}/pelorix-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
jobs=${PELORIX_JOBS:-6}

fail() { echo "consumer: $*" >&2; exit 1; }
quiet() {  # runs a command, showing its output only when it fails
  "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "failed: $*"; }
}

# Plausible ranges, not exact values. Z of the demonstration gas at 288.15 K and 1578100 Pa:
# the virial series Z = 1 + B·d + C·d² with a second virial coefficient B of about
# -0.06 dm³/mol for a gas of this composition (mostly methane, 6 % ethane, 2.4 % propane) and
# d near 0.69 mol/dm³ puts it at 0.96 within the uncertainty of that estimate: 0.95..0.97.
# At base conditions (293.15 K, 101325 Pa) Z lies in 0.99..1.
check_value() {  # name, output, low, high
  local value
  value=$(awk -v key="$1" '$1 == key && $2 == "=" { print $3; exit }' <<<"$2")
  [[ -n $value ]] || fail "no '$1 = ' line in the output"
  awk -v v="$value" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v + 0 == v && v >= lo && v <= hi) }' ||
    fail "$1 = $value lies outside $3..$4"
  echo "  $1 = $value (expected $3..$4)"
}

echo "-- build and install into $prefix"
quiet cmake --preset release -B "$work/build" -DPELORIX_BUILD_TESTS=OFF
quiet cmake --build "$work/build" --parallel "$jobs"
quiet cmake --install "$work/build" --prefix "$prefix"

libdir=lib
[[ -d $prefix/lib ]] || libdir=$(cd "$prefix" && ls -d lib*/ | head -n1)
libdir=${libdir%/}
version=$(sed -n 's/^project(Pelorix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
major=${version%%.*}
for f in include/pelorix/NGCal.h include/pelorix/Detail.h include/pelorix/Therm.h \
         include/pelorix/FlowCal.h include/pelorix/dll.h include/pelorix/RangeCheck.h \
         include/pelorix/GasQuality.h include/pelorix/FlowUncertainty.h \
         "$libdir/libpelorix_core.a" "$libdir/libPelorix.so.$version" \
         "$libdir/libpelorix_api.so.$version" "$libdir/pkgconfig/pelorix-api.pc" \
         "$libdir/cmake/Pelorix/PelorixConfig.cmake" \
         "$libdir/cmake/Pelorix/PelorixConfigVersion.cmake" \
         "$libdir/cmake/Pelorix/PelorixTargets.cmake" "$libdir/pkgconfig/pelorix.pc"; do
  [[ -f $prefix/$f ]] || fail "not installed: $f"
done
[[ $(readlink "$prefix/$libdir/libPelorix.so.$major") == "libPelorix.so.$version" ]] ||
  fail "libPelorix.so.$major does not point to libPelorix.so.$version"
[[ $(readlink "$prefix/$libdir/libPelorix.so") == "libPelorix.so.$major" ]] ||
  fail "libPelorix.so does not point to libPelorix.so.$major"
soname=$(objdump -p "$prefix/$libdir/libPelorix.so.$version" | awk '$1 == "SONAME" { print $2 }')
[[ $soname == "libPelorix.so.$major" ]] || fail "soname is '$soname', not libPelorix.so.$major"
soname=$(objdump -p "$prefix/$libdir/libpelorix_api.so.$version" | awk '$1 == "SONAME" { print $2 }')
[[ $soname == "libpelorix_api.so.$major" ]] || fail "soname is '$soname', not libpelorix_api.so.$major"
for entry in "$prefix/include"/*; do
  [[ ${entry##*/} == pelorix ]] || fail "installed outside include/pelorix: $entry"
done
echo "  installed: $(cd "$prefix" && find . -type f -o -type l | sort | tr '\n' ' ')"

# From here on only the installed files are used.
built_tools=$(cd "$work/build/tools" 2>/dev/null && ls pelorix-demo pelorix 2>/dev/null || true)
rm -rf "$work/build"
for tool in $built_tools; do
  [[ -x $prefix/bin/$tool ]] || fail "tool $tool was built but not installed"
done

echo "-- installed tools"
if [[ -x $prefix/bin/pelorix-demo ]]; then
  # The report of the built-in sample shows the bore at flowing temperature, 150.24 mm.
  out=$("$prefix/bin/pelorix-demo" --utf8 2>&1) || fail "pelorix-demo failed: $out"
  grep -q '孔板直径: 150\.24 mm' <<<"$out" || fail "pelorix-demo printed no bore of 150.24 mm"
  echo "  pelorix-demo prints the report"
fi
if [[ -x $prefix/bin/pelorix ]]; then
  quiet "$prefix/bin/pelorix" --help
  echo "  pelorix --help runs"
fi

echo "-- find_package(Pelorix), a C project"
quiet cmake -S tests/consumer/cmake -B "$work/cmake-c" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix"
quiet cmake --build "$work/cmake-c" --parallel "$jobs"
out=$("$work/cmake-c/consumer_sos") || fail "consumer_sos failed: $out"
check_value Z "$out" 0.95 0.97
check_value Zb "$out" 0.99 1.0
check_value SOS "$out" 380 450
# The same program on the full-API shared library, found through the build tree's run path.
out=$("$work/cmake-c/consumer_sos_api") || fail "consumer_sos_api failed: $out"
check_value Z "$out" 0.95 0.97
check_value SOS "$out" 380 450
# The shared library is found through the run path that CMake gives the build tree.
out=$("$work/cmake-c/consumer_probe") || fail "consumer_probe failed: $out"
echo "  $out"

echo "-- find_package(Pelorix), a C and C++ project"
quiet cmake -S tests/consumer/cmake -B "$work/cmake-cxx" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DPELORIX_CONSUMER_CXX=ON
quiet cmake --build "$work/cmake-cxx" --parallel "$jobs"
out=$("$work/cmake-cxx/consumer_crit") || fail "consumer_crit failed: $out"
check_value Z "$out" 0.95 0.97
# Critical flow function of a lean gas, close to the perfect-gas value over sqrt(Z).
check_value Cstar "$out" 0.67 0.69
# Molar heating values of the demonstration gas at combustion 0 °C, given to six decimals:
# superior 960.426307 kJ/mol, inferior 866.409227 kJ/mol.
check_value Hs "$out" 960.4263065 960.4263075
check_value Hi "$out" 866.4092265 866.4092275
out=$("$work/cmake-cxx/consumer_sos") || fail "consumer_sos (C and C++ project) failed: $out"
check_value Z "$out" 0.95 0.97

echo "-- pkg-config"
[[ $(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --modversion pelorix) == "$version" ]] ||
  fail "pkg-config finds no pelorix $version in $prefix/$libdir/pkgconfig"
mkdir -p "$work/pkgconfig"
PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" \
  quiet make -C "$work/pkgconfig" -f "$src/tests/consumer/pkgconfig/Makefile"
out=$("$work/pkgconfig/consumer_pkgconfig") || fail "consumer_pkgconfig failed: $out"
check_value Z "$out" 0.95 0.97
check_value Zb "$out" 0.99 1.0
check_value Hs "$out" 960.4263065 960.4263075
check_value Hi "$out" 866.4092265 866.4092275

echo "-- pkg-config, full-API shared library"
PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" quiet make -C "$work/pkgconfig" \
  -f "$src/tests/consumer/pkgconfig/Makefile" PELORIX_PACKAGE=pelorix-api consumer_pkgconfig_api
out=$(LD_LIBRARY_PATH="$prefix/$libdir" "$work/pkgconfig/consumer_pkgconfig_api") ||
  fail "consumer_pkgconfig_api failed: $out"
check_value Z "$out" 0.95 0.97
check_value Hs "$out" 960.4263065 960.4263075

echo "-- C program on the installed headers"
quiet "${CC:-cc}" -std=c11 -Wall -Wextra -Wpedantic -Werror -I"$prefix/include" \
  -o "$work/headers" tests/consumer/headers.c \
  -L"$prefix/$libdir" -lPelorix -Wl,-rpath,"$prefix/$libdir"
out=$("$work/headers") || fail "the header program failed: $out"
echo "  $out"

echo "consumer: all green"
