#!/usr/bin/env bash
# The real program in an 80x25 terminal, as a new office would use it: a
# new family, one let flat entered under real-estate income and linked at
# once to a new urban wealth item, one bank account entered under capital
# income and linked to a new account item, both returns finished, the
# viewer's pages looked at, and the income return prepared directly.
# Checked: the screens, what `calc` and `calc-wealth` compute (the linked
# items counted once in the wealth return), and the submission file as it
# is built today (pages 1, 2 and D, page D equal to `calc`).
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"

# A new family: one declarant.
office_with_new_family p1 "$BIN"

# Real-estate income: a new property linked at once to a new urban item.
keys 2
wait_for "DATOS DE RENTA 2018 - APARTADOS" "income menu"
keys C Space
wait_for "¿DECLARANTE?" "declarant prompt"
keys 1
wait_for "¿ ELEMENTO ?" "element prompt"
keys +
wait_for "Asignación Patrimonio Libre" "wealth class prompt"
keys A Enter
wait_for "A.- BIENES INMUEBLES DE NATURALEZA URBANA" "urban wealth window"
keys P V 1234567AB1234C0001 Enter "calle mayor 1 madrid" Enter V 200000 Enter
wait_for "CORRECTO" "wealth line confirmation"
keys Enter
wait_for "Sin propiedad" "ownership field"
row_has 5 "A  PV1234567AB1234C0001  CALLE MAYOR 1 MADRID"
# Ownership, usufruct, situation, nature kept; let (use 1) to a tenant.
keys Enter Enter Enter Enter 1
wait_for "NIF ARRENDATARIO" "tenant's NIF window"
keys 12345678Z Enter
wait_for "NIF:  12345678Z" "tenant's NIF shown"
# Dwelling, imputed income; withholdings, rent; pending expenses of 2014
# and 2017 and this year's interest and repairs; taxes and other
# expenses; the 30 % reduction on 1,000; minimum yield 3,000.
keys Enter Enter 1140 Enter 12000 Enter
wait_for "INTS. MAS CONSER." "interest and repairs window"
keys 1500 Enter Enter Enter 500 Enter 2000 Enter
wait_for "CALCULO DE GASTOS" "expenses window"
keys 300 Enter Enter Enter Enter Enter 200 Enter
keys Enter 1000 Enter Enter 3000 Enter Enter
wait_for "CORRECTO" "property confirmation"
row_has 16 "7,500.00"
row_has 18 "300.00"
row_has 21 "7,200.00"
keys Enter
wait_for "¿ ELEMENTO ?   1" "property saved"
keys - -
wait_for "Marcar Datos" "income menu again"

# Capital income: a bank account linked to a new account item; Ins computes
# the 19 % withholding of its interest.
keys B1
wait_for "¿DECLARANTE?" "declarant prompt for capital"
keys 1
wait_for "¿ ELEMENTO ?" "capital element prompt"
keys +
wait_for "Asignación Patrimonio Libre" "class prompt for the account"
keys E Enter
wait_for "E.- CUENTAS CORRIENTES, AHORRO Y PLAZO" "account wealth window"
keys "banco uno cta 0001" Enter Enter 10000 Enter
wait_for "CORRECTO" "account line confirmation"
keys Enter
wait_for "Cálculo 19% s/Ingreso" "withholding field"
keys Insert
wait_for "x19.0% =" "19 % window"
keys 500 Enter
wait_for "95.00" "withholding computed"
for _ in $(seq 1 23); do keys Enter; done
wait_for "CORRECTO" "account confirmation"
row_has 21 "500.00"
keys Enter
wait_for "¿ ELEMENTO ?   1" "account saved"
keys - - -
wait_for "[1] Datos de Carátula" "family menu after income"

# Both returns finished; the refund goes to the account.
keys 4
wait_for "[I] Individual" "way of filing"
keys I
wait_for "¿DEVOLUCION 1?" "refund question"
keys +
wait_for "ESTADO DE IMPRESION" "print status"
keys Space
wait_for "ACABAR PATRIMONIO : ELECCION" "wealth return"
wait_for "¿ ACABAR ?" "wealth return question"
row_has 6 "0.00       NO"
keys +
wait_for "ACABAR PATRIMONIO : ESTADO DE IMPRESION" "wealth print status"
keys Space
wait_for "DOMICILIACION BANCARIA" "bank accounts"
keys 1
wait_for "ES+2 nuevos dígitos" "account fields"
keys 91 2100 0418 4502 0005 1332
keys Space
wait_for "[0/1] Declarantes" "account saved"
keys -
skip_comparative_report

