#!/usr/bin/env bash
# Installs the Python package with pip as the README documents it (here into a temporary
# directory instead of the system's site-packages), away from the source and build trees, and
# runs the Python tests against the installed package.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
python=/usr/bin/python3

work=$(mktemp -d "${TMPDIR:-/tmp}/pelorix-python.XXXXXX")
trap 'rm -rf "$work" "$src/python/build" "$src/python/pelorix.egg-info"' EXIT

"$python" -m pip install --no-build-isolation --no-deps --no-cache-dir --target "$work/site" ./python \
  >"$work/pip.log" 2>&1 || { cat "$work/pip.log" >&2; echo "python: pip install failed" >&2; exit 1; }
[[ -f $work/site/pelorix/__init__.py && -f $work/site/pelorix/dask.py ]] ||
  { echo "python: the package was not installed" >&2; exit 1; }
ls "$work/site/pelorix"/_pelorix*.so >/dev/null || { echo "python: no extension installed" >&2; exit 1; }

cd "$work"
# The tests that need the build tree's programs skip; the rest run on the installed package.
PYTHONPATH="$work/site" PYTHONDONTWRITEBYTECODE=1 PELORIX_SOURCE_DIR="$src" \
  "$python" -m pytest -q -p no:cacheprovider "$src/tests/python"
