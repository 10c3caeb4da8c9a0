#!/usr/bin/env bash
# Runs a command against a ThreadSanitizer build (its build, whose tools run
# instrumented, or ctest) and fails when the command fails or when any process
# it started, children included, wrote a report.
#
#   scripts/run-tsan.sh <tsan build dir> <command> [arguments...]
#
# Every report goes to <build dir>/tsan-reports/report.<pid>, so a report from
# the program or the simulator started by a test is caught even when the test
# does not look at their exit codes. Qt's own frames are suppressed as
# tests/tsan.supp explains; nothing of the project's code is.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
shift

reports="$build/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:log_path=$reports/report:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

# gcc's ThreadSanitizer cannot map its shadow memory when the kernel places
# mappings with more address entropy than it expects ("unexpected memory
# mapping"); such a kernel runs the suites with address randomisation off.
prefix=()
probe="$(find "$build" -path '*/tests/platform/test_platform' -type f -executable 2>/dev/null | head -n 1)"
if [[ -z "$probe" ]]; then
  # Nothing built yet to try (the build itself runs instrumented tools): judge by the kernel.
  bits="$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)"
  if ((bits > 28)) && command -v setarch >/dev/null 2>&1; then
    echo "run-tsan: address randomisation off for this run (vm.mmap_rnd_bits is $bits)"
    prefix=(setarch "$(uname -m)" -R)
  fi
elif ! "$probe" --gtest_list_tests >/dev/null 2>"$reports/probe.txt"; then
  if grep -q "unexpected memory mapping" "$reports/probe.txt" && command -v setarch >/dev/null 2>&1 &&
    setarch "$(uname -m)" -R "$probe" --gtest_list_tests >/dev/null 2>&1; then
    echo "run-tsan: address randomisation off for this run (the kernel's mapping entropy is too high)"
    prefix=(setarch "$(uname -m)" -R)
  else
    echo "run-tsan: an instrumented program does not start:"
    cat "$reports/probe.txt"
    exit 1
  fi
fi
rm -f "$reports/probe.txt" "$reports"/report.*

"${prefix[@]}" "$@"
rc=$?

shopt -s nullglob
found=("$reports"/report.*)
if ((${#found[@]} > 0)); then
  for file in "${found[@]}"; do
    echo "---- $file"
    cat "$file"
  done
  echo "run-tsan: ThreadSanitizer wrote ${#found[@]} report file(s)"
  exit 1
fi
if ((rc != 0)); then
  echo "run-tsan: the command failed (exit $rc)"
  exit "$rc"
fi
echo "run-tsan: no ThreadSanitizer report"
