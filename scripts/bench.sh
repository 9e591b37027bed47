#!/usr/bin/env bash
# Installs what is missing, builds, makes the synthetic bank (100,000 questions; one chapter of
# 1,000 single-choice questions and one of 2,000) and prints the table of opening a chapter:
# each figure beside its floor, medians and ranges of several runs, then memory step by step.
# Then the simulated exam's figures. Runs offscreen; takes about two minutes after the build.
set -euo pipefail
cd "$(dirname "$0")/.."
QUELVO_CMAKE_ARGS="-DQUELVO_BUILD_BENCH=ON" ./scripts/build.sh
mkdir -p build/bench-data
./build/tools/qbank/qbank synth --questions 100000 --chapters 2000 --first-chapter 1000 \
  --second-chapter 2000 -o build/bench-data/synth.db3 >/dev/null
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# The engine's start-up chatter goes to a log; the table goes to the terminal.
./build/bench/chapter_bench build/bench-data/synth.db3 2>build/bench-data/chapter_bench.log
# The simulated exam: pages, answers, the hand-in with its records, the history view.
echo
./build/bench/exam_bench 2>build/bench-data/exam_bench.log
# The search (beside a plain scan of its columns) and the exam paper.
echo
./build/bench/search_bench 2>build/bench-data/search_bench.log
./build/bench/paper_bench --benchmark_filter=BuildPaper 2>build/bench-data/paper_bench.log
# A newer shipped bank over a year of records, beside its file copies; the start on a user's copy.
echo
./build/bench/update_bench 2>build/bench-data/update_bench.log
# Review and 错题重练 on a year of records (on a display: the page figures are a display's).
echo
xvfb-run -a -s "-screen 0 1366x768x24" env -u QT_QPA_PLATFORM ./build/bench/review_bench 2>build/bench-data/review_bench.log
# Sync through a local PostgreSQL server: a year of records, a day's work, 200 candidates at once.
echo
./build/bench/sync_bench 2>build/bench-data/sync_bench.log
# The plan, the statistics and the forecast; the forecast against simulated candidates.
echo
./build/bench/plan_bench 2>build/bench-data/plan_bench.log
# Opening a chapter on a display (Xvfb, no GPU), drawn as the application chooses (the software
# scene graph where there is no GPU render node), then with Qt's own default for comparison.
for backend in "" rhi; do
  echo
  echo "On a display (Xvfb), scene graph: ${backend:-as the application chooses}"
  QT_QUICK_BACKEND=$backend xvfb-run -a -s "-screen 0 1366x768x24" env -u QT_QPA_PLATFORM \
    ./build/bench/chapter_bench build/bench-data/synth.db3 2>>build/bench-data/chapter_bench.log
done
