#!/usr/bin/env bash
# The real program in an 80x25 terminal, as a new office would use it: a
# fresh data directory, a family created through the cover sheet, one
# work-income payer, the return finished as individual with a bank
# account, viewed, and prepared directly for the internet service. Then
# the submission file is checked against what `calc` computes (every
# flagged page's records in page order with the lengths of the agency's
# record design, page D byte by byte) and the register INTERREN is read by
# an independent DBF reader. While pages the computation flags have no
# routine yet, the return is refused instead: the message names them, and
# no file, no register line and no printed mark are left.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"

# A new family: one declarant, no spouse, no children.
office_with_new_family p1 "$BIN"

# One work-income payer: 25,000.00 with 3,000.00 withheld and 1,500.00 of
# social security.
one_payer

# Finished as an individual return, paid at once, with a bank account.
keys 4
wait_for "[I] Individual" "way of filing"
keys I
wait_for "¿FRACCIONAR 1?" "payment question"
keys -
wait_for "ESTADO DE IMPRESION" "print status"
keys Space
wait_for "DOMICILIACION BANCARIA" "bank accounts"
keys 1
wait_for "ES+2 nuevos dígitos" "account fields"
keys 91 2100 0418 4502 0005 1332
wait_for "CORRECTO" "account confirmation"
keys Space
wait_for "[0/1] Declarantes" "account saved"
keys -
skip_comparative_report

# Viewed: the page of the result.
open_income_viewer
keys 16
wait_for "CUOTA DIFERENCIAL" "result page"
keys End
wait_for "¿ PAGINA ?" "page prompt"
keys -
wait_for "¿DECLARANTE?" "viewer's declarant prompt"
keys -
wait_for "[1] Datos de Carátula" "family menu after viewing"

# Prepared directly and marked printed.
keys 8
wait_for "IMPRESION/PREPARACION DIRECTA" "direct preparation"
keys 1 Enter
wait_for "¿ PREPARAR ?" "prepare question"
[ "$(text_at p1 7 62 "PENDIENTE")" = "PENDIENTE" ] || fail "print state before"
keys +
# Every page the computation flags has its routine: the file is written and
# the marking question comes (a refusal naming missing pages is a failure).
for ((i = 0; i < 150; i++)); do
  screen=$(tmux_text p1)
  grep -qF "FALTAN PAGINAS" <<<"$screen" && fail "refused: $(tmux_row p1 23)"
  grep -qF "¿ MARCAR COMO IMPRESA" <<<"$screen" && break
  sleep 0.1
done
wait_for "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?" "marking question"
keys +
wait_for "[1] Renta / [2] Patrimonio" "direct preparation prompt again"
keys -
wait_for "[1] Datos de Carátula" "family menu at the end"
leave_program

"$BIN" --data "$data" calc 1 1 > "$work/calc.json" || fail "calc"
file="$work/AEAT/100/100001_1.REN"

# The file: one CRLF-ended line in Windows-1252 whose envelope and page D
# hold the figures calc computes for the same return; every flagged page's
# records in page order, each as long as the agency's record design says.
[ -f "$file" ] || fail "no $file"
/usr/bin/python3 - "$file" "$work/calc.json" "$data/INTERREN.DBF" "$data/LISTA18.DBF" <<'EOF' || fail "submission file"
import json, sys
from dbfread import DBF
raw = open(sys.argv[1], 'rb').read()
assert raw.endswith(b'\r\n') and raw.count(b'\n') == 1 and raw.count(b'\r') == 1, 'one CRLF line'
assert all(b < 128 or b in (209, 199, 180) for b in raw), 'Windows-1252 letters only'
line = raw[:-2].decode('cp1252')
assert line.startswith('<T100020180A0000><AUX>'), line[:40]
assert line[22 + 70:22 + 74] == '1.00'
assert line.endswith('</T10035000></T100020180A0000>'), line[-40:]
calc = json.load(open(sys.argv[2]))
flags = calc['A_PAGINA']
flagged = [p for p in range(1, 25) if float(flags[p - 1]) > 0]
region = int([r for r in DBF(sys.argv[4]) if r['DECLANUM'] == 0][0]['COMUNIDAD'])
def tag(page):
    if page <= 19: return page + 2
    if page == 20: return 22
    if page == 21:
        return 29 if region > 16 else 28 if region >= 12 else 27 if region >= 9 else \
               26 if region >= 6 else 25 if region >= 4 else 24
    return {22: 32, 23: 33, 24: 34}[page]
# Whole record lengths of the agency's design, by tag.
length = {1: 2056, 2: 2421, 3: 641, 4: 1136, 5: 1427, 6: 1103, 7: 1155, 8: 1310, 9: 1198,
          10: 1234, 11: 1208, 12: 1066, 13: 995, 14: 1105, 15: 1138, 16: 1279, 17: 1175,
          18: 861, 19: 857, 20: 1051, 21: 1170, 22: 2769, 23: 1924, 24: 1283, 25: 1259,
          26: 1348, 27: 1177, 28: 1199, 29: 1238, 32: 1329, 33: 1740, 34: 977, 35: 820}
records = []
at = line.index('</AUX>') + 6
while line.startswith('<T100', at):
    t = int(line[at + 5:at + 7])
    end = line.index('</T100%02d000>' % t, at) + 12
    records.append((t, end - at))
    at = end
assert line[at:] == '</T100020180A0000>', line[at:at + 40]
expected = []
for p in [1] + [p for p in flagged if p != 1]:
    expected += [1, 2] if p == 1 else [22, 23] if p == 20 else [tag(p)]
expected.append(35)
tags = [t for t, _ in records]
# Continuation sheets repeat their tag; the order is the page order.
assert [t for i, t in enumerate(tags) if i == 0 or tags[i - 1] != t] == expected, (tags, expected)
for t, n in records:
    assert n == length[t], (t, n, length[t])
assert 'GARCIA LOPEZ JUAN' in line and '12345678Z' in line

liq = [None] + [round(float(x) * 100) for x in calc['A_LIQUI']]
def box(cents):
    return ('N%012d' % -cents) if cents < 0 else '%013d' % cents
d = line[line.index('<T10035000> ') + 12:line.index('</T10035000>')]
assert len(d) == 796, len(d)
expected = [liq[33] - liq[150], liq[39], liq[51] + liq[53] - liq[26] + liq[55] - liq[179],
            liq[52] + liq[54] - liq[36] + liq[56] - liq[180], liq[134], liq[133], liq[220]]
for i, cents in enumerate(expected):
    assert d[13 * i:13 * i + 13] == box(cents), (i + 1, d[13 * i:13 * i + 13], box(cents))
assert liq[220] == 49475, liq[220]
# Paid at once with the account: "10", the amount, "3", then the account.
assert d[91:93] == '10', d[91:93]  # individual return, no suspension
assert d[106:121] == '10' + box(liq[220]), d[106:121]
assert d[121] == '3', d[121]
assert d[151:185] == 'ES9121000418450200051332' + ' ' * 10, d[151:185]
reg = [r['TEXTO'] for r in DBF(sys.argv[3])]
assert reg == ['\\AEAT\\100\\100001_1.REN'], reg
marks = {r['DECLANUM']: r['RENIMPRES'] for r in DBF(sys.argv[4])}
assert marks[1] == '+', marks
EOF
echo "1 passed, 0 failed"
