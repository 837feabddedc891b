# The steps every end-to-end script takes with the real program, on top of
# tmux.sh (sourced here). Source this file, then name the session:
#   e2e_workdir                 make $work (removed, with every session, at exit)
#   e2e_session NAME [PAUSE]    the session the helpers drive; PAUSE after keys (0.15 s)
#   fail MSG...                 print MSG and the screen, exit 1
#   keys KEY...                 send keys to the session, then pause
#   wait_for TEXT WHAT          wait until TEXT is on the screen, else fail "WHAT"
#   expect_at ROW COL TEXT      the screen holds TEXT at ROW, COL
#   row_has ROW TEXT            screen row ROW contains TEXT
#   enters N                    N times Enter
#   install_data BIN            $data: a new data directory in $work installed by
#                               BIN; the drive root is the folder holding it
#   start_program BIN DATA      start BIN on DATA, answer the first start's
#                               questions, stop at the main menu
#   new_family                  main menu -> a family created through the cover
#                               sheet (one declarant of Madrid, no spouse, no
#                               children) -> its family menu
#   one_payer                   family menu -> work income of one payer
#                               (25,000.00, 3,000.00 withheld, 1,500.00 of social
#                               security: net 23,500.00) -> family menu
#   leave_program               family menu -> family prompt -> main menu -> exit 0
# E2E_WAIT is how long a wait lasts (15 s). The steps keep to the session and
# pause named by e2e_session even where a script defines its own keys().
source "$(dirname "${BASH_SOURCE[0]}")/tmux.sh"

E2E_S=
E2E_PAUSE=0.15
E2E_WAIT=15

e2e_workdir() {
  work=$(mktemp -d)
  trap 'tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
}

e2e_session() { E2E_S=$1; E2E_PAUSE=${2:-0.15}; }

e2e_keys() { tmux_keys "$E2E_S" "$@"; sleep "$E2E_PAUSE"; }
e2e_wait() { tmux_wait "$E2E_S" "$1" "$E2E_WAIT" || fail "$2"; }

fail() { echo "FAIL: $*" >&2; tmux_text "$E2E_S" >&2 2>/dev/null || true; exit 1; }
keys() { e2e_keys "$@"; }
wait_for() { e2e_wait "$@"; }
expect_at() {
  local got
  got=$(text_at "$E2E_S" "$1" "$2" "$3")
  [ "$got" = "$3" ] || fail "row $1 col $2: expected '$3', got '$got'"
}
row_has() { tmux_row "$E2E_S" "$1" | grep -qF -- "$2" || fail "row $1 lacks '$2'"; }
enters() { local i; for ((i = 0; i < $1; i++)); do e2e_keys Enter; done; }

install_data() {
  data="$work/RENTA18"
  "$1" install "$data" >/dev/null
  unset DECLARIX_ROOT
}

start_program() {
  tmux_start "$E2E_S" "$1" --data "$2"
  e2e_wait "MODIFICACION CARATULAS" "residence question"
  e2e_keys -
  e2e_wait "Pulse cualquier tecla para continuar" "key prompt"
  e2e_keys Enter
  e2e_wait "MENU DE DECLARIX-18" "main menu"
}

# A fresh office with one new family (one declarant, no spouse, no
# children) open at the main menu, in session $1 with the program $2: the
# opening of the scripts that start from an empty data directory.
office_with_new_family() {
  e2e_workdir
  e2e_session "$1"
  install_data "$2"
  start_program "$2" "$data"
  new_family
}

new_family() {
  e2e_keys 1
  e2e_wait "FAMILIA" "family prompt"
  e2e_keys +
  e2e_wait "CARATULA: PERIODO, DECLARANTE, DOMICILIO Y CONYUGE" "cover page 1"
  e2e_keys Enter Enter 12345678 Enter
  e2e_keys Enter "garcia lopez juan" Enter Enter Enter
  e2e_wait "TABLA DE COMUNIDADES" "region table"
  e2e_keys 12
  e2e_wait "[ ]Soltero" "marital regime"
  e2e_keys Enter
  e2e_wait "DATOS COMPLEMENTARIOS" "complementary data"
  e2e_keys 1 01011970 Enter Enter Enter
  e2e_keys CALLE "mayor" Enter 12 Enter Enter 3 Enter b Enter 915551234 Enter 28001 madrid Enter madrid Enter Enter 1
  e2e_wait "[+] Cónyuge" "spouse prompt"
  e2e_keys Enter
  e2e_wait "CORRECTO" "page 1 confirmation"
  e2e_keys Enter
  e2e_wait "Alta Número" "number prompt"
  e2e_keys +
  e2e_wait "CARATULA: HIJOS, OTROS FAMILIARES Y REPRESENTANTE" "cover page 2"
  e2e_keys . . .
  e2e_wait "CORRECTO" "page 2 confirmation"
  e2e_keys Enter
  e2e_wait "[1] Datos de Carátula" "family menu"
}

one_payer() {
  e2e_keys 2
  e2e_wait "DATOS DE RENTA 2018 - APARTADOS" "income menu"
  e2e_keys A Space
  e2e_wait "¿DECLARANTE?" "declarant prompt"
  e2e_keys 1
  e2e_wait "¿ ELEMENTO ?" "element prompt"
  e2e_keys +
  e2e_keys "EMPRESA SA" Enter Enter Enter Enter 3000 Enter 25000 Enter
  e2e_keys Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter 1500 Enter Enter Enter Enter
  e2e_wait "23,500.00" "net work income"
  e2e_wait "CORRECTO" "element confirmation"
  e2e_keys Enter
  e2e_wait "¿ ELEMENTO ?   1" "element saved"
  e2e_keys -
  e2e_wait "¿DECLARANTE?" "declarant prompt again"
  e2e_keys -
  e2e_wait "Marcar Datos" "income menu again"
  e2e_keys -
  e2e_wait "[1] Datos de Carátula" "family menu again"
}

# The end of finishing: no comparative report, back at the family menu.
skip_comparative_report() {
  e2e_wait "¡ PREPARE LA IMPRESORA !" "comparative report"
  e2e_keys -
  e2e_wait "[1] Datos de Carátula" "family menu after finishing"
}

# From the family menu, the income viewer on the screen, at its page index.
open_income_viewer() {
  e2e_keys 5
  e2e_wait "VISUALIZAR RENTA POR PANTALLA" "viewer"
  e2e_keys 1
  e2e_wait "INDICE DE PAGINAS" "page index"
}

leave_program() {
  e2e_keys -
  e2e_wait "FAMILIA" "family prompt at the end"
  e2e_keys -
  e2e_wait "MENU DE DECLARIX-18" "main menu at the end"
  e2e_keys -
  e2e_wait "SEGURO" "exit question"
  e2e_keys +
  e2e_wait "EXITED 0" "exit status"
}
