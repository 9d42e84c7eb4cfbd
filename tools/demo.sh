#!/usr/bin/env bash
# What "./halvo.sh run" shows. It grows with the tool: once the main window
# exists it starts the window against the simulator.
set -euo pipefail
BUILD=${1:-build}
cat <<TXT
Halvo is built layer by layer and its windows do not exist yet.
What works today: the foundations (byte buffers, texts in buffers, number
conversions, time stamps, translated texts). Their tests follow.
TXT
cd "$BUILD" && ctest -L core
