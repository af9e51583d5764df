#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it on this system: its files,
# its programs, its license, its maintainer scripts (run in a scratch root), lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/package.sh >/dev/null
debs=(build/package/nelk_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "check-package: expected one package in build/package" >&2
  exit 1
fi
deb=${debs[0]}
echo "== package check: $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "check-package: $*" >&2
  failures=$((failures + 1))
}

# Every file the package promises, with its mode and owner.
contents=$scratch/contents
dpkg-deb --contents "$deb" >"$contents"
expect() {
  local mode=$1 path=$2
  grep -Eq "^$mode root/root .* \./${path//./\\.}\$" "$contents" ||
    fail "missing or wrong: $mode $path"
}
for program in nelk nelkkey nelkdrop; do
  expect -rwxr-xr-x "usr/bin/$program"
  expect -rw-r--r-- "usr/share/man/man1/$program.1.gz"
done
expect -rw-r--r-- usr/share/doc/nelk/copyright
expect -rw-r--r-- usr/share/doc/nelk/changelog.gz
expect -rw-r--r-- usr/lib/systemd/system/nelk.socket
expect -rw-r--r-- usr/lib/systemd/system/nelk@.service
expect -rw-r--r-- usr/share/nelk/examples/BASE.FIL
expect -rw-r--r-- usr/share/nelk/examples/MENU_A.ANS
expect -rwxr-xr-x usr/share/nelk/examples/telnet-tryout
grep -q '\.LOG$' "$contents" && fail "a log file is in the package"
grep -v '^d' "$contents" | grep -Ev '^-rw-r--r-- |^-rwxr-xr-x ' && fail "a file with another mode"
grep '^d' "$contents" | grep -v '^drwxr-xr-x root/root ' && fail "a directory not 0755 root:root"
dpkg-deb --ctrl-tarfile "$deb" | tar -tv >"$scratch/control-contents"
for script in postinst prerm postrm; do
  grep -Eq "^-rwxr-xr-x root/root .* \./$script\$" "$scratch/control-contents" ||
    fail "maintainer script $script missing or not 0755 root/root"
done
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "Depends does not name libc6"

# The unpacked programs run; they are stripped.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in nelk nelkkey nelkdrop; do
  readelf -S "$root/usr/bin/$program" | grep -q '\.symtab' && fail "$program not stripped"
