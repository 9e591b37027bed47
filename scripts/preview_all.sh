#!/usr/bin/env bash
# Writes the page of every chapter of the shipped bank's sources, and every exam page (before and
# after the hand-in) of the paper held in BANK, one file each in OUTDIR, so that two builds can
# be compared with `diff -r`. BANK must already hold a paper (`qbank paper BANK --level senior`);
# run both builds on the same copy of it.
#   scripts/preview_all.sh QBANK BANK OUTDIR
set -euo pipefail
cd "$(dirname "$0")/.."
qbank=$1 bank=$2 out=$3
mkdir -p "$out"
for tree in $(sed -n 's/^chapter \([0-9]*\).*/\1/p' bank/*.qb); do
  "$qbank" preview "$bank" --tree "$tree" -o "$out/tree-$tree.html" >/dev/null
done
serial=1
while "$qbank" preview "$bank" --exam "$serial" -o "$out/exam-$serial.html" >/dev/null 2>&1; do
  "$qbank" preview "$bank" --exam "$serial" --handed-in -o "$out/exam-$serial-handed-in.html" >/dev/null
  serial=$((serial + 1))
done
rm -f "$out/exam-$serial.html"
echo "$(ls "$out" | wc -l) pages in $out"
