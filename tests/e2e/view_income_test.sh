#!/usr/bin/env bash
# The real program in an 80x25 terminal: a couple filing jointly, written
# into the tables by an independent DBF writer, is looked at page by page
# (the index marks, page 3 with the figures of the `calc` command, End at
# a page break), then printed: the external program of the default
# settings cannot be started here, which is reported on row 23 while the
# text file stays in the data directory with its page separators. An
# unfinished family is refused by the family menu.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
e2e_workdir
e2e_session v1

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
R = dbf.Table(f'{d}/RENTA18.DBF', codepage='cp850'); R.open(dbf.READ_WRITE)
def person(fam, decl, **kw):
    L.append(dict(rentanum=fam, declanum=decl, caracter='  ', **kw))
def item(fam, decl, ap, values, texto=''):
    rec = dict(rentanum=fam, declanum=decl, apartado=ap, clave='  ', texto=texto)
    rec.update({f'valor{n}': v for n, v in values.items()})
    R.append(rec)
day = datetime.date
person(7, 0, comunidad=1, periodo=day(2018, 12, 31), dias=365, eledeclar='C', tipdeclar='O',
       conyucla='+', declanom='GARCIA LOPEZ JUAN', conyunom='PEREZ RUIZ MARIA',
       declanac=day(1970, 5, 10), conyunac=day(1972, 3, 1))
person(7, 1, comunidad=1, declanom='GARCIA LOPEZ JUAN', declanac=day(1970, 5, 10))
person(7, 2, comunidad=1, declanom='PEREZ RUIZ MARIA', declanac=day(1972, 3, 1))
item(7, 1, 'A ', {4: 30000, 2: 4500, 10: 1905}, 'ACME SA')
item(7, 2, 'A ', {4: 12000, 2: 600, 10: 762}, 'HOSPITAL')
item(7, 0, 'C1', {8: 801, 1: 152.19}, 'DEPOSITO')
person(9, 0, comunidad=1, eledeclar=' ', declanom='SIN ACABAR')
person(9, 1, comunidad=1, declanom='SIN ACABAR')
L.close(); R.close()
EOF
# What the computation gives for the joint return.
slot() {
  "$BIN" --data "$data" calc 7 0 | /usr/bin/python3 -c "
import json, sys
v = json.load(sys.stdin)['A_LIQUI'][int(sys.argv[1]) - 1]
s = '{:,.2f}'.format(v) if v else ''
print(s.rjust(11))" "$1"
}
work_money=$(slot 1)
work_net=$(slot 6)
capital_net=$(slot 11)

start_program "$BIN" "$data"

# The unfinished family is refused.
keys 1
wait_for "FAMILIA" "family prompt"
keys 9 Enter
wait_for "[5] Visualizar Renta" "family menu of 9"
keys 5
wait_for "¡ RENTA INACABADA !" "unfinished return refused"
keys -
wait_for "FAMILIA" "family prompt again"

# The joint return.
keys 7 Enter
wait_for "[5] Visualizar Renta" "family menu of 7"
keys 5
wait_for "¿ PAGINA ?" "page prompt"
expect_at 3 21 " 1.5.- VISUALIZAR RENTA POR PANTALLA "
expect_at 1 4 "Declarante :   7/0.- CONJUNTA : GARCIA LOPEZ JUAN"
expect_at 7 47 "ORDINARIA      PENDIENTE"
expect_at 12 1 "->[3 ]"   # work and capital income
expect_at 13 1 "  [4 ]"   # no real estate
expect_at 20 38 "->[L ]"
keys 4 Enter
wait_for "¡ PAGINA SIN DATOS !. Pulse una tecla ..." "page without data"
keys Space
keys 3 Enter
wait_for "VISUALIZANDO PAGINA 3" "page 3"
expect_at 3 1 " A) RENDIMIENTOS DEL TRABAJO"
expect_at 4 50 "$work_money"
keys Space
wait_for "RENDIMIENTO NETO REDUCIDO DEL TRABAJO" "second screen of page 3"
expect_at 4 66 "$work_net"
row=$(tmux_text v1 | grep -n "RENDIMIENTO NETO REDUCIDO \.\." | head -1 | cut -d: -f1)
[ -n "$row" ] || fail "net capital income line"
expect_at $((row - 1)) 66 "$capital_net"
keys End
wait_for "INDICE DE PAGINAS" "index after End"

# The summary, stopped at its first page break.
keys L Enter
wait_for "VISUALIZANDO LIQUIDACION RESUMIDA" "summary"
keys End
wait_for "¿ PAGINA ?" "prompt after the summary"

# Printed into the text file: the program of the settings does not exist.
keys +
wait_for "POR IMPRESORA" "printer mode"
keys 0 0
tmux_wait v1 "¡ NO SE PUEDE EJECUTAR C:\\WINDOWS\\NOTEPAD !  Queda VISRENTA.TXT" 20 || fail "program not started"
keys Space
wait_for "[00] Todas con" "prompt after printing"
[ -f "$data/VISRENTA.TXT" ] || fail "text file left in the data directory"
/usr/bin/python3 - "$data/VISRENTA.TXT" <<'EOF' || fail "text file contents"
import sys
raw = open(sys.argv[1], 'rb').read()
assert raw.endswith(b'\r\n'), 'lines end with CR LF'
lines = raw.decode('cp1252').split('\r\n')[:-1]
heads = [l for l in lines if l.startswith('RENTA :   7/ 0.- CONJUNTA : ')]
pages = [h.split('PAGINA ')[1] for h in heads]
assert pages == ['1', '3', '12', '13', '14', '15', '16', '18'], pages
seps = [i for i, l in enumerate(lines) if l == '-' * 79]
assert len(seps) == len(heads), (len(seps), len(heads))
for i, l in enumerate(lines):
    if l in heads[1:]:
        assert lines[i - 1] == '-' * 79, i
assert lines[-1] == '-' * 79
assert any('Período impositivo' in l for l in lines)
EOF

keys -
wait_for "[1] Datos de Carátula" "back to the family menu"
keys -
wait_for "FAMILIA" "family released"
keys -
wait_for "MENU DE DECLARIX-18" "main menu at the end"
keys -
wait_for "SEGURO" "exit question"
keys +
wait_for "EXITED 0" "exit status"
echo "1 passed, 0 failed"
