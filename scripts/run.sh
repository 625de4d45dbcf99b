#!/usr/bin/env bash
# Installs, builds Release and starts the plug-in in the framework's standalone host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The options are named each time: scripts/test.sh configures the same folder with the tests.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF -DLARK_SANITIZE=
cmake --build build -j"$(nproc)" --target Larkspindleton_VST Larkspindleton_Standalone

exec ./build/Larkspindleton_artefacts/Release/Standalone/Larkspindleton
