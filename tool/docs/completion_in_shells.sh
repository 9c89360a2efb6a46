#!/usr/bin/env bash
# The completion scripts of `scenario_tool completion SHELL`, loaded into the
# shells themselves. bash: the completion function is registered and, called
# as bash calls it on a TAB, offers the commands, an option's fixed values,
# the files a command takes (by their patterns) and folders. fish: its own
# `complete -C` answers the same questions. zsh: the script is read and
# registered by compinit, and in an interactive zsh under tmux a TAB lists
# an option's values. fish and zsh are left out, and say so, when they
# are not installed.
#
# Usage: completion_in_shells.sh TOOL
set -euo pipefail
export LC_ALL=C
tool=$(realpath "$1")
# shellcheck source=test/checks.sh
source "$(dirname "$0")/../../test/checks.sh"

# A folder with files of every kind the commands take, and one they do not.
mkdir "$work/files" "$work/files/sub"
touch "$work/files/"{A_linea.txt,"A_EC 1-.txt",A_linea.dat,"A_EC 1.sim",notes.txt,dump.json}
"$tool" completion bash >"$work/completion.bash"

echo "== bash"
# Each case: the words typed before the TAB (the last one is being
# completed; a trailing blank starts an empty word), then the candidates.
bash_offers() {
  local line=$1
  (
    cd "$work/files"
    # shellcheck disable=SC1091
    source "$work/completion.bash"
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    function=$(complete -p scenario_tool | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    "$function" scenario_tool "${COMP_WORDS[COMP_CWORD]}" \
      "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
  )
}
while IFS='|' read -r line expected; do
  got=$(bash_offers "$line")
  [ "$got" = "$expected" ] || fail "bash: '$line<TAB>' offers '$got', expected '$expected'"
done <<'CASES'
scenario_tool co|compile completion
scenario_tool dump --kind |profile table track
scenario_tool compile --color |always auto never
scenario_tool check --input-encoding u|utf-8
scenario_tool completion |bash fish zsh
scenario_tool help ch|check
scenario_tool --v|--version
scenario_tool dump --js|--json
scenario_tool dump |A_EC 1.sim A_linea.dat sub
scenario_tool fmt A|A_EC 1-.txt A_linea.txt
scenario_tool pack |dump.json sub
scenario_tool compile --dir |sub
scenario_tool new --scenario |
CASES

echo "== fish"
if command -v fish >/dev/null; then
  "$tool" completion fish >"$work/completion.fish"
  while IFS='|' read -r line expected; do
    got=$(cd "$work/files" && fish --no-config -c \
      "source $work/completion.fish; complete -C '$line'" |
      cut -f1 | sort | paste -sd ' ')
    [ "$got" = "$expected" ] || fail "fish: '$line<TAB>' offers '$got', expected '$expected'"
  done <<'CASES'
scenario_tool co|compile completion
scenario_tool dump --kind |profile table track
scenario_tool check --color |always auto never
scenario_tool fmt A|A_EC 1-.txt A_linea.txt
CASES
else
  echo "left out: no fish (apt-get install fish)"
fi

echo "== zsh"
if command -v zsh >/dev/null; then
  mkdir "$work/zsh"
  "$tool" completion zsh >"$work/zsh/_scenario_tool"
  zsh -n "$work/zsh/_scenario_tool" || fail "zsh: the script does not parse"
  got=$(zsh -f -c "fpath=($work/zsh \$fpath); autoload -U compinit;
    compinit -u -d $work/zcompdump; print -r -- \$_comps[scenario_tool]")
  [ "$got" = _scenario_tool ] || fail "zsh: compinit registered '$got'"
  if command -v tmux >/dev/null; then
    # An interactive zsh in a terminal of tmux's: TAB after --kind lists
    # the three kinds.
    printf 'fpath=(%s $fpath)\nautoload -U compinit && compinit -u -d %s\n' \
      "$work/zsh" "$work/zcompdump" >"$work/zsh/.zshrc"
    socket=completion_in_shells.$$
    tmux -L "$socket" new-session -d -x 200 -y 50 \
      "cd '$work/files' && env ZDOTDIR='$work/zsh' zsh -i"
    tmux -L "$socket" send-keys 'scenario_tool dump --kind ' Tab
    listed=""
    for _ in $(seq 100); do
      listed=$(tmux -L "$socket" capture-pane -p | grep -E '^profile +table +track' || true)
      [ -n "$listed" ] && break
      sleep 0.1
    done
    tmux -L "$socket" kill-server || true
    [ -n "$listed" ] || fail "zsh: TAB after dump --kind does not list the kinds"
  else
    echo "zsh in a terminal left out: no tmux (apt-get install tmux)"
  fi
else
  echo "left out: no zsh (apt-get install zsh)"
fi

finish completion_in_shells
