#!/bin/sh
# Runs a command with drives D: and E: and the remote-desktop share
# \\tsclient\ of a Wine prefix mapped to empty folders of <sandbox>; the
# mappings are removed afterwards.
#   with-test-drives.sh <wineprefix> <sandbox> <command> [args...]
set -u
prefix=$1
sandbox=$2
shift 2
dos=$prefix/dosdevices
rm -rf "$sandbox"
mkdir -p "$sandbox/d" "$sandbox/e" "$sandbox/tsclient/C" "$dos/unc" || exit 1
trap 'rm -f "$dos/d:" "$dos/e:" "$dos/unc/tsclient"' EXIT INT TERM
ln -sfn "$sandbox/d" "$dos/d:"
ln -sfn "$sandbox/e" "$dos/e:"
ln -sfn "$sandbox/tsclient" "$dos/unc/tsclient"
"$@"
status=$?
exit $status
