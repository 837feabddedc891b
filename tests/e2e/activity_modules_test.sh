#!/usr/bin/env bash
# The real program in an 80x25 terminal: an office clerk opens the income
# data of a family, chooses the activities by modules (E4), adds a bar of
# epigraph 673.2 and types the units of its modules; the screen lists the
# modules of the epigraph with the yield per unit of the 2018 order, works
# out each yield, the excess increase, the 5 % reduction and the net
# income, and the element is saved. The computation (`calc`) gives the
# same net income.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/tmux.sh"
work=$(mktemp -d)
trap 'tmux_stop m1; tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; tmux_text m1 >&2 || true; exit 1; }
expect_at() {  # row col text
  local got
  got=$(text_at m1 "$1" "$2" "$3")
  [ "$got" = "$3" ] || fail "row $1 col $2: expected '$3', got '$got'"
}
keys() { tmux_keys m1 "$@"; sleep 0.15; }

data="$work/RENTA18"
"$BIN" install "$data"
/usr/bin/python3 - "$data" <<'EOF'
import datetime, os, sys
import dbf
d = sys.argv[1]
# The writer keeps no index: those built by the installation go, to be
# built again at the next opening.
for n in ('LISTA18', 'RENTA18', 'IMPRE18', 'PATRI18'):
    os.remove(f'{d}/{n}.NDX')
L = dbf.Table(f'{d}/LISTA18.DBF', codepage='cp850'); L.open(dbf.READ_WRITE)
day = datetime.date
L.append(dict(rentanum=7, declanum=0, caracter='  ', comunidad=1, periodo=day(2018, 12, 31),
              dias=365, eledeclar='0', patimpres='0 ', declanom='RUIZ GOMEZ PEDRO',
              declanac=day(1970, 5, 10)))
L.append(dict(rentanum=7, declanum=1, caracter='  ', comunidad=1, declanom='RUIZ GOMEZ PEDRO',
              declanac=day(1970, 5, 10)))
L.close()
EOF

tmux_start m1 "$BIN" --data "$data"
tmux_wait m1 "MODIFICACION CARATULAS" || fail "residence question"
keys -
tmux_wait m1 "Pulse cualquier tecla para continuar" || fail "key prompt"
keys Enter
tmux_wait m1 "MENU DE DECLARIX-18" || fail "main menu"
keys 1
tmux_wait m1 "FAMILIA" || fail "family prompt"
keys 7 Enter
tmux_wait m1 "[2] Datos de Renta" || fail "family menu"
keys 2
tmux_wait m1 "DATOS DE RENTA 2018 - APARTADOS" || fail "income sections"
keys E4
tmux_wait m1 "Declarantes" || fail "declarant prompt"
keys 1
tmux_wait m1 "ELEMENTO ?" || fail "element prompt"
expect_at 3 15 "E4.- ACTIVIDADES EN ESTIMACION OBJETIVA (MODULOS)"
expect_at 5 11 " NINGUNO"
keys +
keys "bar pepe" Enter 6732 Enter Enter
tmux_wait m1 "Pers. asalariado" || fail "modules of the epigraph"
expect_at 5 15 "BAR PEPE"
expect_at 5 43 "673.2"
expect_at 7 1 "Pers. asalariado 1,643.93x"
expect_at 13 1 "Máquinas tipo B  2,947.75x"
expect_at 19 6 "19,084.78"
keys Enter  # instalment payments
# Two salaried, one non-salaried, 10 kW, 4 tables, 5 m of bar, no A
# machine, one B machine; each yield as computed.
for u in 2 1 10 4 5 0 1; do keys "$u" Enter Enter; done
tmux_wait m1 "19,890.97" || fail "sum of the module yields"
expect_at 7 36 " 3,287.86"
expect_at 9 36 "   944.80"
expect_at 19 17 "1.30"
expect_at 8 68 "  20,132.83"
expect_at 9 68 "   1,006.64"
keys Enter Enter Enter Enter Enter Enter Enter  # V19, V20, the indices, V22
expect_at 18 6 "1.00"
keys Enter Enter Enter Enter Enter Enter Enter  # V31 ... V29
tmux_wait m1 "CORRECTO" || fail "confirmation"
keys Enter
tmux_wait m1 "RESUMEN DE TODOS" || fail "summary"
expect_at 18 68 "  19,126.19"
keys - -
tmux_wait m1 "DATOS DE RENTA 2018 - APARTADOS" || fail "back to the sections"
keys -
tmux_wait m1 "[2] Datos de Renta" || fail "family menu again"
keys -
tmux_wait m1 "FAMILIA" || fail "family prompt again"
keys -
tmux_wait m1 "MENU DE DECLARIX-18" || fail "main menu again"
keys -
tmux_wait m1 "SEGURO" || fail "exit question"
keys +
tmux_wait m1 "EXITED 0" || fail "exit status"

net=$("$BIN" --data "$data" calc 7 1 | /usr/bin/python3 -c "
import json, sys
print('{:.2f}'.format(json.load(sys.stdin)['A_LIQUI'][19]))")
[ "$net" = "19126.19" ] || fail "calc gives $net for the modules"
echo "1 passed, 0 failed"