done
"$root/usr/bin/nelk" -H </dev/null >"$scratch/help" 2>&1 || fail "nelk -H failed"
grep -q -- '-O<node#>' "$scratch/help" || fail "nelk -H shows no switches"
"$root/usr/bin/nelkkey" /HELP </dev/null >"$scratch/help" 2>&1 || fail "nelkkey /HELP failed"
[ -s "$scratch/help" ] || fail "nelkkey /HELP printed nothing"
gzip -t "$root"/usr/share/man/man1/*.gz "$root/usr/share/doc/nelk/changelog.gz" ||
  fail "a compressed file is damaged"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$root/usr/share/doc/nelk/copyright" || fail "copyright is not machine-readable"

# The license: the tree's LICENSE, and the copyright file naming it Expat with
# the same text (its lines indented, an empty line written " .").
if [ -f LICENSE ]; then
  grep -qx 'License: Expat' "$root/usr/share/doc/nelk/copyright" ||
    fail "copyright does not name the license Expat"
  awk 'text && !/^ / { exit } text { print } /^License: Expat$/ && paragraph { text = 1 }
    { paragraph = ($0 == "") }' "$root/usr/share/doc/nelk/copyright" |
    sed -e 's/^ //' -e 's/^\.$//' >"$scratch/license-text"
  sed -n '/^Permission is hereby granted/,$p' LICENSE | diff -u - "$scratch/license-text" ||
    fail "the license text in copyright differs from LICENSE"
else
  fail "the tree has no LICENSE"
fi

if command -v man >/dev/null 2>&1; then
  for program in nelk nelkkey nelkdrop; do
    MANWIDTH=80 man -l "$root/usr/share/man/man1/$program.1.gz" 2>"$scratch/man.err" |
      grep -q . || fail "man -l $program.1.gz shows nothing: $(cat "$scratch/man.err")"
  done
else
  echo "check-package: man is missing, manual pages not rendered"
fi

# The units as installed, but started from the unpacked door so that verify
# can check the command; their Documentation= pages are the unpacked ones.
if command -v systemd-analyze >/dev/null 2>&1; then
  units=$scratch/units
  mkdir -p "$units"
  cp "$root/usr/lib/systemd/system/nelk.socket" "$units/"
  sed "s#^ExecStart=/usr/bin/nelk #ExecStart=$root/usr/bin/nelk #" \
    "$root/usr/lib/systemd/system/nelk@.service" >"$units/nelk@.service"
  MANPATH=$root/usr/share/man systemd-analyze verify "$units/nelk.socket" "$units/nelk@.service" \
    || fail "systemd-analyze verify failed"
else
  echo "check-package: systemd-analyze is missing, units not verified"
fi

# The maintainer scripts as this host runs them (no DPKG_ROOT), with stand-ins
# for the systemd helpers that log their calls: each action makes the calls
# expected, the stop and the reloads only where systemd runs, and exits 0.
control=$scratch/control
dpkg-deb -e "$deb" "$control"
helpers=$scratch/helpers
mkdir -p "$helpers"
for helper in systemctl deb-systemd-helper deb-systemd-invoke; do
  printf '#!/bin/sh\necho "%s $*" >>"$NELK_CALLS"\n' "$helper" >"$helpers/$helper"
  chmod 0755 "$helpers/$helper"
done
reload='' stop=''
if [ -d /run/systemd/system ]; then
  reload='systemctl --system daemon-reload'
  stop='deb-systemd-invoke stop nelk.socket nelk@*.service'
fi
for script in postinst prerm postrm; do
  sh -n "$control/$script" || fail "$script: shell syntax"
done
expect_calls() {
  local script=$1 action=$2 expected
  expected=$(printf '%s\n' "${@:3}" | grep . || true)
  : >"$scratch/calls"
  env -u DPKG_ROOT DPKG_MAINTSCRIPT_PACKAGE=nelk NELK_CALLS="$scratch/calls" \
    PATH="$helpers:$PATH" "$control/$script" "$action" || fail "$script $action exits $?"
  [ "$(cat "$scratch/calls")" = "$expected" ] ||
    fail "$script $action calls [$(paste -sd';' "$scratch/calls")], expected [${expected//$'\n'/;}]"
}
expect_calls postinst configure 'deb-systemd-helper update-state nelk.socket' "$reload"
expect_calls postinst abort-upgrade 'deb-systemd-helper update-state nelk.socket' "$reload"
expect_calls prerm remove "$stop" 'deb-systemd-helper disable nelk.socket'
expect_calls prerm upgrade
expect_calls postrm remove "$reload"
expect_calls postrm upgrade
expect_calls postrm purge 'deb-systemd-helper purge nelk.socket'

# Installing, enabling, upgrading, removing and purging the package in a
# scratch root, the scripts run by dpkg: dpkg --root gives them DPKG_ROOT,
# which they and deb-systemd-helper honour, so nothing on this system changes.
# The root holds no libraries, hence --force-depends. The socket is enabled
# as the sysop does it, with systemctl, or where systemctl is missing by the
# link systemctl makes; an install over the installed package stands for an
# upgrade.
if [ "$(id -u)" -eq 0 ]; then
  sysroot=$scratch/sysroot
  mkdir -p "$sysroot/var/lib/dpkg/info" "$sysroot/var/lib/dpkg/updates"
  : >"$sysroot/var/lib/dpkg/status"
  link=$sysroot/etc/systemd/system/sockets.target.wants/nelk.socket
  in_root() {
    dpkg --root="$sysroot" --force-script-chrootless --force-depends "$@" \
      >"$scratch/dpkg.log" 2>&1 || fail "dpkg $*: $(cat "$scratch/dpkg.log")"
  }
  enable_socket() {
    if command -v systemctl >/dev/null 2>&1; then
      systemctl --root="$sysroot" --quiet enable nelk.socket 2>/dev/null || true
    else
      mkdir -p "${link%/*}"
      ln -s /usr/lib/systemd/system/nelk.socket "$link"
    fi
    [ -L "$link" ] || fail "enabling nelk.socket made no $link"
  }
  nelk_units_left() {
    find "${@/#/$sysroot}" -name '*nelk*' 2>/dev/null | paste -sd' '
  }
  in_root -i "$deb"
  [ -L "$link" ] && fail "installing enabled nelk.socket"
  enable_socket
  in_root -i "$deb"
  [ -L "$link" ] || fail "an upgrade disabled nelk.socket"
  in_root -r nelk
  [ -z "$(nelk_units_left /etc/systemd)" ] ||
    fail "removing left enabled: $(nelk_units_left /etc/systemd)"
  in_root -i "$deb"
  [ -L "$link" ] && fail "installing again enabled nelk.socket"
  enable_socket
  in_root -P nelk
  [ -z "$(nelk_units_left /etc/systemd /var/lib/systemd)" ] ||
    fail "purging left: $(nelk_units_left /etc/systemd /var/lib/systemd)"
else
  echo "check-package: not root, the package not installed and removed in a scratch root"
fi

if command -v lintian >/dev/null 2>&1; then
  lintian --allow-root "$deb" >"$scratch/lintian" 2>&1 || true
  cat "$scratch/lintian"
  grep -Eq '^[EW]: ' "$scratch/lintian" && fail "lintian reports errors or warnings"
else
  fail "lintian is missing: sudo apt-get install -y lintian"
fi

[ "$failures" -eq 0 ] || { echo "check-package: $failures failures" >&2; exit 1; }
echo "== package check passed"
