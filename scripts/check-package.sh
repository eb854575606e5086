#!/usr/bin/env bash
# Package check: builds the Debian package, installs it on this machine,
# starts the installed program on a virtual display until its first paint,
# checks that it finds its modules, the desktop integration (MIME types of
# .zyr and .orbl files, the default application, the menu entry, the About
# box's guide) and the zyr tool, then removes the package again.
#
# It installs into /usr, so it runs only as root or with password-less sudo,
# and it leaves alone a machine where a pelmora package is already installed.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "package check: skipped (needs root or password-less sudo)"
    exit 0
  fi
  SUDO=(sudo -n)
fi
if dpkg-query -W -f='${db:Status-Status}' pelmora 2>/dev/null | grep -q installed; then
  echo "package check: skipped (a pelmora package is installed here already)"
  exit 0
fi

started=$(date +%s)
deb=$(scripts/make-deb.sh | tail -n 1)
work=$(mktemp -d)
remove() {
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pelmora >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap remove EXIT

fail() {
  echo "package check: FAILED: $*" >&2
  exit 1
}

echo "package check: installing $deb"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install"; }

# A clean user: nothing of this account's own settings or MIME choices counts.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
unset XDG_CURRENT_DESKTOP

/usr/bin/zyr --help | grep -q '^usage: zyr' || fail "zyr --help"
/usr/bin/zyr sample plasma -o "$work/plasma.zyr" >/dev/null || fail "zyr sample"
head -c 596 /dev/zero >"$work/list.orbl"

# The installed program shows its window on the file it is given (and is
# ended then: it carries no test aid that would end it by itself).
shown=$(timeout 60 scripts/with-xvfb.sh bash -c '
  QT_QPA_PLATFORM=xcb /usr/bin/pelmora "$1" 2>"$2" & pid=$!
  timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name "plasma.zyr - Pelmora" | head -n 1
  kill "$pid"' shown "$work/plasma.zyr" "$work/pelmora.log") || true
[ -n "$shown" ] || { cat "$work/pelmora.log" >&2; fail "the installed pelmora did not show its window"; }
# What users get holds no test aid driven by the environment.
aids=$(strings -a /usr/bin/pelmora | grep -E 'PELMORA_[A-Z_]+' || true)
[ -z "$aids" ] || fail "test aids in /usr/bin/pelmora: $aids"

expect() {  # expect WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: '$3', expected '$2'"
}
expect "MIME type of a .zyr file" video/x-zyr "$(xdg-mime query filetype "$work/plasma.zyr")"
expect "MIME type of a .orbl file" application/x-pelmora-list "$(xdg-mime query filetype "$work/list.orbl")"
expect "default application of video/x-zyr" pelmora.desktop "$(xdg-mime query default video/x-zyr)"
expect "default application of list files" pelmora.desktop \
  "$(xdg-mime query default application/x-pelmora-list)"
desktop-file-validate /usr/share/applications/pelmora.desktop || fail "the .desktop entry"
[ -f /usr/share/icons/hicolor/scalable/apps/pelmora.svg ] || fail "no application icon"

# The seldom-used parts are modules found through the program's run path.
runpath=$(readelf -d /usr/bin/pelmora | sed -n 's/.*runpath: \[\(.*\)\]$/\1/p')
modules=${runpath//\$ORIGIN//usr/bin}
for module in libzyr_http.so libpelmora_print.so; do
  python3 -c 'import ctypes, sys; ctypes.CDLL(sys.argv[1])' "$modules/$module" 2>"$work/module.log" ||
    { cat "$work/module.log" >&2; fail "the installed program cannot open $module from '$runpath'"; }
done

# The About box's link (a UTF-16 literal in the program) names the installed guide.
guide=$(strings -el /usr/bin/pelmora | grep -m 1 -o 'file://.*user-guide\.md' || true)
[ -n "$guide" ] || fail "no guide address in /usr/bin/pelmora"
[ -f "${guide#file://}" ] || fail "the About box opens $guide, which is not installed"

"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pelmora >/dev/null 2>&1 ||
  fail "apt-get remove"
[ ! -e /usr/bin/pelmora ] || fail "/usr/bin/pelmora is still there after the removal"
echo "package check: passed in $(($(date +%s) - started)) s (built, installed, started, integrated, removed)"
