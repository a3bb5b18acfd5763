#!/usr/bin/env bash
# The calculation reports in headless Chromium, which must be installed here (.ci/deps): a
# screenshot and a PDF print of each page, no console message, the JSON output's numbers on
# the page, one bar per budget line, and a hostile input shown as text.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d "${TMPDIR:-/tmp}/pelorix-browser.XXXXXX")
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 tests/report/browser_check.py build/ci/tools/pelorix tests "$out" --require-browser
