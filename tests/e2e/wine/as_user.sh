#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command as a user other than root when started as root (Wine run by
# root writes read-only files, so a refusal cannot show), with HOME_DIR as
# that user's home; otherwise runs it as it is:
#   as_user.sh HOME_DIR COMMAND [ARGS...]
# A Wine prefix for that user goes in HOME_DIR/prefix: a prefix must belong to
# the user who runs it.
set -euo pipefail
home=$1; shift
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
mkdir -p "$home"
chown nobody:nogroup "$home"
exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$home" "$@"
