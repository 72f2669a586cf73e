#!/usr/bin/env bash
# Regenerates the expected outputs of the preprocessor's differential cases with GNU cpp:
# every folder under testdata/preproc/cases holds main.txt and the files it includes;
# cpp -P writes expected.txt beside them, and cases.list names the folders for the test.
#   scripts/preprocFixtures.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cases=$root/testdata/preproc/cases
list=$root/testdata/preproc/cases.list
: > "$list"
for dir in "$cases"/*/; do
  name=$(basename "$dir")
  # No predefined macros and no system folders: only what the case defines counts.
  (cd "$dir" && cpp -P -undef -nostdinc -I. main.txt > expected.txt)
  echo "$name" >> "$list"
done
echo "$(wc -l < "$list") cases in $cases"
