#!/bin/sh
# Runs the signing benchmark against the native agent emulator, each size and
# client in a fresh process. From the repository root, after the win64 and
# native builds:
#   scripts/netns-run tests/component/agent/benchmark/run-sign-benchmark.sh
set -e
build/native/bin/agent-emulator --quiet on --statuses 2 &
emulator=$!
trap 'kill $emulator' EXIT
sleep 1
for mib in 1 16 64; do
  for client in bare component; do
    build/win64/wine-run build/win64/bin/agent_sign_benchmark.exe "$mib" "$client"
  done
done
