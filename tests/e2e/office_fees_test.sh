#!/usr/bin/env bash
# The real program in an 80x25 terminal, as the office bills and writes to
# its clients: invoices prepared when finishing (configuration "Facturar al
# Acabar"), a fee taken from the concept table while finishing a family,
# the run that numbers the prepared invoices, a circular written in the
# editor and printed to the text file for two families.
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
# The tables are written below without their indexes: the first start builds them.
rm -f "$data"/*.NDX

# Family 1: one declarant with work income. Family 2: income pending.
py - "$data" <<'EOF'
import sys, dbf
d = sys.argv[1]
L = dbf.Table(d + '/LISTA18.DBF', codepage='cp850'); L.open(mode=dbf.READ_WRITE)
def person(fam, decl, name, **kw):
    r = dict(rentanum=fam, declanum=decl, declanom=name, comunidad=7, dias=365,
             periodo=dbf.Date(2018, 12, 31), declanac=dbf.Date(1970, 5, 10),
             caracter='  ', eledeclar=' ', patimpres='0 ', codigvia='CL',
             nombrvia='MAYOR', numervia='5', codigpos='28001', munic='MADRID', provi='MADRID')
    r.update(kw)
    L.append(r)
person(1, 0, 'GARCIA LOPEZ JUAN')
person(1, 1, 'GARCIA LOPEZ JUAN')
person(2, 0, 'PEREZ RUIZ ANA', nombrvia='SOL')
person(2, 1, 'PEREZ RUIZ ANA', nombrvia='SOL')
L.close()
R = dbf.Table(d + '/RENTA18.DBF', codepage='cp850'); R.open(mode=dbf.READ_WRITE)
R.append(dict(rentanum=1, declanum=1, apartado='A ', elemento=1, clave='  ',
              texto='EMPRESA UNO', valor4=40000, valor2=2000))
R.close()
EOF

tmux_start c1 "$BIN" --data "$data"
tmux_wait c1 "MODIFICACION CARATULAS" || fail "residence question"
keys -
tmux_wait c1 "Pulse cualquier tecla para continuar" || fail "key prompt"
keys Enter
tmux_wait c1 "MENU DE DECLARIX-18" || fail "main menu"

# Configuration: invoices are prepared when a family is finished.
keys 5
tmux_wait c1 "[4] Configuraciones" || fail "maintenance menu"
keys 4
tmux_wait c1 "Facturar al Acabar" || fail "configuration"
keys +
keys Enter Enter Enter Enter Enter Enter Enter Enter Enter + PageDown
tmux_wait c1 "¿ CORRECTO ?  [ ]  [+] Revisar" || fail "configuration question"
expect_at c1 16 32 "+"
keys Enter
tmux_wait c1 "[4] Configuraciones" || fail "maintenance menu again"
keys -

# Finishing family 1; the fee step at the end.
keys 1
tmux_wait c1 "FAMILIA" || fail "family prompt"
keys 1 Enter
tmux_wait c1 "[4] Acabar Declaraciones" || fail "family menu"
keys 4
tmux_wait c1 "[I] Individual / [-] No Acabar" || fail "filing"
keys I
tmux_wait c1 "¿FRACCIONAR 1?" || fail "payment question"
keys -
tmux_wait c1 "ESTADO DE IMPRESION" || fail "print status"
keys Enter
tmux_wait c1 "DOMICILIACION BANCARIA" || fail "bank accounts"
keys -
tmux_wait c1 "ACABAR DECLARACIONES : FACTURACION" || fail "invoice screen"
tmux_wait c1 "[1] Declarantes" || fail "invoice declarant prompt"
keys 1
tmux_wait c1 "(0) Sólo Preparar / (-) Salir" || fail "invoice number"
expect_at c1 6 49 "ALTA"
keys 0 Enter
expect_at c1 6 34 "SOLO PREPARAR"
keys EFECTIVO Enter
tmux_wait c1 "Blanco borra. Tabla: [1-9] Asignar" || fail "concept help"
keys 1 Enter
tmux_wait c1 "DECLARACIÓN RENTA INDIVIDUAL" || fail "concept 1 from the table"
keys Enter Enter Enter Enter Enter Enter
tmux_wait c1 "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios" || fail "invoice question"
expect_at c1 13 65 "        60.00"
expect_at c1 17 65 "        12.60"
expect_at c1 18 65 "        -9.00"
expect_at c1 19 65 "        63.60"
keys Enter
tmux_wait c1 "[1] Declarantes" || fail "declarant prompt after saving"
keys -
tmux_wait c1 "¿ IMPRIMIR ?" || fail "report question"
keys -
tmux_wait c1 "[4] Acabar Declaraciones" || fail "back to the family menu"
keys -
tmux_wait c1 "FAMILIA" || fail "family prompt again"
keys -
tmux_wait c1 "MENU DE DECLARIX-18" || fail "main menu again"

# The prepared invoice is numbered in one run.
keys 6
tmux_wait c1 "6.- UTILIDADES DESPACHO" || fail "office menu"
keys 2
tmux_wait c1 "6.2.- FACTURACION AUTOMATICA" || fail "numbering screen"
expect_at c1 8 29 "    1"
keys Enter Enter Enter Enter
tmux_wait c1 "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir" || fail "numbering question"
keys Enter
tmux_wait c1 "PROCESO TERMINADO" || fail "numbering done"
expect_at c1 18 10 "Creada Fac.Núm. :     1  Cliente :   1 GARCIA LOPEZ JUAN"
keys Enter

# A circular: a refused name, then SALUDO created in the editor.
tmux_wait c1 "[3] Editar Circulares" || fail "office menu again"
keys 3
tmux_wait c1 "Nombre del Texto a Editar" || fail "circular name"
keys "../X" Enter
tmux_wait c1 "¡ NOMBRE NO VALIDO ! Solo :" || fail "bad name refused"
keys SALUDO Enter
tmux_wait c1 "¿ CREARLA ?" || fail "create question"
keys +
tmux_wait c1 "EDITAR CIRCULAR : SALUDO.TXT" || fail "editor"
keys "Estimado cliente: le recordamos que el plazo de la declaracion termina pronto." Enter "Atentamente"
expect_at c1 7 16 "Estimado cliente: le recordamos que el plazo de la"
expect_at c1 8 16 "declaracion termina pronto."
keys C-w
tmux_wait c1 "Guardar Texto   +/-:" || fail "keep question"
keys + -
tmux_wait c1 "¿ CORRECTO ?" || fail "editor question"
keys Enter
tmux_wait c1 "[6] Imprimir Circulares" || fail "office menu after editing"
[ -f "$data/SALUDO.TXT" ] || fail "SALUDO.TXT missing"

# Printed for families 1 and 2 (first declarant, every state).
keys 6
tmux_wait c1 "Nombre de la Circular" || fail "print circular name"
keys SALUDO Enter
tmux_wait c1 "¿ SELECCIONAR POR FACTURAS ?" || fail "selection question"
keys -
tmux_wait c1 "POR DECLARACIONES" || fail "by declarations"
keys 1 Enter 2 Enter + + +
tmux_wait c1 "¡ PREPARE LA IMPRESORA !" || fail "print question"
keys Enter
tmux_wait c1 "CIRCULARES.TXT" || fail "circular written"
keys Enter
tmux_wait c1 "[7] Imprimir Etiquetas" || fail "office menu at the end"
keys -
tmux_wait c1 "MENU DE DECLARIX-18" || fail "main menu at the end"
keys -
tmux_wait c1 "SEGURO" || fail "exit question"
keys +
tmux_wait c1 "EXITED 0" || fail "exit status"

# What was stored and printed, as another program reads it.
fa=$(py - "$data/RENTA18.DBF" <<'EOF'
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='cp850'):
    if r['CLAVE'] in ('FA', 'FB'):
        print(r['RENTANUM'], r['DECLANUM'], r['CLAVE'], r['TEXTO'][:4], r['TEXTO'][28:58].strip(),
              r['TEXTO'][58:60], r['VALOR'], sep='|')
EOF
)
expected="1|1|FA|   1|DECLARACIÓN RENTA INDIVIDUAL|++|60.0
1|1|FB|EFEC|||None"
[ "$fa" = "$expected" ] || fail "invoice records:
$fa
expected:
$expected"
printf 'Estimado cliente: le recordamos que el plazo de la\r\ndeclaracion termina pronto.\r\nAtentamente\r\n' |
  cmp -s - "$data/SALUDO.TXT" || fail "SALUDO.TXT contents: $(cat -A "$data/SALUDO.TXT")"
out="$data/CIRCULARES.TXT"
[ "$(grep -c 'Estimado cliente' "$out")" = 2 ] || fail "two letters: $(cat "$out")"
grep -q "N/Ref.: SALUDO   1/0" "$out" || fail "reference of family 1"
grep -q "N/Ref.: SALUDO   2/0" "$out" || fail "reference of family 2"
grep -q "                                        PEREZ RUIZ ANA" "$out" || fail "recipient 2"
grep -q "                                        CL SOL 5" "$out" || fail "address 2"
echo PASS
