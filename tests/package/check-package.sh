#!/bin/bash
# The Debian package as a user's system gets it: built by cpack from the build folder into a
# scratch folder, unpacked with dpkg -x, its files where the desktop looks for them, every
# installed program's --version, the desktop entries through desktop-file-validate, and lintian.
# usage: check-package.sh BUILD_DIR PACKAGE_VERSION VERSION_TEXT
set -euo pipefail
build=$1 version=$2 text=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    fail "cpack"
    exit 1
fi
deb=$(ls "$scratch"/out/ampdesk_"$version"_*.deb)
echo "package: $(basename "$deb")"

# The control fields: version from the project, dependencies computed by dpkg-shlibdeps.
field() { dpkg-deb --field "$deb" "$1"; }
check "Package is ampdesk" test "$(field Package)" = ampdesk
check "Version is $version" test "$(field Version)" = "$version"
check "Maintainer is set" test -n "$(field Maintainer)"
check "Description is set" test -n "$(field Description)"
depends=$(field Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6; do
    check "Depends on $lib" grep -q "\b$lib\b" <<<"$depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
for prog in ampdesk ampflash ampctl ampsim; do
    check "usr/bin/$prog is executable" test -x "$root/usr/bin/$prog"
    check "man page of $prog" test -s "$root/usr/share/man/man1/$prog.1.gz"
    check "$prog(1) names the program and its options" \
        sh -c "zcat '$root/usr/share/man/man1/$prog.1.gz' | grep -q -- '^$prog \\\\- ' &&
               zcat '$root/usr/share/man/man1/$prog.1.gz' | grep -q -- 'version'"
    out=$(env QT_QPA_PLATFORM=offscreen "$root/usr/bin/$prog" --version 2>&1) || true
    check "$prog --version says \"$prog $text\" (got \"$out\")" test "$out" = "$prog $text"
    check "$prog --help" sh -c "QT_QPA_PLATFORM=offscreen '$root/usr/bin/$prog' --help | grep -qi usage"
done

share=$root/usr/share
for app in ampdesk ampflash; do
    entry=$share/applications/$app.desktop
    check "$app.desktop installed" test -f "$entry"
    check "$app.desktop validates" desktop-file-validate "$entry"
    exec_prog=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    check "$app.desktop starts an installed program ($exec_prog)" test -x "$root/usr/bin/$exec_prog"
    check "$app.desktop names its icon" grep -qx "Icon=$app" "$entry"
    check "scalable icon of $app" test -s "$share/icons/hicolor/scalable/apps/$app.svg"
    for size in 16 22 24 32 48 64 128 256; do
        png=$share/icons/hicolor/${size}x${size}/apps/$app.png
        check "${size}x${size} icon of $app" \
            sh -c "file '$png' | grep -q 'PNG image data, $size x $size'"
    done
done
# The menu shows the names people look for; the program names find them too.
check "ampdesk's menu entry is \"Amplifier Control\"" \
    grep -qx "Name=Amplifier Control" "$share/applications/ampdesk.desktop"
check "ampflash's menu entry is \"Amplifier Updater\"" \
    grep -qx "Name=Amplifier Updater" "$share/applications/ampflash.desktop"
for app in ampdesk ampflash; do
    check "$app.desktop finds it by its program name" \
        grep -qE "^Keywords=(.*;)?$app;" "$share/applications/$app.desktop"
done
check "ampdesk's menu entry starts it in the documents folder" \
    grep -qx "Exec=ampdesk --documents" "$share/applications/ampdesk.desktop"
# The menu's start of the installed ampdesk: its working folder is the documents folder's
# ampdesk, created with its file folders. Run in demo mode (nothing sent), in its own network
# namespace where one can be made, until it reports its start-up.
home=$scratch/home
mkdir -p "$home"
netns=""
unshare -n true 2>/dev/null && netns="unshare -n"
env -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen $netns "$root/usr/bin/ampdesk" \
    --documents --start demo --no-splash --host-address 127.0.0.1 2>"$scratch/ampdesk.log" &
pid=$!
for _ in $(seq 300); do
    grep -q "start-up with 4 amplifier(s) (demo)" "$scratch/ampdesk.log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
check "ampdesk --documents started" grep -q "start-up with 4 amplifier(s) (demo)" "$scratch/ampdesk.log" ||
    sed 's/^/ampdesk: /' "$scratch/ampdesk.log"
check "ampdesk --documents works in ~/Documents/ampdesk" \
    test "$(readlink "/proc/$pid/cwd")" = "$home/Documents/ampdesk"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
for sub in Memories Presets Libraries Scenes; do
    check "~/Documents/ampdesk/$sub created" test -d "$home/Documents/ampdesk/$sub"
done

check "copyright" test -s "$share/doc/ampdesk/copyright"
check "changelog names the version" sh -c "zcat '$share/doc/ampdesk/changelog.gz' | head -1 | grep -qF '($version)'"
check "ampflash's firmware folder" test -s "$share/ampflash/firmware/README"
# A package without firmware files says so where it is chosen and installed.
if [ -e "$share/ampflash/firmware/dsp240.bin" ]; then
    check "the description does not claim missing firmware" \
        sh -c "! dpkg-deb --field '$deb' Description | grep -q 'holds no firmware files'"
else
    check "the description says the package holds no firmware files" \
        sh -c "dpkg-deb --field '$deb' Description | grep -q 'holds no firmware files'"
fi
# ampctl(1) documents each command's options and upgrade's exit statuses.
ampctl_page=$(zcat "$root/usr/share/man/man1/ampctl.1.gz")
for word in upgrade --sections --lock --unlock --init --boot-address --boot-port \
    "Exit status" "usage error" "no amplifier reached" tftp-put --port; do
    check "ampctl(1) documents $word" grep -qF -- "$(echo "$word" | sed 's/-/\\-/g')" <<<"$ampctl_page"
done

# lintian: errors and warnings fail; what is left (overridden or informational) is shown.
if lintian --fail-on error,warning --display-info --show-overrides "$deb" >"$scratch/lintian.log" 2>&1; then
    echo "ok: lintian"
else
    fail "lintian"
fi
sed 's/^/lintian: /' "$scratch/lintian.log"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all package checks passed"
