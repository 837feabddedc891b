#!/usr/bin/env bash
# The real program in an 80x25 terminal, as an office clerk finishes a
# couple's returns: the way of filing, the payment questions, the
# compensation between the spouses, the print status, the wealth return,
# a bank account and the comparative report. While the family is open on
# the workstation the finish command is refused; afterwards the command
# finishes the same family as a joint return and agrees with `calc`.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
e2e_workdir
e2e_session c1
py() { /usr/bin/python3 "$@"; }

install_data "$BIN"
# The DBF writer below keeps no index: those built by the installation go,
# to be built again at the next opening.
rm "$data/LISTA18.NDX" "$data/RENTA18.NDX" "$data/IMPRE18.NDX" "$data/PATRI18.NDX"

# Family 1: a couple in region 7 with work income each (he pays, she gets a
# refund) and shares worth 2,500,000 (wealth return). Family 2: created, no
# data yet. Written straight into the tables; the indexes are built at
# start-up.
py - "$data" <<'EOF'
import sys, dbf
d = sys.argv[1]
L = dbf.Table(d + '/LISTA18.DBF', codepage='cp850'); L.open(mode=dbf.READ_WRITE)
def person(fam, decl, name, **kw):
    r = dict(rentanum=fam, declanum=decl, declanom=name, comunidad=7, dias=365,
             periodo=dbf.Date(2018, 12, 31), declanac=dbf.Date(1970, 5, 10),
             caracter='  ', eledeclar=' ', patimpres='  ')
    r.update(kw)
    L.append(r)
person(1, 0, 'GARCIA LOPEZ JUAN', conyucla='+', conyunom='MARTIN MUÑOZ ANA')
person(1, 1, 'GARCIA LOPEZ JUAN')
person(1, 2, 'MARTIN MUÑOZ ANA')
person(2, 0, 'NUEVA ALTA EVA', eledeclar='0', patimpres='0 ')
person(2, 1, 'NUEVA ALTA EVA', eledeclar='0', patimpres='0 ')
L.close()
R = dbf.Table(d + '/RENTA18.DBF', codepage='cp850'); R.open(mode=dbf.READ_WRITE)
R.append(dict(rentanum=1, declanum=1, apartado='A ', elemento=1, clave='  ', texto='EMPRESA UNO',
              valor4=40000, valor2=2000))
R.append(dict(rentanum=1, declanum=2, apartado='A ', elemento=1, clave='  ', texto='EMPRESA DOS',
              valor4=10000, valor2=600))
R.append(dict(rentanum=1, declanum=1, apartado='  ', elemento=2, clave='C1', texto='ACCIONES',
              valor=2500000))
R.close()
EOF

start_program "$BIN" "$data"
keys 1
wait_for "FAMILIA" "family prompt"
keys 1 Enter
wait_for "[4] Acabar Declaraciones" "family menu"
keys 4

# Both passes, the joint return, the choice of a couple.
wait_for "[S] Separada / [C] Conjunta / [-] No Acabar" "choice"
tmux_text c1 | grep -qF " 1.4.- ACABAR RENTA : ELECCION DECLARACION " || fail "title"
expect_at 5 47 "CUOTA DIF.    CLASE     OBLIG."
expect_at 6 2 "1.- GARCIA LOPEZ JUAN"
expect_at 7 2 "2.- MARTIN MUÑOZ ANA"
expect_at 6 60 "ORDINARIA"
expect_at 6 73 "SI"
expect_at 7 73 "NO"
expect_at 9 4 "SUMAN LAS CUOTAS INDIVIDUALES . . . . . ."
expect_at 11 4 "DECLARACION CONJUNTA  . . . . . . . . . ."
first=$(text_at c1 6 45 "12345678901")
second=$(text_at c1 7 45 "12345678901")
case "$first" in *-*) fail "declarant 1 pays: '$first'";; esac
case "$second" in *-*) ;; *) fail "declarant 2 gets a refund: '$second'";; esac
keys i  # refused: not offered
expect_at 23 19 "I"
keys S
wait_for "¿FRACCIONAR 1?[ ]  [+] Sí / [-] No" "payment question 1"
keys +
wait_for "¿DEVOLUCION 2?[ ]  [+] Sí / [-] Renuncia" "refund question 2"
keys +
wait_for "COMPENSACION ENTRE CONYUGES" "compensation screen"
wait_for "¿ COMPENSA ?  [ ]  [+] Sí /[-] No" "compensation question"
expect_at 10 10 "Los cónyuges tienen declaraciones con cuotas diferenciales"
expect_at 18 10 "¡ IMPORTANTE ! No es aplicable a declaraciones Complementarias"
keys +

# Print status: shown, revised, declarant 1 marked printed.
wait_for "ACABAR RENTA : ESTADO DE IMPRESION" "income print status"
expect_at 6 45 "-  PENDIENTE   ORDINARIA"
keys +
wait_for "[+] Impresa / [-] Pendiente" "status help line"
keys + -
wait_for "¿ CORRECTO ?  [ ]  [+] Revisar" "status confirmation"
expect_at 6 45 "+  IMPRESA"
keys Enter