# The viewer: capital income on page 3, the let property on page 4.
open_income_viewer
keys 3 Space
wait_for "B) CAPITAL MOBILIARIO: ACTIVOS FINANCIEROS" "page 3"
row_has 4 "95.00          500.00"
keys End
wait_for "¿ PAGINA ?" "page prompt"
keys 4 Space
wait_for "D) INMUEBLES ARRENDADOS" "page 4"
row_has 10 "1234567AB1234C0001"
row_has 14 "1,140.00"
row_has 15 "12,000.00"
keys End
wait_for "¿ PAGINA ?" "page prompt again"
keys -
wait_for "¿DECLARANTE?" "viewer's declarant prompt"
keys -
wait_for "[1] Datos de Carátula" "family menu after viewing"

# Prepared directly.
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

# The computation: let 12,000 less 2,000 pending and 2,000 interest, 500
# of expenses, 300 of reduction: 7,200; 500 of interest with 95 withheld.
# The wealth return counts the flat and the account once each.
"$BIN" --data "$data" calc 1 1 > "$work/calc.json" || fail "calc"
"$BIN" --data "$data" calc-wealth 1 1 > "$work/wealth.json" || fail "calc-wealth"
file="$work/AEAT/100/100001_1.REN"
[ -f "$file" ] || fail "no $file"
/usr/bin/python3 - "$work/calc.json" "$work/wealth.json" "$file" "$data/RENTA18.DBF" <<'EOF' || fail "figures"
import json, sys
from dbfread import DBF
liq = [None] + json.load(open(sys.argv[1]))['A_LIQUI']
assert liq[103] == 7200.0, liq[103]    # net of the letting
assert liq[102] == 12000.0, liq[102]   # rent
assert liq[81] == 1140.0, liq[81]      # withheld on the rent
assert liq[80] == 95.0, liq[80]        # withheld on the interest
assert liq[10] == 500.0, liq[10]       # savings capital income
w = json.load(open(sys.argv[2]))
assert w['MTOTBIE'] == 210000.0, w['MTOTBIE']
assert w['A_LIQUIPAT'][0] == 200000.0 and w['A_LIQUIPAT'][5] == 10000.0, w['A_LIQUIPAT']
# One record each, both income element and wealth item.
recs = [(r['APARTADO'], r['CLAVE'], r['VALOR']) for r in DBF(sys.argv[4])
        if r['RENTANUM'] == 1 and r['CLAVE'] != 'BA']  # BA: the refund account
assert sorted(recs) == [('B', 'A', 200000.0), ('C1', 'D', 10000.0)], recs
# The submission file: pages 1 and 2, page 3 with the let property and the
# capital income (record 05), the pages every return has, page D from calc.
raw = open(sys.argv[3], 'rb').read()
line = raw[:-2].decode('cp1252')
tags = [line[i + 5:i + 7] for i in range(len(line)) if line.startswith('<T100', i)][1:]
assert tags[:3] == ['01', '02', '04'] and tags[-1] == '35' and '05' in tags, tags
assert tags == sorted(tags), tags
cents = [None] + [round(x * 100) for x in liq[1:]]
def box(c):
    return ('N%012d' % -c) if c < 0 else '%013d' % c
d = line[line.index('<T10035000> ') + 12:line.index('</T10035000>')]
expected = [cents[33] - cents[150], cents[39],
            cents[51] + cents[53] - cents[26] + cents[55] - cents[179],
            cents[52] + cents[54] - cents[36] + cents[56] - cents[180], cents[134], cents[133],
            cents[220]]
for i, c in enumerate(expected):
    assert d[13 * i:13 * i + 13] == box(c), (i + 1, d[13 * i:13 * i + 13], box(c))
EOF
echo "1 passed, 0 failed"
