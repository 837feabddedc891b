#!/usr/bin/env bash
# The real program in an 80x25 terminal: first start on a fresh data
# directory, title screen, main menu, office menu, exit; the settings are
# saved and loaded by the next start.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
e2e_workdir
e2e_session s1

install_data "$BIN"

tmux_start s1 "$BIN" --data "$data"
wait_for "MODIFICACION CARATULAS" "residence question"
tmux_keys s1 -
wait_for "Pulse cualquier tecla para continuar" "key prompt"
# Ins edits the distributor line of the title screen.
tmux_keys s1 IC
sleep 0.3
tmux_keys s1 "GESTORIA LOPEZ" Enter
wait_for "MENU DE DECLARIX-18" "main menu"
expect_at 3 29 " MENU DE DECLARIX-18 "
expect_at 8 18 "[1] Preparar Declaraciones"
expect_at 10 18 "[2] Imprimir Rentas"
expect_at 12 18 "[3] Imprimir Patrimonios"
expect_at 14 18 "[4] Listados Informativos"
expect_at 16 18 "[5] Mantenimiento de Ficheros"
expect_at 18 18 "[6] Utilidades Despacho"
tmux_keys s1 6
wait_for "6.- UTILIDADES DESPACHO" "office menu"
expect_at 8 18 "[1] Modificar Cabecera Impresos"
tmux_keys s1 -
wait_for "MENU DE DECLARIX-18" "back to main menu"
tmux_keys s1 -
wait_for "SEGURO" "exit question"
tmux_keys s1 +
wait_for "Salida de DECLARIX-18. Gracias por su utilización" "goodbye"
wait_for "EXITED 0" "exit status"

[ -f "$data/RENMEMOR.MEM" ] || fail "RENMEMOR.MEM not written"
abando=$(perl -e 'local $/; open F, "<", $ARGV[0] or die; $_ = <F>;
  /MMEMABANDO\0.{21}(.)/s and print $1' "$data/RENMEMOR.MEM")
[ "$abando" = "-" ] || fail "MMEMABANDO is '$abando'"

# The next start asks no residence question and shows the saved line.
tmux_start s2 "$BIN" --data "$data"
tmux_wait s2 "Pulse cualquier tecla para continuar" || { tmux_text s2 >&2; fail "second start"; }
tmux_text s2 | grep -q "MODIFICACION CARATULAS" && fail "residence question asked again"
tmux_text s2 | grep -q "Vs. 2.0w64 Datos Preparatorios 2019" || fail "version line"
[ "$(tmux_text s2 | sed -n 8,14p | grep -c "█████")" -ge 3 ] || fail "block letters"
[ "$(text_at s2 21 21 "GESTORIA LOPEZ")" = "GESTORIA LOPEZ" ] || { tmux_text s2 >&2; fail "distributor line not loaded"; }
tmux_keys s2 Enter
tmux_wait s2 "MENU DE DECLARIX-18" || fail "second main menu"
tmux_keys s2 -
tmux_wait s2 "SEGURO" || fail "second exit question"
tmux_keys s2 +
tmux_wait s2 "EXITED 0" || fail "second exit"
echo "1 passed, 0 failed"
