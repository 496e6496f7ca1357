#!/usr/bin/env bash
# Installs what is needed, builds the workbench with what it starts (its setup, the learner
# and the recogniser; the tests and benchmarks are scripts/test.sh's), sets up the
# installation (settings, folders, SQLite database with its schema; nothing existing is
# overwritten) and starts the workbench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release veltra veltra-setup naxo recog
build/release/tools/setup/veltra-setup
exec build/release/shell/veltra "$@"
