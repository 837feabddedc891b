#!/usr/bin/env bash
# Several workstations on one data directory, each the real program in its
# own 80x25 terminal, and the commands beside them:
#   - while one workstation is inside a family, maintenance on another is
#     refused (" HAY OTRO USUARIO EN RED"), the family is refused to a third
#     workstation and to `finish`;
#   - the workstation is killed inside the family: the next one gets the
#     family, told that the old reservation was freed;
#   - Ctrl-C, SIGTERM and SIGHUP end a workstation inside a family cleanly:
#     the family is given back, the terminal restored;
#   - a batch killed after its count leaves its selection marks: a batch
#     over other limits neither takes them nor is blocked, a workstation
#     meeting one gets the family, a batch over those limits takes them;
#   - with everyone out, "Restaurar Indices" runs.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
work=$(mktemp -d)
sessions="a b c d"
trap 'for s in $sessions; do tmux_stop $s; done; tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for s in $sessions; do echo "--- $s" >&2; tmux_text $s >&2 2>/dev/null || true; done
  exit 1
}
keys() { local s=$1; shift; tmux_keys "$s" "$@"; sleep 0.15; }
wait_on() { tmux_wait "$1" "$2" 15 || fail "$1: $3"; }
# The declarix process of a session (the pane runs a shell around it).
pid_of() {
  local pane
  pane=$(tmux -L "$TMUX_SOCKET" list-panes -t "$1" -F '#{pane_pid}')
  pgrep -P "$pane" -f declarix | head -1
}
mark() {  # family -> CARACTER of its head record, with | around it
  /usr/bin/python3 - "$data/LISTA18.DBF" "$1" <<'EOF'
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='cp850'):
    if r['RENTANUM'] == int(sys.argv[2]) and r['DECLANUM'] == 0:
        print('|' + r['CARACTER'].ljust(2) + '|')
EOF
}
# A workstation up to its main menu.
start() {
  tmux_start "$1" "$BIN" --data "$data"
  wait_on "$1" "Pulse cualquier tecla para continuar" "key prompt"
  keys "$1" Enter
  wait_on "$1" "MENU DE DECLARIX-18" "main menu"
}
# Main menu -> inside family $2.
enter_family() {
  keys "$1" 1
  wait_on "$1" "FAMILIA" "family prompt"
  keys "$1" "$2" Enter
  wait_on "$1" "[4] Acabar Declaraciones" "family menu"
}

