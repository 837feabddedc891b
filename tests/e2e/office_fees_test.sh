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
source "$here/../support/e2e.sh"
e2e_workdir
e2e_session c1
py() { /usr/bin/python3 "$@"; }

install_data "$BIN"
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

start_program "$BIN" "$data"

# Configuration: invoices are prepared when a family is finished.
keys 5
wait_for "[4] Configuraciones" "maintenance menu"
keys 4
wait_for "Facturar al Acabar" "configuration"
keys +
keys Enter Enter Enter Enter Enter Enter Enter Enter Enter + PageDown
wait_for "¿ CORRECTO ?  [ ]  [+] Revisar" "configuration question"
expect_at 16 32 "+"
keys Enter
wait_for "[4] Configuraciones" "maintenance menu again"
keys -

# Finishing family 1; the fee step at the end.
keys 1
wait_for "FAMILIA" "family prompt"
keys 1 Enter
wait_for "[4] Acabar Declaraciones" "family menu"
keys 4
wait_for "[I] Individual / [-] No Acabar" "filing"
keys I
wait_for "¿FRACCIONAR 1?" "payment question"
keys -
wait_for "ESTADO DE IMPRESION" "print status"
keys Enter
wait_for "DOMICILIACION BANCARIA" "bank accounts"
keys -
wait_for "ACABAR DECLARACIONES : FACTURACION" "invoice screen"
wait_for "[1] Declarantes" "invoice declarant prompt"
keys 1
wait_for "(0) Sólo Preparar / (-) Salir" "invoice number"
expect_at 6 49 "ALTA"
keys 0 Enter
expect_at 6 34 "SOLO PREPARAR"
keys EFECTIVO Enter
wait_for "Blanco borra. Tabla: [1-9] Asignar" "concept help"
keys 1 Enter
wait_for "DECLARACIÓN RENTA INDIVIDUAL" "concept 1 from the table"
keys Enter Enter Enter Enter Enter Enter
wait_for "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios" "invoice question"
expect_at 13 65 "        60.00"
expect_at 17 65 "        12.60"
expect_at 18 65 "        -9.00"
expect_at 19 65 "        63.60"
keys Enter
wait_for "[1] Declarantes" "declarant prompt after saving"
keys -
wait_for "¿ IMPRIMIR ?" "report question"
keys -
wait_for "[4] Acabar Declaraciones" "back to the family menu"
keys -
wait_for "FAMILIA" "family prompt again"
keys -
wait_for "MENU DE DECLARIX-18" "main menu again"

# The prepared invoice is numbered in one run.
keys 6
wait_for "6.- UTILIDADES DESPACHO" "office menu"
keys 2
wait_for "6.2.- FACTURACION AUTOMATICA" "numbering screen"
expect_at 8 29 "    1"
keys Enter Enter Enter Enter
wait_for "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir" "numbering question"
keys Enter
wait_for "PROCESO TERMINADO" "numbering done"
expect_at 18 10 "Creada Fac.Núm. :     1  Cliente :   1 GARCIA LOPEZ JUAN"
keys Enter

# A circular: a refused name, then SALUDO created in the editor.
wait_for "[3] Editar Circulares" "office menu again"
keys 3
wait_for "Nombre del Texto a Editar" "circular name"
keys "../X" Enter
wait_for "¡ NOMBRE NO VALIDO ! Solo :" "bad name refused"
keys SALUDO Enter
wait_for "¿ CREARLA ?" "create question"
keys +
wait_for "EDITAR CIRCULAR : SALUDO.TXT" "editor"
keys "Estimado cliente: le recordamos que el plazo de la declaracion termina pronto." Enter "Atentamente"
expect_at 7 16 "Estimado cliente: le recordamos que el plazo de la"
expect_at 8 16 "declaracion termina pronto."
keys C-w
wait_for "Guardar Texto   +/-:" "keep question"
keys + -
wait_for "¿ CORRECTO ?" "editor question"
keys Enter
wait_for "[6] Imprimir Circulares" "office menu after editing"
[ -f "$data/SALUDO.TXT" ] || fail "SALUDO.TXT missing"

# Printed for families 1 and 2 (first declarant, every state).
keys 6
wait_for "Nombre de la Circular" "print circular name"
keys SALUDO Enter
wait_for "¿ SELECCIONAR POR FACTURAS ?" "selection question"
keys -
wait_for "POR DECLARACIONES" "by declarations"
keys 1 Enter 2 Enter + + +
wait_for "¡ PREPARE LA IMPRESORA !" "print question"
keys Enter
wait_for "CIRCULARES.TXT" "circular written"
keys Enter
wait_for "[7] Imprimir Etiquetas" "office menu at the end"
keys -
wait_for "MENU DE DECLARIX-18" "main menu at the end"
keys -
wait_for "SEGURO" "exit question"
keys +
wait_for "EXITED 0" "exit status"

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
