#!/bin/bash
# The bash completion of orvanta as a shell user meets it: each case types a command line,
# presses Tab and compares what is offered. Runs inside scripts/e2e-netns, where this machine
# has loopback and one adapter (ORV_E2E_ADAPTER on orve2e0): loopback must never be offered.
#
# Usage: completion_test.sh COMPLETION_FILE ORVANTA
set -u
completion_file=$1
orvanta_program=$2
failures=0

# shellcheck source=/dev/null
. /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed"; exit 1; }
# shellcheck source=/dev/null
. "$completion_file"

# What Tab offers for LINE (the cursor at its end), sorted, one line.
offered() {
    # The program being completed is the one under test (the completion asks it for the
    # adapters): the line starts with its path.
    local line=$orvanta_program${1#orvanta}
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _orvanta 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local line=$1 want=$2 got
    got=$(offered "$line")
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line<Tab>' offered [$got], expected [$want]"
        failures=$((failures + 1))
    fi
}

# Each case: the line typed, then exactly what Tab must offer.
expect "orvanta " "--help --version -V -h adapters apply diff help list passwd plan set show"
expect "orvanta l" "list"
expect "orvanta help " "adapters apply diff list passwd plan set show"
expect "orvanta list --adapter " "$(printf '%s\n' all "$ORV_E2E_ADAPTER" orve2e0 | sort | tr '\n' ' ' | sed 's/ $//')"
expect "orvanta list --adapter 1" "$ORV_E2E_ADAPTER"
expect "orvanta list --adapter l" ""
expect "orvanta list --w" "--wait --wide"
expect "orvanta list --columns m" "mac mode"
expect "orvanta list --columns mac,i" "mac,ip"
expect "orvanta list --family " "all relay ub ub2 ub3"
expect "orvanta plan --family " "relay ub ub2 ub3"
expect "orvanta plan --format " "csv json"
expect "orvanta diff --format " "json table"
expect "orvanta plan --order " "list mac"
expect "orvanta plan --family ub3 --mode s" "server standalone"
expect "orvanta apply --s" "--skip-missing"
expect "orvanta show --d" ""
expect "orvanta set 00:1a:2b:3c:4d:5e mode=s" "server standalone"
expect "orvanta set 00:1a:2b:3c:4d:5e sta-p" "sta-password="
expect "orvanta adapters --" "--format --help"

# Plans and saved lists are offered as files; apply also takes "-" for standard input.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/site.json" "$dir/plan.csv" "$dir/notes.txt"
cd "$dir" || exit 1
expect "orvanta apply " "- plan.csv site.json"
expect "orvanta diff s" "site.json"

if [[ $failures -gt 0 ]]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
