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
source "$here/../support/tmux.sh"
work=$(mktemp -d)
trap 'tmux_stop c1; tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; tmux_text c1 >&2 || true; exit 1; }
expect_at() {  # session row col text
  local got
  got=$(text_at "$@")
  [ "$got" = "$4" ] || fail "row $2 col $3: expected '$4', got '$got'"
}
keys() { tmux_keys c1 "$@"; sleep 0.15; }
py() { /usr/bin/python3 "$@"; }

data="$work/RENTA18"
"$BIN" install "$data" >/dev/null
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

tmux_start c1 "$BIN" --data "$data"
tmux_wait c1 "MODIFICACION CARATULAS" || fail "residence question"
keys -
tmux_wait c1 "Pulse cualquier tecla para continuar" || fail "key prompt"
keys Enter
tmux_wait c1 "MENU DE DECLARIX-18" || fail "main menu"
keys 1
tmux_wait c1 "FAMILIA" || fail "family prompt"
keys 1 Enter
tmux_wait c1 "[4] Acabar Declaraciones" || fail "family menu"
keys 4

# Both passes, the joint return, the choice of a couple.
tmux_wait c1 "[S] Separada / [C] Conjunta / [-] No Acabar" || fail "choice"
tmux_text c1 | grep -qF " 1.4.- ACABAR RENTA : ELECCION DECLARACION " || fail "title"
expect_at c1 5 47 "CUOTA DIF.    CLASE     OBLIG."
expect_at c1 6 2 "1.- GARCIA LOPEZ JUAN"
expect_at c1 7 2 "2.- MARTIN MUÑOZ ANA"
expect_at c1 6 60 "ORDINARIA"
expect_at c1 6 73 "SI"
expect_at c1 7 73 "NO"
expect_at c1 9 4 "SUMAN LAS CUOTAS INDIVIDUALES . . . . . ."
expect_at c1 11 4 "DECLARACION CONJUNTA  . . . . . . . . . ."
first=$(text_at c1 6 45 "12345678901")
second=$(text_at c1 7 45 "12345678901")
case "$first" in *-*) fail "declarant 1 pays: '$first'";; esac
case "$second" in *-*) ;; *) fail "declarant 2 gets a refund: '$second'";; esac
keys i  # refused: not offered
expect_at c1 23 19 "I"
keys S
tmux_wait c1 "¿FRACCIONAR 1?[ ]  [+] Sí / [-] No" || fail "payment question 1"
keys +
tmux_wait c1 "¿DEVOLUCION 2?[ ]  [+] Sí / [-] Renuncia" || fail "refund question 2"
keys +
tmux_wait c1 "COMPENSACION ENTRE CONYUGES" || fail "compensation screen"
tmux_wait c1 "¿ COMPENSA ?  [ ]  [+] Sí /[-] No" || fail "compensation question"
expect_at c1 10 10 "Los cónyuges tienen declaraciones con cuotas diferenciales"
expect_at c1 18 10 "¡ IMPORTANTE ! No es aplicable a declaraciones Complementarias"
keys +

# Print status: shown, revised, declarant 1 marked printed.
tmux_wait c1 "ACABAR RENTA : ESTADO DE IMPRESION" || fail "income print status"
expect_at c1 6 45 "-  PENDIENTE   ORDINARIA"
keys +
tmux_wait c1 "[+] Impresa / [-] Pendiente" || fail "status help line"
keys + -
tmux_wait c1 "¿ CORRECTO ?  [ ]  [+] Revisar" || fail "status confirmation"
expect_at c1 6 45 "+  IMPRESA"
keys Enter

# The wealth return.
tmux_wait c1 "¿ ACABAR ?    [ ]  [+] Si / [-] No" || fail "wealth question"
tmux_text c1 | grep -qF " 1.4.- ACABAR PATRIMONIO : ELECCION " || fail "wealth title"
expect_at c1 5 47 "A INGRESAR    OBLIGACION"
expect_at c1 6 65 "SI"
expect_at c1 7 65 "NO"
keys +
tmux_wait c1 "ACABAR PATRIMONIO : ESTADO DE IMPRESION" || fail "wealth print status"
expect_at c1 6 60 "OBLIGADO"
expect_at c1 7 60 "NO OBLIGADO"
keys Enter

# A bank account for the spouse's refund.
tmux_wait c1 "DOMICILIACION BANCARIA" || fail "bank accounts"
tmux_wait c1 "/ [0/1/2] Declarantes" || fail "declarant prompt"
keys 2
tmux_wait c1 "ES+2 nuevos dígitos" || fail "account field"
keys 12 2100 0418 4502 0005 1332
tmux_wait c1 "¿ CORRECTO ?" || fail "account confirmation"
keys Enter
tmux_wait c1 "/ [0/1/2] Declarantes" || fail "declarant prompt again"
keys -

# The comparative report: written, then the office's program (not on
# this machine) cannot be started and the file stays.
tmux_wait c1 "¡ PREPARE LA IMPRESORA !" || fail "report question"
keys Enter
tmux_wait c1 "COMPARA.TXT" || fail "report written"
keys Enter
tmux_wait c1 "[4] Acabar Declaraciones" || fail "back to the family menu"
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
tmux_wait c1 "FAMILIA" || fail "family prompt again"
keys 2 Enter
tmux_wait c1 "[4] Acabar Declaraciones" || fail "family 2 menu"
keys 4
tmux_wait c1 "¡ SIN ACTIVAR DATOS ECONOMICOS !" || fail "no data message"
keys -
tmux_wait c1 "FAMILIA" || fail "family prompt at the end"
keys -
tmux_wait c1 "MENU DE DECLARIX-18" || fail "main menu at the end"
keys -
tmux_wait c1 "SEGURO" || fail "exit question"
keys +
tmux_wait c1 "EXITED 0" || fail "exit status"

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
