#!/usr/bin/env bash
# The real program in an 80x25 terminal: a family with spouse and one child
# is created through the cover sheet, the family line and both pages show
# what was typed, the register on disk holds it (read by an independent
# DBF reader), and the next start shows the cover again from the disk.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
e2e_workdir
e2e_session c1 0.1

install_data "$BIN"

start_program "$BIN" "$data"
keys 1
wait_for "FAMILIA" "family prompt"
keys +
wait_for "CARATULA: PERIODO, DECLARANTE, DOMICILIO Y CONYUGE" "cover page 1"
expect_at 1 1 "Nueva Alta"
expect_at 5 20 "31-12-18"

# Period kept; the first declarant with digits only in the NIF: the letter
# is completed after one refusal.
keys Enter Enter 12345678 Enter
expect_at 11 7 " 12345678Z"
keys Enter "garcia lopez juan" Enter Enter Enter
wait_for "TABLA DE COMUNIDADES" "region table"
keys 14
expect_at 3 4 "TABLA DE COMUNIDADES"  # 14 refused: the table stays
keys 12 G
wait_for "DATOS COMPLEMENTARIOS" "complementary data"
keys 1 01011970 Enter Enter Enter
# Address, then the spouse.
keys CALLE "mayor" Enter 12 Enter Enter 3 Enter b Enter 915551234 Enter 28001 madrid Enter madrid Enter Enter 1
keys + 50000000R Enter "perez ruiz maria" Enter Enter Enter Enter
wait_for "DATOS COMPLEMENTARIOS" "spouse's complementary data"
keys 2 02021972 Enter Enter Enter
wait_for "CORRECTO" "page 1 confirmation"
expect_at 20 7 " 50000000R PEREZ RUIZ MARIA"
keys Enter
wait_for "Alta Número" "number prompt"
keys +
wait_for "CARATULA: HIJOS, OTROS FAMILIARES Y REPRESENTANTE" "cover page 2"
expect_at 1 4 "Familia    :   1 GARCIA LOPEZ JUAN"
# One child who files, then "." past the rest of each part.
keys + Enter "garcia perez ana" Enter 0 Enter 0 Enter
wait_for "DATOS COMPLEMENTARIOS" "child's complementary data"
keys 2 03032005 Enter Enter Enter Enter Enter
keys . . .
wait_for "CORRECTO" "page 2 confirmation"
expect_at 7 3 "+            GARCIA PEREZ ANA"
keys Enter
wait_for "[1] Datos de Carátula" "family menu"
expect_at 1 4 "Familia    :   1 GARCIA LOPEZ JUAN"
leave_program

# The register as another program reads it.
got=$(/usr/bin/python3 - "$data/LISTA18.DBF" <<'EOF'
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='cp850'):
    print(r['RENTANUM'], r['DECLANUM'], r['CARACTER'], r['DECLADNI'], r['DECLANOM'],
          r['COMUNIDAD'], r['CONYUCLA'], r['HIJO1CLA'], r['DECLANAC'], sep='|')
EOF
)
expected="1|0|| 12345678Z|GARCIA LOPEZ JUAN|12|+|+|1970-01-01
1|1|| 12345678Z|GARCIA LOPEZ JUAN|12|+||1970-01-01
1|2|| 50000000R|PEREZ RUIZ MARIA|12|+||1972-02-02
1|3|||GARCIA PEREZ ANA|None|||2005-03-03"
[ "$got" = "$expected" ] || fail "register on disk:
$got
expected:
$expected"
counter=$(/usr/bin/python3 -c "
from dbfread import DBF
import sys
print(next(iter(DBF(sys.argv[1], encoding='cp850')))['TEXTO'][60:63])" "$data/RENTEXTO.DBF")
[ "$counter" = "  1" ] || fail "family counter '$counter'"

# Next start: the family is free again and its cover comes from the disk.
tmux_start c2 "$BIN" --data "$data"
tmux_wait c2 "Pulse cualquier tecla para continuar" || fail "second start"
tmux_keys c2 Enter
tmux_wait c2 "MENU DE DECLARIX-18" || fail "second main menu"
tmux_keys c2 1
tmux_wait c2 "FAMILIA" || fail "second family prompt"
tmux_keys c2 1 Enter
tmux_wait c2 "[1] Datos de Carátula" || fail "family 1 not free"
tmux_keys c2 1
tmux_wait c2 "CORRECTO" || fail "cover shown"
[ "$(text_at c2 11 7 " 12345678Z GARCIA LOPEZ JUAN")" = " 12345678Z GARCIA LOPEZ JUAN" ] || fail "page 1 from disk"
[ "$(text_at c2 14 2 "CALLE  MAYOR")" = "CALLE  MAYOR" ] || fail "address from disk"
tmux_keys c2 Enter
tmux_wait c2 "CARATULA: HIJOS" || fail "page 2 shown"
[ "$(text_at c2 7 3 "+            GARCIA PEREZ ANA")" = "+            GARCIA PEREZ ANA" ] || fail "page 2 from disk"
tmux_keys c2 -
tmux_wait c2 "[1] Datos de Carátula" || fail "back to the family menu"
tmux_keys c2 -
tmux_wait c2 "FAMILIA" || fail "family released"
tmux_keys c2 -
tmux_wait c2 "MENU DE DECLARIX-18" || fail "main menu at the end"
tmux_keys c2 -
tmux_wait c2 "SEGURO" || fail "second exit question"
tmux_keys c2 +
tmux_wait c2 "EXITED 0" || fail "second exit"
echo "1 passed, 0 failed"
