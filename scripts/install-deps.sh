#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Orvel needs,
# and generates the Japanese locale the program's users run it under (the tests run under it too).
# Idempotent: when everything is present it does nothing and prints nothing.
# Another package manager holding apt's locks (an apt-get started at boot, unattended
# upgrades) is waited for up to ORVEL_APT_LOCK_WAIT seconds (default 600) instead of failing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  # ja_JP.UTF-8, generated below: fontconfig names the IPA fonts in Japanese first under it.
  locales
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n
  # The X events of keys typed as a popup closes are read beside Qt's (platform/qt).
  libxcb1-dev
  zlib1g-dev libfreetype-dev libfontconfig-dev
  # The PDF's content is compressed with libdeflate, a block at a time on the cores; its texts'
  # font is embedded as a subset made by HarfBuzz.
  libdeflate-dev libharfbuzz-dev
  # The fonts the program uses (IPA) and the one face the golden-picture tests allow
  # themselves (DejaVu): tests/fixtures/fonts/fonts.conf names exactly these.
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  libpolyclipping-dev
  # The kernel tests' exact judge of Booleans of lines and arcs (header-only, over GMP and MPFR).
  libcgal-dev
  # Outside checkers the tests run: ezdxf, qpdf, pdfinfo/pdffonts/pdftoppm/pdftotext, hp2xx,
  # Free Pascal, rs274, emf2svg-conv.
  python3 python3-ezdxf qpdf poppler-utils poppler-data hp2xx fpc
  xvfb xauth
  # Typing into the real program under X (tests/xserver): xdotool types, openbox manages the
  # windows. openbox is small and does what desktops do where keys race the focus: it focuses
  # a new dialog through the EWMH protocols (WM_TAKE_FOCUS, _NET_ACTIVE_WINDOW) and falls back
  # to another window when a focused one goes; matchbox maximises every window, twm focuses
  # nothing by itself.
  openbox xdotool
  # The file association tests: xdg-mime, xdg-desktop-menu, update-mime-database,
  # desktop-file-validate.
  xdg-utils shared-mime-info desktop-file-utils
  emf2svg
  librecad-data libdxflib-dev
  linuxcnc-uspace
)

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# ja_JP.UTF-8 enabled in the locale list (ORVEL_LOCALE_GEN, /etc/locale.gen unless given) and
# generated, once.
LOCALE_GEN="${ORVEL_LOCALE_GEN:-/etc/locale.gen}"
japanese_locale() {
  locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8' && return 0
  if grep -q '^# *ja_JP\.UTF-8 UTF-8' "$LOCALE_GEN" 2>/dev/null; then
    $SUDO sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' "$LOCALE_GEN"
  elif ! grep -q '^ja_JP\.UTF-8 UTF-8' "$LOCALE_GEN" 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a "$LOCALE_GEN" >/dev/null
  fi
  $SUDO locale-gen >/dev/null
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    echo "install-deps: the locale ja_JP.UTF-8 could not be generated" >&2
    exit 1
  fi
}

mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -eq 0 ]; then
  japanese_locale
  exit 0
fi
LOCK_WAIT="${ORVEL_APT_LOCK_WAIT:-600}"
export DEBIAN_FRONTEND=noninteractive
# apt-get install waits for dpkg's lock by itself when told how long.
APT=($SUDO apt-get -o "DPkg::Lock::Timeout=$LOCK_WAIT")

# apt-get update does not wait for the package lists' lock: retry while another package
# manager holds it, and fail at once on any other error.
update_lists() {
  local deadline=$((SECONDS + LOCK_WAIT)) err status=0
  err="$(mktemp)"
  until "${APT[@]}" update -qq 2>"$err"; do
    if ! grep -q "Could not get lock" "$err" || [ $SECONDS -ge "$deadline" ]; then
      status=1
      break
    fi
    echo "Waiting for another package manager to release its lock..."
    sleep 5
  done
  cat "$err" >&2
  rm -f "$err"
  return $status
}

echo "Installing: ${missing[*]}"
update_lists
"${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

# A package that is still missing (a failed or interrupted install) is named, never passed over.
mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -ne 0 ]; then
  echo "install-deps: still missing after installing: ${missing[*]}" >&2
  exit 1
fi
japanese_locale
