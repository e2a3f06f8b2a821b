#!/bin/bash
# Runs every fuzzer of the fuzz build (build-fuzz/) for a fixed number of inputs, starting from
# its group's committed seed corpus (fuzz/GROUP/corpus). New inputs go to a scratch folder, so
# the corpus stays as committed. FUZZ_RUNS sets the number of inputs (default 20000).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${FUZZ_RUNS:-20000}
ran=0
for corpus in fuzz/*/corpus; do
  group=$(basename "$(dirname "$corpus")")
  for fuzzer in build-fuzz/fuzz/"$group"/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    scratch=$(mktemp -d)
    echo "fuzz: $(basename "$fuzzer"), $runs inputs from $corpus"
    if ! "$fuzzer" -runs="$runs" -seed=1 -print_final_stats=1 "$scratch" "$corpus" \
        >"$scratch.log" 2>&1; then
      cat "$scratch.log"
      rm -rf "$scratch" "$scratch.log"
      exit 1
    fi
    grep -E "^stat::number_of_executed_units|^Done" "$scratch.log" || true
    rm -rf "$scratch" "$scratch.log"
    ran=$((ran + 1))
  done
done
if [ "$ran" -eq 0 ]; then
  echo "fuzz: no fuzzer was built (clang missing?)" >&2
  exit 1
fi
