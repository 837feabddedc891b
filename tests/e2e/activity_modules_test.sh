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
source "$here/../support/e2e.sh"
e2e_workdir
e2e_session m1

install_data "$BIN"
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

start_program "$BIN" "$data"
keys 1
wait_for "FAMILIA" "family prompt"
keys 7 Enter
wait_for "[2] Datos de Renta" "family menu"
keys 2
wait_for "DATOS DE RENTA 2018 - APARTADOS" "income sections"
keys E4
wait_for "Declarantes" "declarant prompt"
keys 1
wait_for "ELEMENTO ?" "element prompt"
expect_at 3 15 "E4.- ACTIVIDADES EN ESTIMACION OBJETIVA (MODULOS)"
expect_at 5 11 " NINGUNO"
keys +
keys "bar pepe" Enter 6732 Enter Enter
wait_for "Pers. asalariado" "modules of the epigraph"
expect_at 5 15 "BAR PEPE"
expect_at 5 43 "673.2"
expect_at 7 1 "Pers. asalariado 1,643.93x"
expect_at 13 1 "Máquinas tipo B  2,947.75x"
expect_at 19 6 "19,084.78"
keys Enter  # instalment payments
# Two salaried, one non-salaried, 10 kW, 4 tables, 5 m of bar, no A
# machine, one B machine; each yield as computed.
for u in 2 1 10 4 5 0 1; do keys "$u" Enter Enter; done
wait_for "19,890.97" "sum of the module yields"
expect_at 7 36 " 3,287.86"
expect_at 9 36 "   944.80"
expect_at 19 17 "1.30"
expect_at 8 68 "  20,132.83"
expect_at 9 68 "   1,006.64"
keys Enter Enter Enter Enter Enter Enter Enter  # V19, V20, the indices, V22
expect_at 18 6 "1.00"
keys Enter Enter Enter Enter Enter Enter Enter  # V31 ... V29
wait_for "CORRECTO" "confirmation"
keys Enter
wait_for "RESUMEN DE TODOS" "summary"
expect_at 18 68 "  19,126.19"
keys - -
wait_for "DATOS DE RENTA 2018 - APARTADOS" "back to the sections"
keys -
wait_for "[2] Datos de Renta" "family menu again"
leave_program

net=$("$BIN" --data "$data" calc 7 1 | /usr/bin/python3 -c "
import json, sys
print('{:.2f}'.format(json.load(sys.stdin)['A_LIQUI'][19]))")
[ "$net" = "19126.19" ] || fail "calc gives $net for the modules"
echo "1 passed, 0 failed"
