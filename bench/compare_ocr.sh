#!/usr/bin/env bash
# Character error rate of the workbench's OCR (driver and engine library) on the UNLV pages'
# ground-truth zones, next to Tesseract run directly on the same zones in the same run.
# Usage: bench/compare_ocr.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
# One OpenMP thread: on a shared machine Tesseract's spinning threads make the times meaningless.
export OMP_THREAD_LIMIT=${OMP_THREAD_LIMIT:-1}
cmake --build "$build" --target bench_ocr_zones ocrengine
"$build/bench/bench_ocr_zones"
