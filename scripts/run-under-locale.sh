#!/usr/bin/env bash
# Runs a program under a locale (LANG and LC_ALL), failing at once when the locale is not
# generated: the C library would quietly fall back to "C" and the run would prove nothing.
# scripts/install-deps.sh generates ja_JP.UTF-8.
# Usage: run-under-locale.sh LOCALE PROGRAM [ARGS...]
set -euo pipefail
locale_name="$1"
shift
if [ "$(LC_ALL="$locale_name" locale charmap 2>/dev/null)" != "UTF-8" ]; then
  echo "the locale $locale_name is not generated (scripts/install-deps.sh generates it)" >&2
  exit 1
fi
export LANG="$locale_name" LC_ALL="$locale_name"
exec "$@"
