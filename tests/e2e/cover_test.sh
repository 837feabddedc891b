#!/usr/bin/env bash
# The real program in an 80x25 terminal: a family with spouse and one child
# is created through the cover sheet, the family line and both pages show
# what was typed, the register on disk holds it (read by an independent
# DBF reader), and the next start shows the cover again from the disk.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/tmux.sh"
work=$(mktemp -d)
trap 'tmux_stop c1; tmux_stop c2; tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; tmux_text c1 >&2 || true; exit 1; }
expect_at() {  # session row col text
  local got
  got=$(text_at "$@")
  [ "$got" = "$4" ] || fail "row $2 col $3: expected '$4', got '$got'"
}
keys() { tmux_keys c1 "$@"; sleep 0.1; }

data="$work/RENTA18"
"$BIN" install "$data"

tmux_start c1 "$BIN" --data "$data"
tmux_wait c1 "MODIFICACION CARATULAS" || fail "residence question"
keys -
tmux_wait c1 "Pulse cualquier tecla para continuar" || fail "key prompt"
keys Enter
tmux_wait c1 "MENU DE DECLARIX-18" || fail "main menu"
keys 1
tmux_wait c1 "FAMILIA" || fail "family prompt"
keys +
tmux_wait c1 "CARATULA: PERIODO, DECLARANTE, DOMICILIO Y CONYUGE" || fail "cover page 1"
expect_at c1 1 1 "Nueva Alta"
expect_at c1 5 20 "31-12-18"

# Period kept; the first declarant with digits only in the NIF: the letter
# is completed after one refusal.
keys Enter Enter 12345678 Enter
expect_at c1 11 7 " 12345678Z"
keys Enter "garcia lopez juan" Enter Enter Enter
tmux_wait c1 "TABLA DE COMUNIDADES" || fail "region table"
keys 14
expect_at c1 3 4 "TABLA DE COMUNIDADES"  # 14 refused: the table stays
keys 12 G
tmux_wait c1 "DATOS COMPLEMENTARIOS" || fail "complementary data"
keys 1 01011970 Enter Enter Enter
# Address, then the spouse.
keys CALLE "mayor" Enter 12 Enter Enter 3 Enter b Enter 915551234 Enter 28001 madrid Enter madrid Enter Enter 1
keys + 50000000R Enter "perez ruiz maria" Enter Enter Enter Enter
tmux_wait c1 "DATOS COMPLEMENTARIOS" || fail "spouse's complementary data"
keys 2 02021972 Enter Enter Enter
tmux_wait c1 "CORRECTO" || fail "page 1 confirmation"
expect_at c1 20 7 " 50000000R PEREZ RUIZ MARIA"
keys Enter
tmux_wait c1 "Alta Número" || fail "number prompt"
keys +
tmux_wait c1 "CARATULA: HIJOS, OTROS FAMILIARES Y REPRESENTANTE" || fail "cover page 2"
expect_at c1 1 4 "Familia    :   1 GARCIA LOPEZ JUAN"
# One child who files, then "." past the rest of each part.
keys + Enter "garcia perez ana" Enter 0 Enter 0 Enter
tmux_wait c1 "DATOS COMPLEMENTARIOS" || fail "child's complementary data"
keys 2 03032005 Enter Enter Enter Enter Enter
keys . . .
tmux_wait c1 "CORRECTO" || fail "page 2 confirmation"
expect_at c1 7 3 "+            GARCIA PEREZ ANA"
keys Enter
tmux_wait c1 "[1] Datos de Carátula" || fail "family menu"
expect_at c1 1 4 "Familia    :   1 GARCIA LOPEZ JUAN"
keys -
tmux_wait c1 "FAMILIA" || fail "family prompt again"
keys -
tmux_wait c1 "MENU DE DECLARIX-18" || fail "main menu again"
keys -
tmux_wait c1 "SEGURO" || fail "exit question"
keys +
tmux_wait c1 "EXITED 0" || fail "exit status"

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
