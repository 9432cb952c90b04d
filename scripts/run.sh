#!/usr/bin/env bash
# Builds Trelvo (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
if [ "$(id -u)" -eq 0 ]; then
  # The web view's sandbox refuses to run as root.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec ./build/app/trelvo
