#!/usr/bin/env bash
# Installs the build in $1 under a prefix of its own and checks the result; see CMakeLists.txt.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
fail() { echo "install_layout: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(
    bin/korvane bin/korvane-report bin/korvane-ntw libexec/korvane/korvane-jetread
    share/korvane/KORVANE.hlp
    share/applications/example.korvane.Korvane.desktop
    share/icons/hicolor/scalable/apps/example.korvane.Korvane.svg
    share/metainfo/example.korvane.Korvane.metainfo.xml
    share/mime/packages/example.korvane.Korvane.xml
    share/man/man1/korvane.1.gz share/man/man1/korvane-report.1.gz share/man/man1/korvane-ntw.1.gz
    share/doc/korvane/copyright share/doc/korvane/changelog.gz
)
for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "$f was not installed"
done
for f in bin/korvane bin/korvane-report bin/korvane-ntw libexec/korvane/korvane-jetread; do
    [ -x "$prefix/$f" ] || fail "$f is not executable"
done
# Nothing else: the programs' folder holds the programs only.
[ "$(ls "$prefix/bin" | sort | tr '\n' ' ')" = "korvane korvane-ntw korvane-report " ] ||
    fail "bin/ holds $(ls "$prefix/bin")"
zcat "$prefix"/share/man/man1/*.1.gz "$prefix/share/doc/korvane/changelog.gz" | cat - "$prefix/share/metainfo/example.korvane.Korvane.metainfo.xml" |
    grep '@[A-Z_]*@' && fail "a placeholder was left unfilled"

# The installed programs find the reader in libexec/korvane/, relative to their own folder.
export XDG_DATA_HOME=$root/data
"$prefix/bin/korvane-ntw" demo --out "$root/DEMO.ntw" --end 2026-12-11 >/dev/null
"$prefix/bin/korvane-ntw" dump "$root/DEMO.ntw" | grep -qx STAT || fail "dump lists no STAT"
out=$("$prefix/bin/korvane-report" --file "$root/DEMO.ntw" 8)
grep -q "Basic Signal" <<<"$out" || fail "the report shows no signal: $out"

# A missing reader is an incomplete installation (status 5), named, not a missing file.
mv "$prefix/libexec/korvane/korvane-jetread" "$root/"
status=0
err=$("$prefix/bin/korvane-report" --file "$root/DEMO.ntw" 8 2>&1 >/dev/null) || status=$?
[ $status = 5 ] || fail "a missing reader gave status $status: $err"
[ "$err" = "korvane-report: KORVANE is not installed completely: $prefix/libexec/korvane/korvane-jetread is missing" ] ||
    fail "unexpected message: $err"
err=$("$prefix/bin/korvane-ntw" dump "$root/DEMO.ntw" 2>&1 >/dev/null) && fail "dump read without a reader"
[ "$err" = "korvane-ntw: KORVANE is not installed completely: $prefix/libexec/korvane/korvane-jetread is missing" ] ||
    fail "unexpected message from korvane-ntw: $err"

# The MIME types as a desktop's file manager (GIO) finds them: a download by its name or its
# content, any other ZIP archive as a ZIP archive, a network file by its extension.
mkdir -p "$root/data/mime/packages" "$root/files"
cp "$prefix/share/mime/packages/example.korvane.Korvane.xml" "$root/data/mime/packages/"
update-mime-database "$root/data/mime"
"$prefix/bin/korvane-ntw" demo --zip "$root/files" --end 2026-11-26 --years 1 >/dev/null
cp "$root/files/KOR112626.zip" "$root/files/kor112626.zip"
cp "$root/files/KOR112626.zip" "$root/files/saved under another name.zip"
cp "$root/DEMO.ntw" "$root/files/DEMO.ntw"
(cd "$prefix/share" && cmake -E tar cf "$root/files/KOR121126.zip" --format=zip man)
type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
for case in "KOR112626.zip application/x-korvane-download" \
    "kor112626.zip application/x-korvane-download" \
    "saved under another name.zip application/x-korvane-download" \
    "KOR121126.zip application/zip" "DEMO.ntw application/x-korvane-network"; do
    file=${case% *} expected=${case##* }
    got=$(type_of "$root/files/$file")
    [ "$got" = "$expected" ] || fail "$file is $got, not $expected"
done

desktop-file-validate "$prefix/share/applications/example.korvane.Korvane.desktop"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/example.korvane.Korvane.metainfo.xml"
