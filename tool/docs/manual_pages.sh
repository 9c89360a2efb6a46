#!/usr/bin/env bash
# The manual pages of `scenario_tool manual`: both render with groff and man
# without a warning, carry the release that --version shows on their .TH
# line, and say what --help and the format reference say: every command
# --help lists and every option each command's help names are in
# scenario_tool(1), every heading of the format reference in
# scenario_tool-format(5).
#
# Usage: manual_pages.sh TOOL VERSION FORMAT_MD
# Exits 77 (skipped) without groff or man (apt-get install groff-base man-db).
set -euo pipefail
export LC_ALL=C
tool=$(realpath "$1")
version=$2
format_md=$3
command -v groff >/dev/null || { echo "skipped: no groff"; exit 77; }
command -v man >/dev/null || { echo "skipped: no man"; exit 77; }
# shellcheck source=test/checks.sh
source "$(dirname "$0")/../../test/checks.sh"

case $("$tool" --version) in
  "scenario_tool $version "*) ;;
  *) fail "--version says '$("$tool" --version)', the project is $version" ;;
esac

for section in 1 5; do
  page=$work/page.$section
  "$tool" manual --section "$section" >"$page"
  warnings=$(groff -ww -man -z "$page" 2>&1 || true)
  [ -z "$warnings" ] || fail "groff warns on section $section: $warnings"
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man warns on section $section: $warnings"
  grep -q "^\.TH [A-Z_\\-]* $section \"\" \"scenario_tool $version\"" "$page" ||
    fail "section $section: no .TH line with release $version"
  MANWIDTH=1000 man -l "$page" 2>/dev/null | col -b >"$page.txt"
done

# The commands --help lists, each with the options its help names.
commands=$("$tool" --help | sed -n '/^Subcommands:/,$p' | sed -n 's/^  \([a-z]*\) .*/\1/p')
[ "$(printf '%s\n' "$commands" | wc -l)" -gt 10 ] || fail "few commands in --help: $commands"
for command in $commands; do
  grep -q "^   scenario_tool $command\$" "$work/page.1.txt" ||
    fail "scenario_tool(1) has no section for $command"
  for option in $("$tool" help "$command" | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" "$work/page.1.txt" ||
      fail "scenario_tool(1) does not name $option of $command"
  done
done
grep -q "Exit status: 0 clean" "$work/page.1.txt" ||
  fail "scenario_tool(1) gives no exit statuses"

# Every heading of the format reference, as the page shows it.
while IFS= read -r heading; do
  heading=${heading//\`/}
  grep -q -F -- "$heading" "$work/page.5.txt" ||
    fail "scenario_tool-format(5) lacks the heading '$heading'"
done < <(sed -n 's/^##* //p' "$format_md" | tail -n +2)

finish manual_pages