# The wealth return.
wait_for "¿ ACABAR ?    [ ]  [+] Si / [-] No" "wealth question"
tmux_text c1 | grep -qF " 1.4.- ACABAR PATRIMONIO : ELECCION " || fail "wealth title"
expect_at 5 47 "A INGRESAR    OBLIGACION"
expect_at 6 65 "SI"
expect_at 7 65 "NO"
keys +
wait_for "ACABAR PATRIMONIO : ESTADO DE IMPRESION" "wealth print status"
expect_at 6 60 "OBLIGADO"
expect_at 7 60 "NO OBLIGADO"
keys Enter

# A bank account for the spouse's refund.
wait_for "DOMICILIACION BANCARIA" "bank accounts"
wait_for "/ [0/1/2] Declarantes" "declarant prompt"
keys 2
wait_for "ES+2 nuevos dígitos" "account field"
keys 12 2100 0418 4502 0005 1332
wait_for "¿ CORRECTO ?" "account confirmation"
keys Enter
wait_for "/ [0/1/2] Declarantes" "declarant prompt again"
keys -

# The comparative report: written, then the office's program (not on
# this machine) cannot be started and the file stays.
wait_for "¡ PREPARE LA IMPRESORA !" "report question"
keys Enter
wait_for "COMPARA.TXT" "report written"
keys Enter
wait_for "[4] Acabar Declaraciones" "back to the family menu"
[ -f "$data/COMPARA.TXT" ] || fail "COMPARA.TXT missing"
grep -q "INFORME COMPARATIVO EJERCICIO 2018" "$data/COMPARA.TXT" || fail "report heading"
grep -q "ELEMENTOS DE :   1/ 1.- DECLAR. GARCIA LOPEZ JUAN" "$data/COMPARA.TXT" || fail "element list"

# While the workstation holds the family the command is refused and
# writes nothing.
before=$(md5sum "$data/LISTA18.DBF")
set +e
out=$("$BIN" --data "$data" finish 1 --filing C 2>&1 >/dev/null); rc=$?
set -e
[ "$rc" = 3 ] || fail "reserved family: exit $rc"
case "$out" in *" ¡ DECLARACION RESERVADA !"*) ;; *) fail "reserved family message: $out";; esac
[ "$(md5sum "$data/LISTA18.DBF")" = "$before" ] || fail "the refused command wrote"

# Viewing is allowed now; a family without data cannot be finished.
keys -
wait_for "FAMILIA" "family prompt again"
keys 2 Enter
wait_for "[4] Acabar Declaraciones" "family 2 menu"
keys 4
wait_for "¡ SIN ACTIVAR DATOS ECONOMICOS !" "no data message"
leave_program

# What the screens stored, as another program reads it.
got=$(py - "$data/LISTA18.DBF" <<'EOF'
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='cp850'):
    if r['RENTANUM'] == 1:
        print(r['DECLANUM'], r['CARACTER'] or '', r['ELEDECLAR'], r['SUSPENDE'] or '',
              r['FRACCIONAR'] or '', r['RENIMPRES'] or '', r['PATIMPRES'] or '',
              r['PATOBLIG'] or '', r['TIPDECLAR'] or '', sep='|')
EOF
)
expected="0||S|+||-|-||O
1||||+|+|-|+|O
2||||+|-|-|-|O"
[ "$got" = "$expected" ] || fail "stored states:
$got
expected:
$expected"
account=$(py - "$data/RENTA18.DBF" <<'EOF'
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='cp850'):
    if r['CLAVE'] == 'BA':
        print(r['RENTANUM'], r['DECLANUM'], r['TEXTO'].strip(), sep='|')
EOF
)
[ "$account" = "1|2|1221000418450200051332" ] || fail "bank account: $account"

# The command: the same family as a joint return, its result equal to the
# joint return `calc` computes.
summary=$("$BIN" --data "$data" finish 1 --filing C --split - --wealth +) || fail "finish command"
calc=$("$BIN" --data "$data" calc 1 0) || fail "calc command"
py - "$summary" "$calc" <<'EOF' || fail "command against calc"
import json, sys
s = json.loads(sys.argv[1]); c = json.loads(sys.argv[2])
L = c['A_LIQUI']
assert s['ELEDECLAR'] == 'C' and s['PATIMPRES'] == '- ', s
assert abs(s['joint']['cuota'] - round(L[219] - L[142], 2)) < 0.005, (s['joint'], L[219], L[142])
assert s['joint']['class'] == c['MCLADEC'] and s['joint']['obliged'] == c['MOBLDEC'], s['joint']
assert s['questions'][0] == 'DECLARACION' and len([q for q in s['questions'] if q.endswith(' 0')]) == 1, s
assert s['joint']['FRACCIONAR'] == ('-' if s['joint']['cuota'] != 0 else ' '), s['joint']
EOF
set +e
out=$("$BIN" --data "$data" finish 2 --filing I 2>&1 >/dev/null); rc=$?
set -e
[ "$rc" = 1 ] || fail "family without data: exit $rc"
case "$out" in *"¡ RENTA SIN ACTIVAR !"*) ;; *) fail "family without data message: $out";; esac
echo "1 passed, 0 failed"
