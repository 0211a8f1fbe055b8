#!/usr/bin/env bash
# Prints the report workbook of a 12-step run with a three-line comment to
# PDF with LibreOffice and turns its pages into PNG images, to look at:
#   scripts/print-report.sh [FOLDER]     (default build/print-report)
# Needs a build with the tests, LibreOffice Calc and pdftoppm
# (apt-get install libreoffice-calc poppler-utils).
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in soffice pdftoppm; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
out="$(realpath -m "${1:-build/print-report}")"
mkdir -p "$out"
rm -f "$out"/print.* "$out"/page-*.png
cmake --build build --target report_tests
KESTRIX_PRINT_DIR="$out" build/tests/report/report_tests --gtest_filter='*TheReportOfARunPrintsAsAReport*'
pdftoppm -png -r 60 "$out/print.pdf" "$out/page"
echo "Pages of $out/print.pdf:"
ls "$out"/page-*.png
