#!/usr/bin/env bash
# The program as a new office gets it: `cmake --install` into a temporary
# prefix, then the installed binary, run from another directory with no
# hint of the build tree, installs a data directory that every command can
# use at once; a family entered at the terminal is computed, finished,
# prepared, listed in JSON and written as a PDF by the commands. Started on
# an empty directory, the program offers to install the files there.
# Arguments: the declarix binary and the build directory.
set -euo pipefail
BUILD=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/e2e.sh"
e2e_workdir
e2e_session i1

prefix="$work/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install"; }
DX="$prefix/bin/declarix"
[ -x "$DX" ] || fail "no bin/declarix"
[ -f "$prefix/share/declarix/RENTEXTO.DBF" ] || fail "no share/declarix/RENTEXTO.DBF"
man="$prefix/share/man/man1/declarix.1"
[ -f "$man" ] || fail "no manual page"
for section in ÓRDENES CONFIGURACIÓN ENTORNO FICHEROS "ESTADO DE SALIDA"; do
  grep -q "^\.SH $section" "$man" || fail "manual page lacks $section"
done

unset DECLARIX_DELIVERED DECLARIX_ROOT
mkdir -p "$work/elsewhere" "$work/office"
cd "$work/elsewhere"
"$DX" --version | grep -Eq '^declarix [0-9]+\.[0-9]+' || fail "--version"
data="$work/office/RENTA18"
"$DX" install "$data" || fail "install"
for f in RENTEXTO.DBF RENTABLA.DBF LISTA18.DBF RENTA18.DBF RENMEMOR.MEM \
         RENTEXTO.NDX RENTA18.NDX IMPRE18.NDX PATRI18.NDX LISTA18.NDX; do
  [ -f "$data/$f" ] || fail "install left no $f"
done
[ "$("$DX" --data "$data" families --json)" = '{"families":[]}' ] || fail "families of an empty register"
ls "$work/elsewhere" | grep -q . && fail "files written into the current directory"

# One family with one work-income payer, entered at the terminal.
start_program "$DX" "$data"
new_family
one_payer
leave_program

# The commands on it.
"$DX" --data "$data" calc 1 1 >"$work/calc.json" || fail "calc"
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$work/calc.json" || fail "calc JSON"
"$DX" --data "$data" finish 1 --filing I >"$work/finish.json" || fail "finish"
"$DX" --data "$data" prepare 1 >"$work/prepare.out" || fail "prepare"
[ -s "$work/prepare.out" ] || fail "prepare wrote no file name"
"$DX" --data "$data" families --state pending --json >"$work/families.json" || fail "families"
python3 - "$work/families.json" <<'PY' || fail "families JSON"
import json, sys
f = json.load(open(sys.argv[1]))["families"]
assert [x["number"] for x in f] == [1], f
assert f[0]["name"] == "GARCIA LOPEZ JUAN", f[0]
assert f[0]["income"] == {"state": "finished", "filing": "I", "printed": False,
                          "archived": False, "printed_mark": f[0]["income"]["printed_mark"]}, f[0]
assert [d["number"] for d in f[0]["declarants"]] == [1], f[0]
PY
"$DX" --data "$data" pdf 1 1 -o "$work/renta1.pdf" >"$work/pdf.out" || fail "pdf"
[ "$(cat "$work/pdf.out")" = "$work/renta1.pdf" ] || fail "pdf printed $(cat "$work/pdf.out")"
pdftotext -layout "$work/renta1.pdf" "$work/renta1.txt" || fail "pdftotext"
grep -q "GARCIA LOPEZ JUAN" "$work/renta1.txt" || { head -20 "$work/renta1.txt" >&2; fail "pdf text"; }
ls "$work/elsewhere" | grep -q . && fail "files written into the current directory"

# An empty directory: the program offers the installation on row 23.
mkdir "$work/empty"
tmux_start i2 "$DX" --data "$work/empty"
tmux_wait i2 "¿ INSTALAR AQUI ?" 15 || fail "install offer"
offer="¡ NO EXISTE RENTEXTO.DBF ! ¿ INSTALAR AQUI ?  [ ]  [+] Sí / [-] No"
[ "$(text_at i2 23 4 "$offer")" = "$offer" ] || fail "offer row: $(tmux_row i2 23)"
tmux_keys i2 +
tmux_wait i2 "MODIFICACION CARATULAS" 15 || fail "first start after installing"
[ -f "$work/empty/LISTA18.DBF" ] || fail "offer installed no tables"
tmux_keys i2 -
tmux_wait i2 "Pulse cualquier tecla para continuar" || fail "key prompt after installing"
tmux_keys i2 Enter
tmux_wait i2 "MENU DE DECLARIX-18" || fail "main menu after installing"
tmux_keys i2 -
tmux_wait i2 "SEGURO" || fail "exit question after installing"
tmux_keys i2 +
tmux_wait i2 "EXITED 0" || fail "exit after installing"
echo "1 passed, 0 failed"
