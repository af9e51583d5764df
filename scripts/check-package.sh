#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: its files, its programs, lintian.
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
dpkg-deb -I "$deb" postinst >/dev/null 2>&1 && fail "the package has a postinst"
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

if command -v lintian >/dev/null 2>&1; then
  lintian --allow-root "$deb" >"$scratch/lintian" 2>&1 || true
  cat "$scratch/lintian"
  grep -q '^E: ' "$scratch/lintian" && fail "lintian reports errors"
else
  fail "lintian is missing: sudo apt-get install -y lintian"
fi

[ "$failures" -eq 0 ] || { echo "check-package: $failures failures" >&2; exit 1; }
echo "== package check passed"
