#!/usr/bin/env bash
# The real program in an 80x25 terminal, as a new office would use it: a
# family of Madrid created through the cover sheet; work income, a pension
# plan contribution with the excesses of earlier years in their window, a
# large-family deduction with advance payments received and a regional
# deduction in Madrid's layout, typed at the income screens; then what the
# computation makes of them.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"

# A new family: one declarant, no spouse, no children.
office_with_new_family p1 "$BIN"

# Work income: 30,000.00.
keys 2
wait_for "DATOS DE RENTA 2018 - APARTADOS" "income menu"
keys A Enter
wait_for "¿DECLARANTE?" "declarant prompt"
keys 1
wait_for "¿ ELEMENTO ?" "element prompt"
keys +
keys empresa Enter Enter Enter Enter Enter 30000 Enter
enters 15
wait_for "CORRECTO" "work income confirmation"
keys Enter
wait_for "¿ ELEMENTO ?   1" "work income saved"
keys - -
wait_for "Marcar Datos" "income menu after the work income"

# A pension plan: 2,000.00 this year, 100.00 of excesses in each of 2013 to
# 2017 in the window of general plans.
keys I1
wait_for "¿DECLARANTE?" "declarant prompt of the plans"
keys 1
wait_for "¿ ELEMENTO ?" "element prompt of the plans"
keys +
wait_for "REDUCCIONES POR APORTACIONES" "plans screen"
keys "plan banco" Enter Enter 2000 Enter
wait_for "EXCESOS P.PEN.REGIM.GENERAL" "window of the excesses"
expect_at 6 48 "Ejercicio 2013."
keys 100 Enter 100 Enter 100 Enter 100 Enter 100 Enter
sleep 0.3
expect_at 10 67 "     500.00"
enters 1
wait_for "EXCESOS SEG.COLEC.DEPEN." "second window"
enters 4
enters 1
enters 1
enters 5
enters 1
enters 5
enters 1
enters 4
enters 1
enters 5
wait_for "CORRECTO" "plan confirmation"
keys Enter
wait_for "¿ ELEMENTO ?   1" "plan saved"
expect_at 10 55 "   2,000.00"
expect_at 10 67 "     500.00"
keys - -
wait_for "Marcar Datos" "income menu after the plan"

# A large family (general): 1,200.00, of which 600.00 were received in
# advance.
keys I4
wait_for "¿DECLARANTE?" "declarant prompt of the family deductions"
keys 1
wait_for "¿ ELEMENTO ?" "element prompt of the family deductions"
keys +
wait_for "DEDUCCIONES POR MATERNIDAD Y POR FAMILIA" "family deductions screen"
keys "titulo 28/1234" Enter
wait_for "CLAVE DE DEDUCCION" "list of kinds"
keys 2
wait_for "F.NUMEROSA GENERAL" "kind name"
keys 1200 Enter 600 Enter Enter Enter 010118 311218 12 Enter Enter Enter Enter
wait_for "CORRECTO" "family deduction confirmation"
expect_at 12 67 "     600.00"
keys Enter
wait_for "¿ ELEMENTO ?   1" "family deduction saved"
keys - -
wait_for "Marcar Datos" "income menu after the family deduction"

# A regional deduction of Madrid: 600.00 for a birth, the first line of
# Madrid's layout; the running sum on row 20.
keys DA
wait_for "¿DECLARANTE?" "declarant prompt of the regional deductions"
keys 1
wait_for "MADRID: deducciones" "Madrid's texts"
wait_for "¿ ELEMENTO ?" "element prompt of the regional deductions"
keys +
keys nacimiento Enter Enter Enter Enter 600 Enter
sleep 0.3
expect_at 20 56 "SUMA [568]"
expect_at 20 67 "     600.00"
enters 12
wait_for "CORRECTO" "regional deduction confirmation"
keys Enter
wait_for "¿ ELEMENTO ?   1" "regional deduction saved"
expect_at 7 67 "     600.00"
keys - -
wait_for "Marcar Datos" "income menu after the regional deduction"
keys -
wait_for "[1] Datos de Carátula" "family menu again"

# What the computation makes of them: the plans 2,500.00 within their
# limits; the large family 1,200.00 less the 600.00 received; Madrid's
# deduction 600.00.
"$BIN" --data "$data" calc 1 1 > "$work/calc.json" || fail "calc"
/usr/bin/python3 - "$work/calc.json" <<'PY' || fail "calc figures"
import json, sys
liq = [None] + json.load(open(sys.argv[1]))['A_LIQUI']
assert liq[30] == 2500, liq[30]
assert liq[214] == 1200, liq[214]
assert liq[215] == 600, liq[215]
assert liq[90] == 600, liq[90]
assert round(liq[220] - (liq[88] - 600), 2) == 0, (liq[220], liq[88])
PY

leave_program
echo "1 passed, 0 failed"