install_data "$BIN"
# The tables are written below without their indexes: the first start builds them.
rm -f "$data"/*.NDX
touch "$data/RENRESID.POS"  # the residence question was answered

# Families 1-5 and 10-12: finished individual returns with work income.
/usr/bin/python3 - "$data" <<'EOF'
import sys, dbf
d = sys.argv[1]
L = dbf.Table(d + '/LISTA18.DBF', codepage='cp850'); L.open(mode=dbf.READ_WRITE)
R = dbf.Table(d + '/RENTA18.DBF', codepage='cp850'); R.open(mode=dbf.READ_WRITE)
for fam in list(range(1, 6)) + [10, 11, 12]:
    for decl in (0, 1):
        L.append(dict(rentanum=fam, declanum=decl, declanom='FAMILIA %d' % fam, comunidad=7,
                      dias=365, periodo=dbf.Date(2018, 12, 31), declanac=dbf.Date(1970, 5, 10),
                      caracter='  ', eledeclar='I', patimpres='0 ', tipdeclar='O', renimpres='- ',
                      declacla='+'))
    R.append(dict(rentanum=fam, declanum=1, apartado='A ', elemento=1, clave='  ',
                  texto='EMPRESA', valor4=20000, valor2=2000))
L.close(); R.close()
EOF
export DECLARIX_ROOT="$work"

# --- One workstation inside family 1; the others are refused. -------------
start a
enter_family a 1
[ "$(mark 1)" = "|R |" ] || fail "family 1 not reserved: $(mark 1)"
start b
keys b 5
wait_on b "[1] Restaurar Indices" "maintenance menu"
keys b 1
wait_on b "HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR" "rebuild refused"
keys b Enter
keys b 3
wait_on b "HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR" "deletion refused"
keys b Enter
keys b -
wait_on b "MENU DE DECLARIX-18" "main menu again"
enter_family b 2  # another family is fine
keys b -
wait_on b "FAMILIA" "family prompt"
[ "$(mark 2)" = "|  |" ] || fail "family 2 not given back: $(mark 2)"
keys b 1 Enter
wait_on b "(+) Alta  ¡ RESERVADA !" "family 1 refused to b"
set +e
"$BIN" --data "$data" finish 1 --filing I >/dev/null 2>"$work/finish.err"
rc=$?
set -e
[ $rc = 3 ] || fail "finish of a reserved family: exit $rc"
grep -qF "DECLARACION RESERVADA" "$work/finish.err" || fail "finish message: $(cat "$work/finish.err")"

# --- The workstation inside family 1 is killed. ----------------------------
kill -KILL "$(pid_of a)"
tmux_wait a "EXITED" 10 || fail "a did not end"
[ "$(mark 1)" = "|R |" ] || fail "the mark should be left behind: $(mark 1)"
keys b 1 Enter
wait_on b "[4] Acabar Declaraciones" "b gets family 1"
wait_on b "RESERVA ANTERIOR LIBERADA" "b told the old reservation was freed"
[ "$(mark 1)" = "|R |" ] || fail "family 1 reserved by b: $(mark 1)"

# --- Ctrl-C, SIGTERM, SIGHUP inside a family end cleanly. ------------------
keys b C-c
tmux_wait b "EXITED 130" 10 || fail "b did not end on Ctrl-C"
[ "$(mark 1)" = "|  |" ] || fail "Ctrl-C left family 1 marked: $(mark 1)"
tmux_text b | grep -qF "familia y bloqueos liberados" || fail "Ctrl-C message"
tmux_row b 0 | grep -qF "Familia" && fail "the terminal was not restored"
start c
enter_family c 3
kill -TERM "$(pid_of c)"
tmux_wait c "EXITED 143" 10 || fail "c did not end on SIGTERM"
[ "$(mark 3)" = "|  |" ] || fail "SIGTERM left family 3 marked: $(mark 3)"
start d
enter_family d 4
kill -HUP "$(pid_of d)"
tmux_wait d "EXITED 129" 10 || fail "d did not end on SIGHUP"
[ "$(mark 4)" = "|  |" ] || fail "SIGHUP left family 4 marked: $(mark 4)"

# --- A batch killed after its count (limits 1 to 5). -----------------------
for s in a b c d; do tmux_stop $s; done
start a
keys a 2
wait_on a "[6]" "batch menu"
keys a 6
wait_on a "Desde la Renta" "limits"
keys a 1 Enter 5 Enter
wait_on a "Cantidad para imprimir entre" "count"
for f in 1 2 3 4 5; do [ "$(mark $f)" = "|I |" ] || fail "family $f not selected: $(mark $f)"; done
kill -KILL "$(pid_of a)"
tmux_wait a "EXITED" 10 || fail "the batch did not end"
# Another range: only its own families, the old marks stay where they are.
out=$("$BIN" --data "$data" prepare-batch --from 10 --to 12 --mark + 2>"$work/batch.err") \
  || fail "batch 10-12: $(cat "$work/batch.err")"
[ "$(echo "$out" | wc -l)" = 3 ] || fail "batch 10-12 wrote: $out"
echo "$out" | grep -q "100001" && fail "batch 10-12 took family 1"
for f in 1 2 3 4 5; do [ "$(mark $f)" = "|I |" ] || fail "family $f touched: $(mark $f)"; done
# A workstation meeting one of them gets the family.
start b
enter_family b 2
wait_on b "RESERVA ANTERIOR LIBERADA" "stale batch mark freed"
keys b -
wait_on b "FAMILIA" "family prompt"
keys b -
wait_on b "MENU DE DECLARIX-18" "main menu"
# A batch over 1-5 takes them all.
out=$("$BIN" --data "$data" prepare-batch --from 1 --to 5 2>"$work/batch.err") \
  || fail "batch 1-5: $(cat "$work/batch.err")"
[ "$(echo "$out" | wc -l)" = 5 ] || fail "batch 1-5 wrote: $out"
grep -qF "4 ¡ RESERVAS ANTERIORES LIBERADAS !" "$work/batch.err" || fail "batch message: $(cat "$work/batch.err")"
for f in 1 2 3 4 5; do [ "$(mark $f)" = "|  |" ] || fail "family $f left marked: $(mark $f)"; done

# --- With everyone else out, maintenance runs. -----------------------------
keys b 5
wait_on b "[1] Restaurar Indices" "maintenance menu"
keys b 1
wait_on b "RESTAURAR INDICES" "rebuild page"
keys b +
wait_on b "[1] Restaurar Indices" "rebuilt"
tmux_text b | grep -qF "HAY OTRO USUARIO" && fail "maintenance refused with nobody else"
echo "several workstations: ok"
