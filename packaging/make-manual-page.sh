#!/bin/sh
# Makes the gzipped manual page of one program from its own --help and
# --version with help2man, so that the page never drifts from the program.
#   make-manual-page.sh PROGRAM WHATIS INCLUDE CHANGELOG OUTPUT.1.gz
# WHATIS is the line of the NAME section (what `whatis` and `apropos` show);
# INCLUDE is a help2man include file (the SEE ALSO section); the page carries
# the date of the latest changelog entry, so that a rebuild makes the same page.
set -eu
program=$1
whatis=$2
include=$3
changelog=$4
output=$5

release_date=$(sed -n 's/^ -- .*  \([A-Z][a-z][a-z], .*\)$/\1/p' "$changelog" | head -n 1)
if [ -z "$release_date" ]; then
  echo "$changelog: no date in the trailer line of its latest entry" >&2
  exit 1
fi
SOURCE_DATE_EPOCH=$(date -d "$release_date" +%s)
LC_ALL=C.UTF-8
export SOURCE_DATE_EPOCH LC_ALL

raw=$(mktemp)
page=$(mktemp)
trap 'rm -f "$raw" "$page"' EXIT
help2man --no-info --name="$whatis" --include="$include" --output="$raw" "$program"

# The exit statuses become a section of their own (help2man files them under
# OPTIONS), and a status that covers several cases keeps each on its line:
#   3    download: no programmer found, or a port error
#        ports --probe: no programmer that a download would reach
# where filling would run "error" and "ports --probe:" together.
awk '
  /^\.SS "Exit status:"$/ { print ".SH \"EXIT STATUS\""; in_status = 1; next }
  /^\.S[HS] / { in_status = 0 }
  in_status && /^\./ { line = 0; print; next }
  in_status && ++line > 2 && /^[a-z][a-z0-9-]*( \\fB[^ ]+\\fR)?: / { print ".br" }
  { print }
' "$raw" > "$page"

gzip -9n -c "$page" > "$output.part"
mv "$output.part" "$output"
