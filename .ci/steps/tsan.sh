#!/usr/bin/env bash
# The engine-per-thread test and the parallel batch under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset tsan
cmake --build --preset tsan --parallel 6 --target pelorix_tests pelorix pelorix_cli_tests
ctest --preset tsan -R 'EngineThreads\.|Cli\.Batch'
