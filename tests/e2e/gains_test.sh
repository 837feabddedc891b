#!/usr/bin/env bash
# The real program in an 80x25 terminal, as a new office would use it: a
# family created through the cover sheet; one sale of listed shares bought
# in 1992 (the gain reduced for the years held before 1995) and a loss of
# 2015 still pending, typed at the gains screens; the return finished, the
# two found on the viewer's pages of transfers and of integration and
# offset, and prepared directly. The submission file is checked for what
# it carries today (pages 1, 2 and D: the savings base after the offset).
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"

# A new family: one declarant, no spouse, no children.
office_with_new_family p1 "$BIN"

# The sale: listed shares bought on 01-03-1992 (3 years before 1995),
# sold on 15-06-2018 for 12,000.00, bought for 6,000.00, worth 9,000.00 at
# the 2005 cut-off. Gain 6,000.00; generated before the cut-off 3,000.00,
# reduced by 75 %: 2,250.00; gain to integrate 3,750.00.
keys 2
wait_for "DATOS DE RENTA 2018 - APARTADOS" "income menu"
keys G2
wait_for "¿DECLARANTE?" "declarant prompt"
keys 1
wait_for "¿ ELEMENTO ?" "element prompt"
keys +
wait_for "Tipo de bien" "transfer screen"
keys "acciones iberdrola" Enter
wait_for "CLAVE DE BIENES" "list of kinds"
keys 0
wait_for "ACC.EN BOLSA" "kind name"
keys Space Enter 010392 150618 Enter 9000 Enter 12000 Enter Enter 6000 Enter
enters 10
wait_for "CORRECTO" "element confirmation"
expect_at 8 75 " 27"
expect_at 13 67 "   6,000.00"
expect_at 18 36 "   3,000.00"
expect_at 18 67 "   2,250.00"
expect_at 21 67 "   3,750.00"
keys Enter
wait_for "¿ ELEMENTO ?   1" "sale saved"
keys -
wait_for "¿DECLARANTE?" "declarant prompt after the sale"
keys -
wait_for "Marcar Datos" "income menu after the sale"

# A loss of 2015 still pending against savings gains: 1,000.00.
keys G3
wait_for "¿DECLARANTE?" "declarant prompt of the balances"
keys 1
wait_for "¿ ELEMENTO ?" "element prompt of the balances"
keys +
wait_for "PENDIENTES DE EJERCICIOS ANTERIORES" "balances screen"
keys "perdida 2015" Enter Enter Enter Enter Enter 1000 Enter
enters 16
wait_for "CORRECTO" "balances confirmation"
expect_at 14 43 "   1,000.00"
keys Enter
wait_for "¿ ELEMENTO ?   1" "balances saved"
keys -
wait_for "¿DECLARANTE?" "declarant prompt after the balances"
keys -
wait_for "Marcar Datos" "income menu after the balances"
keys -
wait_for "[1] Datos de Carátula" "family menu again"

# What the computation makes of them: savings gains 3,750.00, the pending
# 1,000.00 offset, savings base 2,750.00.
"$BIN" --data "$data" calc 1 1 > "$work/calc.json" || fail "calc"
/usr/bin/python3 - "$work/calc.json" <<'PY' || fail "calc figures"
import json, sys
liq = [None] + json.load(open(sys.argv[1]))['A_LIQUI']
assert liq[93] == 3750, liq[93]
assert liq[195] == 1000, liq[195]
assert liq[37] == 2750, liq[37]
assert liq[39] == 2750, liq[39]
assert liq[28] == 0, liq[28]
PY

# Finished as an individual return. The personal minimum left over by the
# empty general base covers the savings base: nothing to pay, so no payment
# questions.
keys 4
wait_for "[I] Individual" "way of filing"
expect_at 6 52 "0.00"
keys I
wait_for "ESTADO DE IMPRESION" "print status"
keys Space
wait_for "DOMICILIACION BANCARIA" "bank accounts"
keys -
skip_comparative_report

# The viewer: the sale on the page of transfers, the offset on the page of
# integration and offset.
open_income_viewer
keys 10
wait_for "ACCIONES NEGOCIADAS EN BOLSA" "page of transfers"
tmux_text p1 > "$work/page10.txt"
keys End
wait_for "INDICE DE PAGINAS" "index after the transfers"
keys 12
wait_for "INTEGRACION Y COMPENSACION DE RENTAS" "page of integration and offset"
tmux_text p1 > "$work/page12.txt"
keys Space
sleep 0.5
tmux_text p1 >> "$work/page12.txt"
keys End
wait_for "¿ PAGINA ?" "page prompt"
keys -
wait_for "¿DECLARANTE?" "viewer's declarant prompt"
keys -
wait_for "[1] Datos de Carátula" "family menu after viewing"
/usr/bin/python3 - "$work/page10.txt" "$work/page12.txt" <<'PY' || fail "viewer pages"
import sys
p10 = open(sys.argv[1]).read()
p12 = open(sys.argv[2]).read()
def line(page, label):
    for l in page.splitlines():
        if label in l:
            return l
    raise AssertionError('no line ' + label + '\n' + page)
assert 'ACCIONES IB' in line(p10, 'Descripción'), p10
assert '01-03-1992' in line(p10, 'Fecha de adquisición'), p10
assert '15-06-2018' in line(p10, 'Fecha de transmisión'), p10
assert '12,000.00' in line(p10, 'Valor de transmisión'), p10
assert '2,250.00' in line(p10, 'Reducción'), p10
assert '3,750.00' in line(p10, 'Ganancia a integrar'), p10
assert '1,000.00' in line(p12, 'Aplicado F4 (12) contra ganancias'), p12
assert '2,750.00' in line(p12, 'BASE IMPONIBLE DEL AHORRO'), p12
PY

# Prepared directly and marked printed.
keys 8
wait_for "IMPRESION/PREPARACION DIRECTA" "direct preparation"
keys 1 Enter
wait_for "¿ PREPARAR ?" "prepare question"
keys +
wait_for "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?" "marking question"
keys +
wait_for "[1] Renta / [2] Patrimonio" "direct preparation prompt again"
keys -
wait_for "[1] Datos de Carátula" "family menu at the end"
leave_program

# The submission file: page D's savings liquid base is the base left after
# the pending loss.
file="$work/AEAT/100/100001_1.REN"
[ -f "$file" ] || fail "no $file"
/usr/bin/python3 - "$file" <<'PY' || fail "submission file"
import sys
line = open(sys.argv[1], 'rb').read()[:-2].decode('cp1252')
tags = [line[i + 5:i + 7] for i in range(len(line)) if line.startswith('<T100', i)][1:]
# Pages 1 and 2, the sale among the gains of page 9 (record 11), page D.
assert tags[:2] == ['01', '02'] and tags[-1] == '35' and '11' in tags, tags
d = line[line.index('<T10035000> ') + 12:line.index('</T10035000>')]
assert d[0:13] == '%013d' % 0, d[0:13]          # general liquid base
assert d[13:26] == '%013d' % 275000, d[13:26]   # savings liquid base
PY
echo "1 passed, 0 failed"
