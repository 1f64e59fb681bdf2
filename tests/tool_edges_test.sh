#!/usr/bin/env bash
# One tool of tools/ at its edges: --help prints its usage on standard
# output with status 0, and an unknown option (and, for a tool that needs
# arguments, none at all) its usage on standard error with status 2, each
# before the tool does anything: the commands that build, install, draw or
# start an X server are stand-ins here that note any call.
#   tool_edges_test.sh SOURCE_DIR TOOL needs-arguments|takes-none-needed
#   tool_edges_test.sh SOURCE_DIR --every-tool-is-one-of TOOL...
set -euo pipefail
source_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$2" = --every-tool-is-one-of ]; then
    shift 2
    listed=" $* "
    for file in "$source_dir"/tools/*; do
        [ -f "$file" ] && [ -x "$file" ] || continue
        [[ $listed == *" ${file##*/} "* ]] || fail "tools/${file##*/} is not in the table of tools"
    done
    exit 0
fi

tool=$2
arguments=$3
work=$(mktemp -d /tmp/gamesifter-tool-edges-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for command in cmake ctest make g++ gcc clang apt-get sudo dpkg-query dpkg-deb convert import Xvfb xdotool \
    pcf2bdf qemu-arm-static; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$command" "$work" >"$work/bin/$command"
    chmod +x "$work/bin/$command"
done
export PATH=$work/bin:$PATH

# run NAME ARGS...: status, stdout and stderr of the tool in $work/NAME.*
run() {
    local name=$1 status=0
    shift
    (cd "$work" && "$source_dir/tools/$tool" "$@" >"$work/$name.out" 2>"$work/$name.err") || status=$?
    echo $status >"$work/$name.status"
    [ ! -e "$work/calls" ] || fail "tools/$tool $* did something first: $(cat "$work/calls")"
}

run help --help
[ "$(cat "$work/help.status")" = 0 ] || fail "tools/$tool --help: status $(cat "$work/help.status"): $(cat "$work/help.err")"
head -1 "$work/help.out" | grep -q "^usage: tools/$tool\\b" || fail "tools/$tool --help printed no usage: $(cat "$work/help.out")"
[ ! -s "$work/help.err" ] || fail "tools/$tool --help wrote to standard error: $(cat "$work/help.err")"

cases=(unknown)
[ "$arguments" = needs-arguments ] && cases+=(none)
for case in "${cases[@]}"; do
    if [ "$case" = unknown ]; then run unknown --no-such-option x y; else run none; fi
    [ "$(cat "$work/$case.status")" = 2 ] || fail "tools/$tool ($case argument): status $(cat "$work/$case.status"), not 2"
    grep -q "^usage: tools/$tool\\b" "$work/$case.err" || fail "tools/$tool ($case argument): no usage on standard error: $(cat "$work/$case.err")"
    [ ! -s "$work/$case.out" ] || fail "tools/$tool ($case argument) wrote to standard output: $(cat "$work/$case.out")"
done
