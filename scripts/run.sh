#!/usr/bin/env bash
# Installs what is needed, builds, sets up the installation on its embedded default
# (SQLite, installation root under the user's home) and starts the workbench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
exec build/release/shell/veltra "$@"
