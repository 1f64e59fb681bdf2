#!/usr/bin/env bash
# tools/make-card over a card that has files of its own, from a build folder
# holding the program and a checker: what it installs, keeps and replaces,
# and that the program runs on the card it made.
#   make_card_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1
program=$2
work=$(mktemp -d /tmp/gamesifter-make-card-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

build=$work/build
card=$work/card
mkdir -p "$build" "$card/cfg" "$card/roms"
cp "$program" "$build/gamesifter.gpe"
echo checker > "$build/gamesifter-check"
echo "own settings" > "$card/cfg/gamesifter.cfg"
echo own > "$card/roms/own.zip"

out=$("$source_dir/tools/make-card" "$card" "$build")
cmp -s "$build/gamesifter.gpe" "$card/gamesifter.gpe" || fail "program not installed"
[ -x "$card/gamesifter.gpe" ] || fail "program not executable"
cmp -s "$build/gamesifter-check" "$card/gamesifter-check" || fail "checker not installed"
[ "$(cat "$card/cfg/gamesifter.cfg")" = "own settings" ] || fail "card's own settings overwritten"
grep -qx "Kept $card/cfg/gamesifter.cfg" <<<"$out" || fail "kept file not reported: $out"
cmp -s "$source_dir/card/cfg/gamesifter-drivers.cfg" "$card/cfg/gamesifter-drivers.cfg" || fail "catalogue not copied"
cmp -s "$source_dir/card/cfg/gamesifter-favorites.cfg" "$card/cfg/gamesifter-favorites.cfg" ||
    fail "favorites not copied beside the bundled catalogue"
[ ! -e "$card/cfg/gamesifter-missing.cfg" ] || fail "the bundled card's missing list copied to a card with other roms"
for folder in skins images; do
    if [ -d "$source_dir/card/$folder" ]; then
        diff -r "$source_dir/card/$folder" "$card/$folder" >/dev/null || fail "$folder/ not copied"
    fi
done
[ "$(ls "$card/roms")" = own.zip ] || fail "roms/ should hold only the card's own roms: $(ls "$card/roms")"

"$source_dir/tools/make-card" --overwrite "$card" "$build" >/dev/null
cmp -s "$source_dir/card/cfg/gamesifter.cfg" "$card/cfg/gamesifter.cfg" || fail "--overwrite kept the settings"
[ -f "$card/roms/own.zip" ] || fail "--overwrite removed a rom"

# The bundled catalogue, favorites and settings with an empty roms/: a whole run.
rm "$card/roms/own.zip"
status=0
# L and R together leave through the bundled RUN-ON-EXIT "EXIT".
run=$(GAMESIFTER_TEST_BUTTONS="500:10:1,600:11:1" ${GAMESIFTER_EMULATOR:+"$GAMESIFTER_EMULATOR"} "$card/gamesifter.gpe" </dev/null) || status=$?
[ $status -eq 0 ] || fail "program on the card ended with $status: $run"
grep -q "^Done reading 20 drivers - " <<<"$run" || fail "catalogue not read: $run"
grep -qx "Exiting without launching a program" <<<"$run" || fail "run did not leave: $run"

# A card with a catalogue of its own gets none of the bundled games'
# previews nor favorites (the checker would warn of each).
own=$work/own
mkdir -p "$own/cfg"
echo "Own Game,owngame,1990,Me,,Action,\"\"" > "$own/cfg/gamesifter-drivers.cfg"
out=$("$source_dir/tools/make-card" "$own" "$build")
[ -z "$(ls -A "$own/images" 2>/dev/null)" ] || fail "bundled previews copied beside another catalogue: $(ls "$own/images")"
[ ! -e "$own/cfg/gamesifter-favorites.cfg" ] || fail "bundled favorites copied beside another catalogue"
grep -qx "Left out the bundled previews and favorites: $own/cfg/gamesifter-drivers.cfg is not the bundled catalogue" <<<"$out" ||
    fail "previews left out without a word: $out"
[ -f "$own/skins/gp2xmenu.bmp" ] || fail "skin not copied beside another catalogue"

status=0
"$source_dir/tools/make-card" "$card" "$work/nowhere" 2>/dev/null || status=$?
[ $status -eq 1 ] || fail "a build without the program should fail with 1, got $status"
