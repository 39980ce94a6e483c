#!/bin/sh
# Starts the program headless without /frames, sends it the signal once it runs its game, and
# checks that it ends as closing its window would: its shutdown logged and exit code 0.
# kelgrin_signal_test.sh PROGRAM SIGNAL SCRATCH
program=$1 signal=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
log="$scratch/log.txt"
DISPLAY= WAYLAND_DISPLAY= KG_REGISTRY_FILE="$scratch/registry.txt" "$program" >"$log" 2>&1 &
pid=$!
waited=0
until grep -q "Game:SetNextMapToLoad" "$log"; do
  sleep 1
  waited=$((waited + 1))
  if [ $waited -ge 120 ]; then kill -KILL $pid; echo "the program never ran its game"; cat "$log"; exit 1; fi
done
kill -"$signal" $pid
waited=0
while kill -0 $pid 2>/dev/null; do
  sleep 1
  waited=$((waited + 1))
  if [ $waited -ge 60 ]; then kill -KILL $pid; echo "still running 60 s after SIG$signal"; cat "$log"; exit 1; fi
done
wait $pid
code=$?
cat "$log"
[ $code -eq 0 ] || { echo "exit code $code after SIG$signal"; exit 1; }
grep -q "Exit code 0" "$log" || { echo "no shutdown logged after SIG$signal"; exit 1; }
echo "SIG$signal ended the run with exit code 0"
