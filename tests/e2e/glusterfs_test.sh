#!/usr/bin/env bash
# The data directory on a GlusterFS volume served on the loopback address
# and mounted twice (two clients, as two machines would), both mounts set
# up as the README says (client caching off, direct I/O, no attribute or
# entry caching). One workstation per mount:
#   - a family created on A is found on B at once;
#   - B is refused the family A holds, and gets it when A leaves;
#   - `finish` from both sides;
#   - start-up, a finish and a batch over the volume are timed.
# Skipped (exit 0, "skipped" on standard output) where FUSE, glusterd or
# root are not available. Arguments: the declarix binary and the build
# directory.
set -uo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "glusterfs test skipped: $*"; exit 0; }

[ "$(id -u)" = 0 ] || skip "not root"
[ -c /dev/fuse ] || skip "no /dev/fuse"
command -v glusterd >/dev/null || skip "glusterd not installed (Debian glusterfs-server)"
command -v gluster >/dev/null || skip "gluster not installed"
command -v glusterfs >/dev/null || skip "glusterfs client not installed (Debian glusterfs-client)"

set -e
source "$here/../support/e2e.sh"
work=$(mktemp -d /tmp/dx-gluster-XXXXXX)
vol="dxvol$$"
# The brick host must be a name resolving to 127.0.0.1, not "localhost".
host="dxbrick$$"
started_glusterd=0
cleanup() {
  set +e
  tmux_stop ga; tmux_stop gb
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null
  umount -l "$work/a" 2>/dev/null; umount -l "$work/b" 2>/dev/null
  gluster --mode=script volume stop "$vol" force >/dev/null 2>&1
  gluster --mode=script volume delete "$vol" >/dev/null 2>&1
  sed -i "/ $host\$/d" /etc/hosts
  [ $started_glusterd = 1 ] && pkill -F "$work/glusterd.pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tmux_text ga >&2 2>/dev/null; tmux_text gb >&2 2>/dev/null; exit 1; }

echo "127.0.0.1 $host" >> /etc/hosts
if ! gluster --mode=script pool list >/dev/null 2>&1; then
  glusterd -p "$work/glusterd.pid" || skip "glusterd does not start here"
  started_glusterd=1
  for i in $(seq 50); do gluster --mode=script pool list >/dev/null 2>&1 && break; sleep 0.2; done
  gluster --mode=script pool list >/dev/null 2>&1 || skip "glusterd does not answer"
fi
mkdir -p "$work/brick" "$work/a" "$work/b"
gluster --mode=script volume create "$vol" "$host:$work/brick" force >/dev/null \
  || skip "cannot create a volume here"
for opt in performance.write-behind performance.quick-read performance.open-behind \
           performance.stat-prefetch performance.io-cache performance.read-ahead; do
  gluster --mode=script volume set "$vol" "$opt" off >/dev/null
done
gluster --mode=script volume start "$vol" >/dev/null || skip "cannot start the volume"
mount_opts=(--direct-io-mode=enable --attribute-timeout=0 --entry-timeout=0
            --negative-timeout=0 --volfile-server="$host" --volfile-id="$vol")
glusterfs "${mount_opts[@]}" "$work/a" || skip "FUSE mount refused"
glusterfs "${mount_opts[@]}" "$work/b" || skip "FUSE mount refused"
for i in $(seq 50); do mountpoint -q "$work/b" && break; sleep 0.2; done
mountpoint -q "$work/a" && mountpoint -q "$work/b" || skip "mounts did not come up"

# The data directory, installed through mount A; finished families 1 and 2.
"$BIN" install "$work/a/RENTA18" >/dev/null
# The tables are written below without their indexes: the first start builds them.
rm -f "$work/a/RENTA18"/*.NDX
touch "$work/a/RENTA18/RENRESID.POS"
/usr/bin/python3 - "$work/a/RENTA18" <<'EOF'
import sys, dbf
d = sys.argv[1]
L = dbf.Table(d + '/LISTA18.DBF', codepage='cp850'); L.open(mode=dbf.READ_WRITE)
R = dbf.Table(d + '/RENTA18.DBF', codepage='cp850'); R.open(mode=dbf.READ_WRITE)
for fam in (1, 2):
    for decl in (0, 1):
        L.append(dict(rentanum=fam, declanum=decl, declanom='FAMILIA %d' % fam, comunidad=7,
                      dias=365, periodo=dbf.Date(2018, 12, 31), caracter='  ', eledeclar='I',
                      patimpres='0 ', tipdeclar='O', renimpres='- ', declacla='+'))
    R.append(dict(rentanum=fam, declanum=1, apartado='A ', elemento=1, clave='  ',
                  texto='EMPRESA', valor4=20000, valor2=2000))
L.close(); R.close()
EOF
export DECLARIX_ROOT="$work/a"
keys() { local s=$1; shift; tmux_keys "$s" "$@"; sleep 0.2; }
wait_on() { tmux_wait "$1" "$2" 30 || fail "$1: $3"; }
now() { date +%s.%N; }

t0=$(now)
tmux_start ga "$BIN" --data "$work/a/RENTA18"
wait_on ga "Pulse cualquier tecla para continuar" "start-up on A"
t1=$(now)
tmux_text ga | grep -qF "RED INCOHERENTE" && fail "A reports an incoherent volume"
keys ga Enter
tmux_start gb "$BIN" --data "$work/b/RENTA18"
wait_on gb "Pulse cualquier tecla para continuar" "start-up on B"
tmux_text gb | grep -qF "RED INCOHERENTE" && fail "B reports an incoherent volume"
keys gb Enter
wait_on ga "MENU DE DECLARIX-18" "A main menu"
wait_on gb "MENU DE DECLARIX-18" "B main menu"

# A creates a new family through the cover sheet (number 3: the highest in
# use plus one). B finds it at once: refused while A holds it, not unknown.
E2E_S=ga E2E_PAUSE=0.2 E2E_WAIT=30 new_family
tmux_row ga 1 | grep -qF "Familia    :   3" || fail "the new family is not number 3: $(tmux_row ga 1)"
keys gb 1
wait_on gb "FAMILIA" "B family prompt"
keys gb 3 Enter
wait_on gb "¡ RESERVADA !" "B refused the family A created and holds"
tmux_text gb | grep -qF "NO EXISTE" && fail "B does not see the family created on A"
keys ga -
wait_on ga "FAMILIA" "A left family 3"
keys gb 3 Enter
wait_on gb "[4] Acabar Declaraciones" "B gets family 3 once A left"
tmux_row gb 1 | grep -qF "GARCIA LOPEZ JUAN" || fail "B reads the name written on A: $(tmux_row gb 1)"
keys gb -
wait_on gb "FAMILIA" "B left family 3"
# finish over B of a family A holds: refused across the mounts.
keys ga 1 Enter
wait_on ga "[4] Acabar Declaraciones" "A inside family 1"
set +e
DECLARIX_ROOT="$work/b" "$BIN" --data "$work/b/RENTA18" finish 1 --filing I >/dev/null 2>&1
rc_b=$?
set -e
[ $rc_b = 3 ] || fail "finish of family 1 over mount B while A holds it: exit $rc_b"
keys ga -
wait_on ga "FAMILIA" "A left family 1"
t2=$(now)
DECLARIX_ROOT="$work/b" "$BIN" --data "$work/b/RENTA18" finish 1 --filing I >/dev/null \
  || fail "finish 1 over B"
t3=$(now)
"$BIN" --data "$work/a/RENTA18" finish 2 --filing I >/dev/null || fail "finish 2 over A"
# A change written through A is seen through B at once.
/usr/bin/python3 - "$work/b/RENTA18/LISTA18.DBF" <<'EOF' || fail "finish results not seen through B"
import sys
from dbfread import DBF
states = {(r['RENTANUM'], r['DECLANUM']): r['ELEDECLAR'] for r in DBF(sys.argv[1], encoding='cp850')}
assert states[(1, 0)] == 'I' and states[(2, 0)] == 'I', states
EOF
t4=$(now)
out=$("$BIN" --data "$work/b/RENTA18" prepare-batch --from 1 --to 2) || fail "batch over B"
t5=$(now)
[ "$(echo "$out" | wc -l)" = 2 ] || fail "batch wrote: $out"
keys ga -
keys gb -
python3 -c "
s,f,b=($t1-$t0)*1000,($t3-$t2)*1000,($t5-$t4)*1000
print(f'glusterfs: start-up {s:.0f} ms, finish {f:.0f} ms, batch of 2 {b:.0f} ms')"
echo "glusterfs: ok"
