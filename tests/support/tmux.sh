# Helpers for end-to-end tests that drive the real binary in a terminal.
# Source this file; it defines:
#   tmux_start NAME CMD...      start CMD in a detached 80x25 session
#   tmux_keys NAME KEY...       send keys (tmux key names: Enter, Escape, F1, ...)
#   tmux_text NAME              print the 25 rows of the screen
#   tmux_wait NAME TEXT [SECS]  wait until TEXT is on the screen (fails after SECS, default 10)
#   tmux_row NAME ROW           print screen row ROW (0-24)
#   tmux_stop NAME              kill the session
export LANG=C.UTF-8 LC_ALL=C.UTF-8
TMUX_SOCKET="dx-e2e-$$"

tmux_start() {
  local name=$1; shift
  tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -s "$name" -x 80 -y 25 \
    "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 $*; echo EXITED \$?; sleep 30"
}

tmux_keys() {
  local name=$1; shift
  tmux -L "$TMUX_SOCKET" send-keys -t "$name" "$@"
}

tmux_text() {
  tmux -L "$TMUX_SOCKET" capture-pane -p -t "$1"
}

tmux_row() {
  tmux_text "$1" | sed -n "$(( $2 + 1 ))p"
}

tmux_wait() {
  local name=$1 text=$2 secs=${3:-10} i
  for ((i = 0; i < secs * 10; i++)); do
    if tmux_text "$name" | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "timeout waiting for: $text" >&2
  echo "---- screen ----" >&2
  tmux_text "$name" >&2
  return 1
}

# text_at NAME ROW COL TEXT: the screen text at ROW, COL as long as TEXT
# (counted in characters, not bytes).
text_at() {
  tmux_row "$1" "$2" | DX_COL=$3 DX_TEXT=$4 perl -CSA -Mutf8 -e '
    use Encode qw(decode);
    my $line = <STDIN>; chomp $line;
    my $len = length(decode("UTF-8", $ENV{DX_TEXT}));
    print substr($line, $ENV{DX_COL}, $len);'
}

tmux_stop() {
  tmux -L "$TMUX_SOCKET" kill-session -t "$1" 2>/dev/null || true
}
