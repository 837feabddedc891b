#!/usr/bin/env bash
# The wealth return through the real program in an 80x25 terminal: a family
# (written into the tables) gets its wealth items through the wealth
# screens (a habitual dwelling, a flat, an account, a debt), the returns are
# finished with the wealth return and a bank account, the wealth return is
# viewed (summary and item pages), the printing menu is looked at, and the
# wealth file is prepared directly and marked. Then the model 714 file is
# read back: no line terminator, its blocks and lengths, and its totals
# equal to what `calc-wealth` computes; INTERPAT lists it.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
e2e_workdir
e2e_session w1 0.2

install_data "$BIN"
# The tables are written below without their indexes: the first start builds them.
rm -f "$data"/*.NDX

# Family 1: one declarant in region 5 with work income; no wealth yet.
/usr/bin/python3 - "$data" <<'EOF'
import sys, dbf
d = sys.argv[1]
L = dbf.Table(d + '/LISTA18.DBF', codepage='cp850'); L.open(mode=dbf.READ_WRITE)
def person(decl, **kw):
    r = dict(rentanum=1, declanum=decl, declanom='GARCIA LOPEZ JUAN', comunidad=5, dias=365,
             periodo=dbf.Date(2018, 12, 31), declanac=dbf.Date(1970, 5, 10), caracter='  ',
             eledeclar=' ', patimpres='  ', decladni=' 12345678Z')
    r.update(kw)
    L.append(r)
person(0, codigvia='CALLE', nombrvia='MAYOR', numervia='12', codigpos='28001', munic='MADRID',
       provi='MADRID')
person(1)
L.close()
R = dbf.Table(d + '/RENTA18.DBF', codepage='cp850'); R.open(mode=dbf.READ_WRITE)
R.append(dict(rentanum=1, declanum=1, apartado='A ', elemento=1, clave='  ', texto='EMPRESA UNO',
              valor4=40000, valor2=2000))
R.close()
EOF

start_program "$BIN" "$data"

# The wealth printing menu: every mode deactivated, only "-" leaves.
keys 3
wait_for "3.- IMPRIMIR DECLARACIONES DE PATRIMONIO" "wealth printing menu"
expect() { [ "$(text_at w1 "$1" "$2" "$3")" = "$3" ] || fail "row $1 col $2: '$3'"; }
expect 8 17 "[1] Cuadernillos C.H.H. Mod. 714          Desactivada"
expect 14 17 "[4] Preparar Declaraciones para Internet  Desactivada"
expect 18 17 "[6] Impresión en Papel Blanco             Desactivada"
keys 4
expect 23 4 "¿ OPCION ?    [4]  [-] Salir"
keys -
wait_for "[1] Preparar Declaraciones" "main menu again"

keys 1
wait_for "FAMILIA" "family prompt"
keys 1 Enter
wait_for "[1] Datos de Carátula" "family menu"

# Wealth items through the wealth screens.
keys 3
wait_for "DATOS DE PATRIMONIO 2018 - CLASES DE BIENES" "class menu"
keys "A "
wait_for "¿DECLARANTE?" "declarant of class A"
keys 1
wait_for "En blanco borra." "line editor"
keys P H 1234567AB1234C0001XY "CALLE MAYOR 12" Enter V 450000 Enter
keys P V REFURBANA12345678901 "CALLE SOL 3" Enter C 200000 Enter
keys -
wait_for "¿ CORRECTO ?" "class A confirmation"
expect 19 65 "   650,000.00"
keys Space
wait_for "¿DECLARANTE?" "class A saved"
keys -
keys "E "
wait_for "¿DECLARANTE?" "declarant of class E"
keys 1
wait_for "En blanco borra." "line editor of class E"
keys "BANCO UNO" Enter ES12 Enter 1500000 Enter
keys -
wait_for "¿ CORRECTO ?" "class E confirmation"
keys Space
wait_for "¿DECLARANTE?" "class E saved"
keys -
keys DE
wait_for "¿DECLARANTE?" "declarant of the debts"
keys 1
wait_for "En blanco borra." "line editor of the debts"
keys "PRESTAMO HIPOTECARIO" Enter 100000 Enter
keys -
wait_for "¿ CORRECTO ?" "debts confirmation"
keys Space
wait_for "¿DECLARANTE?" "debts saved"
keys -
wait_for "Marcar Datos" "class menu again"
keys -
wait_for "[1] Datos de Carátula" "family menu after the wealth data"

# Finished: individual income return, the wealth return, a bank account.
keys 4
wait_for "[I] Individual" "way of filing"
keys I
wait_for "¿FRACCIONAR 1?" "payment question"
keys -
wait_for "ESTADO DE IMPRESION" "income print status"
keys Space
wait_for "ACABAR PATRIMONIO : ELECCION" "wealth finishing"
wait_for "¿ ACABAR ?" "wealth question"
keys +
wait_for "ACABAR PATRIMONIO : ESTADO DE IMPRESION" "wealth print status"
keys Enter
wait_for "DOMICILIACION BANCARIA" "bank accounts"
keys 1
wait_for "ES+2 nuevos dígitos" "account fields"
keys 91 2100 0418 4502 0005 1332
wait_for "¿ CORRECTO ?" "account confirmation"
keys Space
wait_for "[0/1] Declarantes" "account saved"
keys -
skip_comparative_report

"$BIN" --data "$data" calc-wealth 1 1 > "$work/calc.json" || fail "calc-wealth"
read -r total base to_pay < <(/usr/bin/python3 -c '
import json, sys
j = json.load(open(sys.argv[1]))
def shown(x):
    return "{:,.2f}".format(x).rjust(13)
print(shown(j["MTOTBIE"]).replace(" ", "_"), shown(j["MBASLIQ"]).replace(" ", "_"),
      shown(j["MCUOING"]).replace(" ", "_"))' "$work/calc.json")
total=${total//_/ }; base=${base//_/ }; to_pay=${to_pay//_/ }

# Viewed: the index, the summary (page "9 " runs 9 and 10) and page 2.
keys 6
wait_for "VISUALIZAR PATRIMONIO POR PANTALLA" "viewer"
expect 7 51 "SI"
keys 1
wait_for "INDICE DE PAGINAS DE LA DECLARACION DE PATRIMONIO" "page index"
expect 14 1 "->[2 ]"
expect 15 1 "  [3 ]"
expect 16 1 "->[4 ]"
keys 3 Enter
wait_for "¡ PAGINA SIN DATOS !" "page without data"
keys Space
wait_for "¿ PAGINA ?" "page prompt"
keys 9 Enter
wait_for "DELEGACION     :" "identification"
keys Space
wait_for "A.- Inmuebles urbanos no exentos" "summary, first screen"
expect 3 65 "   350,000.00"
keys Space
wait_for "TOTAL BIENES Y DERECHOS" "summary, second screen"
expect 7 65 "$total"
keys Space Space
wait_for "CUOTA A INGRESAR" "tax page"
expect 16 65 "$to_pay"
keys Space
wait_for "¿ PAGINA ?" "page prompt after the summary"
keys 2 Enter
wait_for "A.- BIENES INMUEBLES DE NATURALEZA URBANA" "urban property"
expect 8 2 "P H 1234567AB1234C0001XY CALLE MAYOR 12"
expect 21 41 "TOTAL NO EXENTOS . .[01]   350,000.00"
keys End
wait_for "¿ PAGINA ?" "page prompt after page 2"
keys -
wait_for "¿DECLARANTE?" "viewer's declarant prompt"
keys -
wait_for "[1] Datos de Carátula" "family menu after viewing"

# Prepared directly and marked filed.
keys 8
wait_for "[1] Renta / [2] Patrimonio" "direct preparation"
keys 2 Enter
wait_for "PREPARACION FICHEROS INTERNET DE PATRIMONIO" "wealth preparation"
wait_for "¿ PREPARAR ?" "prepare question"
expect 7 62 "PENDIENTE"
keys +
wait_for "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?" "marking question"
keys +
wait_for "[1] Renta / [2] Patrimonio" "direct preparation prompt again"
keys -
wait_for "[1] Datos de Carátula" "family menu at the end"
leave_program

file="$work/AEAT/714/714001_1.PAT"
[ -f "$file" ] || fail "no $file"
/usr/bin/python3 - "$file" "$work/calc.json" "$data/INTERPAT.DBF" "$data/LISTA18.DBF" <<'EOF' || fail "wealth file"
import json, sys
from dbfread import DBF
raw = open(sys.argv[1], 'rb').read()
assert b'\r' not in raw and b'\n' not in raw, 'no line terminator'
line = raw.decode('cp1252')
assert line.startswith('<T714020180A0000><AUX>') and line[52] == 'E', line[:60]
assert line.endswith('</T714020180A0000>'), line[-30:]
lengths = {1: 807, 2: 1410, 3: 1730, 4: 2128, 5: 2065, 6: 1305, 7: 1742, 8: 1778, 9: 390, 10: 316,
           11: 127}
blocks, at = {}, 328
while line.startswith('<T714', at):
    page = int(line[at + 5:at + 7])
    end = line.index('</T714%02d000>' % page, at)
    body = line[at + 12:end]
    reserved = 286 if page == 1 else 300
    assert body[-reserved:] == ' ' * reserved, page
    assert len(body) - reserved == lengths[page], (page, len(body) - reserved)
    blocks.setdefault(page, []).append(body[:-reserved])
    at = end + 12
assert line[at:] == '</T714020180A0000>'
assert sorted(blocks) == [1, 2, 4, 8, 9, 10, 11], sorted(blocks)

j = json.load(open(sys.argv[2]))
cents = lambda x: round(float(x) * 100)
liq = [None] + [cents(x) for x in j['A_LIQUIPAT']]
def box(c):
    return ('N%012d' % -c) if c < 0 else '%013d' % c
p9 = blocks[9][0]
amounts = [p9[13 * i:13 * i + 13] for i in range(30)]
assert amounts[0] == box(liq[1]) and amounts[3] == box(liq[6]), amounts[:4]
assert amounts[19] == box(cents(j['MTOTBIE'])), amounts[19]
assert amounts[20] == box(liq[23]), amounts[20]
assert amounts[21] == box(cents(j['MBASIMP'])), amounts[21]
assert amounts[22] == box(cents(j['MDEDGEN'])), amounts[22]
assert amounts[23] == box(cents(j['MBASLIQ'])), amounts[23]
p11 = blocks[11][0]
assert p11[:65] == ''.join(box(cents(j[k])) for k in ('MTOTBIE', 'MBASIMP', 'MBASLIQ', 'MCUOINT', 'MCUOING'))
assert p11[78:91] == box(cents(j['MCUOING'])) and p11[91] == '3', p11[78:92]
assert p11[92:126] == 'ES9121000418450200051332' + ' ' * 10, p11[92:126]
assert blocks[1][0][0] == 'U' and blocks[1][0][1:10] == '12345678Z', blocks[1][0][:10]
p2 = blocks[2][0]
assert p2[1:56] == 'P1234567AB1234C0001XYVCALLE MAYOR 12' + ' ' * 19, repr(p2[1:56])
reg = [r['TEXTO'] for r in DBF(sys.argv[3])]
assert reg == ['\\AEAT\\714\\714001_1.PAT'], reg
marks = {r['DECLANUM']: r['PATIMPRES'] for r in DBF(sys.argv[4])}
assert marks[1] == '+', marks
EOF
echo "1 passed, 0 failed"
