#!/bin/bash
# The quick set of the crash-point sweep (make crash runs every point):
# the program killed at a spread of its writes, and a full disk, during the
# main operations; after each, the directory must start, read and hold what
# was acknowledged. Arguments: the declarix binary and the build directory.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec /usr/bin/python3 "$here/crash_sweep.py" --declarix "$1" --driver "$2/crash_driver"
