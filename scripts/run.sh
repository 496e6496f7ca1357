#!/usr/bin/env bash
# Installs what is needed, builds, sets up the installation (settings, folders, SQLite
# database with its schema; nothing existing is overwritten) and starts the workbench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
build/release/tools/setup/veltra-setup
exec build/release/shell/veltra "$@"
