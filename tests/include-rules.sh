#!/usr/bin/env bash
# Holds the rooms of the code to what docs/ARCHITECTURE.md says they may use:
# which folders a file may include, that no widget is used outside ui/ and
# app/, and that no SQL text is written outside storage/.
# Usage: include-rules.sh SOURCE_DIR QT_WIDGETS_INCLUDE_DIR
set -u
source_dir=$1
widgets_dir=$2
cd "$source_dir" || exit 2

# The folders each room may include from, besides its own.
declare -A allowed=(
    [app]="ui storage pictures care"
    [ui]="storage pictures"
    [care]="storage pictures"
    [storage]="pictures"
    [pictures]=""
)

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

room_of() {
    echo "${1%%/*}"
}

check_project_includes() {
    local file=$1 room=$2 line target
    while IFS= read -r line; do
        target=$(room_of "$line")
        [[ $target == "$room" || " ${allowed[$room]} " == *" $target "* ]] ||
            fail "$file: includes $line, but $room/ may not use $target/"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
}

check_widget_includes() {
    local file=$1 header
    while IFS= read -r header; do
        [[ -e $widgets_dir/$header ]] && fail "$file: includes the widget header <$header> outside ui/ and app/"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
}

check_sql_text() {
    local file=$1
    grep -nE '"[[:space:]]*(SELECT|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|PRAGMA|REPLACE|BEGIN|COMMIT|ROLLBACK)[[:space:]]' "$file" |
        while IFS= read -r hit; do
            echo "$file:${hit%%:*}: SQL text outside storage/"
        done
}

for room in "${!allowed[@]}"; do
    [[ -d $room ]] || { fail "the folder $room/ is missing"; continue; }
    while IFS= read -r file; do
        check_project_includes "$file" "$room"
        [[ $room == ui || $room == app ]] || check_widget_includes "$file"
        if [[ $room != storage ]]; then
            sql=$(check_sql_text "$file")
            [[ -z $sql ]] || fail "$sql"
        fi
    done < <(find "$room" -name '*.cpp' -o -name '*.h')
done

if ((failures > 0)); then
    echo "$failures include rule(s) broken"
    exit 1
fi
echo "every include keeps to its room"
