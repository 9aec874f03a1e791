#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for apt-get, dpkg-query, sudo and sleep on PATH:
# another package manager holding the lists' lock is waited for, not a failure; any other
# error fails at once; install waits for dpkg's lock itself; a package still missing after
# installing is named and fails the run; with everything present nothing is done. The locale
# ja_JP.UTF-8 is enabled in the locale list (a stand-in file) and generated where it is missing,
# once, and a generation that gives no such locale fails the run.
# Usage: install_deps_test.sh path/to/install-deps.sh
set -uo pipefail
script="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
bin="$root/bin"
mkdir -p "$bin"

# dpkg-query: a package is installed unless it is named in $STATE/missing.
cat >"$bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
p="${@: -1}"
grep -qxF "$p" "$STATE/missing" 2>/dev/null && exit 1
printf 'install ok installed'
EOF
# apt-get: logs its arguments; "update" finds the lists locked while $STATE/locked counts down
# (or fails otherwise when $STATE/broken exists); "install" installs all but $STATE/stuck.
cat >"$bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$STATE/log"
for a in "$@"; do
  case "$a" in
    update)
      if [ -e "$STATE/broken" ]; then echo "E: The repository is not signed." >&2; exit 100; fi
      n="$(cat "$STATE/locked" 2>/dev/null || echo 0)"
      if [ "$n" -gt 0 ]; then
        echo $((n - 1)) >"$STATE/locked"
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 999 (apt-get)" >&2
        exit 100
      fi
      exit 0 ;;
    install)
      if [ -e "$STATE/stuck" ]; then cp "$STATE/stuck" "$STATE/missing"; else : >"$STATE/missing"; fi
      exit 0 ;;
  esac
done
exit 0
EOF
# locale -a: the locales named in $STATE/locales (ja_JP.utf8 among them unless the file
# exists); locale-gen: logs its run and generates what the list enables, unless $STATE/nogen
# exists.
cat >"$bin/locale" <<'EOF'
#!/usr/bin/env bash
[ "$1" = -a ] || exit 1
if [ -e "$STATE/locales" ]; then cat "$STATE/locales"; else printf 'C.utf8\nja_JP.utf8\n'; fi
EOF
cat >"$bin/locale-gen" <<'EOF'
#!/usr/bin/env bash
echo "locale-gen" >>"$STATE/log"
[ -e "$STATE/nogen" ] && exit 0
grep -q '^ja_JP.UTF-8 UTF-8' "$ORVEL_LOCALE_GEN" && echo ja_JP.utf8 >>"$STATE/locales"
exit 0
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
printf '#!/bin/sh\nexit 0\n' >"$bin/sleep"
chmod +x "$bin"/*

failures=0
# check NAME WANT_STATUS: runs the script in a fresh state prepared by the caller's $setup.
check() {
  local name="$1" want="$2" status
  "$script" >"$STATE/out" 2>&1
  status=$?
  if { [ "$want" = 0 ] && [ $status -ne 0 ]; } || { [ "$want" != 0 ] && [ $status -eq 0 ]; }; then
    echo "FAIL $name: exit status $status"; sed 's/^/  | /' "$STATE/out"; failures=$((failures + 1))
    return 1
  fi
}
expect() {  # expect NAME CONDITION-DESCRIPTION COMMAND...
  local name="$1" what="$2"; shift 2
  if ! "$@"; then
    echo "FAIL $name: $what"; sed 's/^/  | /' "$STATE/out"; failures=$((failures + 1))
  fi
}
fresh() {
  export STATE="$root/$1"
  mkdir -p "$STATE"
  : >"$STATE/log"
  export ORVEL_LOCALE_GEN="$STATE/locale.gen"
  printf '# en_US.UTF-8 UTF-8\n# ja_JP.EUC-JP EUC-JP\n# ja_JP.UTF-8 UTF-8\n' >"$ORVEL_LOCALE_GEN"
}
export PATH="$bin:$PATH"

fresh present
check present 0
expect present "apt-get is not run" test ! -s "$STATE/log"
expect present "nothing is printed" test ! -s "$STATE/out"

fresh locked
printf 'qpdf\nhp2xx\n' >"$STATE/missing"
echo 3 >"$STATE/locked"
check locked 0
expect locked "update is tried until the lock is free" test "$(grep -c update "$STATE/log")" -eq 4
expect locked "install waits for dpkg's lock" grep -q -- "-o DPkg::Lock::Timeout=600 install .*qpdf hp2xx" "$STATE/log"
expect locked "the wait is said" grep -q "Waiting for another package manager" "$STATE/out"

fresh timeout
echo qpdf >"$STATE/missing"
echo 100 >"$STATE/locked"
ORVEL_APT_LOCK_WAIT=0 check timeout 1
expect timeout "nothing is installed" bash -c "! grep -q install '$STATE/log'"
expect timeout "apt's message is shown" grep -q "Could not get lock" "$STATE/out"

fresh broken
echo qpdf >"$STATE/missing"
: >"$STATE/broken"
check broken 1
expect broken "another error is not retried" test "$(grep -c update "$STATE/log")" -eq 1

fresh stuck
printf 'qpdf\nfpc\n' >"$STATE/missing"
echo fpc >"$STATE/stuck"
check stuck 1
expect stuck "the missing package is named" grep -q "still missing after installing: fpc" "$STATE/out"

fresh locale
printf 'C.utf8\n' >"$STATE/locales"
check locale 0
expect locale "ja_JP.UTF-8 is enabled, the other lines kept" \
  diff "$ORVEL_LOCALE_GEN" <(printf '# en_US.UTF-8 UTF-8\n# ja_JP.EUC-JP EUC-JP\nja_JP.UTF-8 UTF-8\n')
expect locale "the locales are generated" grep -qx locale-gen "$STATE/log"
expect locale "nothing is printed" test ! -s "$STATE/out"
check locale 0
expect locale "a second run generates nothing" test "$(grep -c locale-gen "$STATE/log")" -eq 1

fresh unlisted
printf 'C.utf8\n' >"$STATE/locales"
printf '# en_US.UTF-8 UTF-8\n' >"$ORVEL_LOCALE_GEN"
check unlisted 0
expect unlisted "a list without the line gets it" grep -qx 'ja_JP.UTF-8 UTF-8' "$ORVEL_LOCALE_GEN"

fresh nogen
printf 'C.utf8\n' >"$STATE/locales"
: >"$STATE/nogen"
check nogen 1
expect nogen "the missing locale is named" grep -q "ja_JP.UTF-8 could not be generated" "$STATE/out"

[ $failures -eq 0 ] && echo "install-deps: all cases passed"
exit $((failures != 0))
