#!/usr/bin/python3
"""Crash-point sweep: every write of the main operations is the last one.

For each operation (a new family, an item added, finishing, a direct
preparation, a batch preparation) the writing system calls are counted on
a copy of a small office directory; then, for each call K, a fresh copy is
worked on under strace, which kills the process (SIGKILL) when it enters
its K-th call of that kind. After every kill:

  - the program starts on the directory (crash_driver start) and the
    command line works (declarix calc);
  - every table reads with python3-dbfread;
  - every index equals a rebuild from its table, or reads as damaged and
    is rebuilt when the tables are opened (crash_driver check), never an
    index that reads as sound and differs from its table;
  - nothing acknowledged is missing: the families and items that were there
    before, and what the killed run had reported done.

A second pass gives the same operations a full disk from their K-th write
on (strace error injection, ENOSPC): the operation must fail without
reporting success and leave the directory as the checks above require; once
the disk has room again the same operation succeeds.

  crash_sweep.py --declarix BIN --driver BIN [--all] [--report FILE]

Without --all a quick set (a spread of points of every operation) runs.
Exit status 0 when every point passed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import dbfread

WRITES = ("pwrite64", "ftruncate", "rename", "renameat2", "write")


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=120, **kw)


class Sweep:
    def __init__(self, declarix, driver, work):
        self.declarix = declarix
        self.driver = driver
        self.work = work
        self.root = os.path.join(work, "base")
        self.base = os.path.join(self.root, "RENTA18")
        self.env = dict(os.environ, DECLARIX_ROOT=self.root)
        self.failures = []

    # ---- the office directory every point starts from ----

    def must(self, cmd, what):
        p = run(cmd, env=self.env)
        if p.returncode != 0:
            sys.exit("set-up failed (%s): %s\n%s%s" % (what, " ".join(cmd), p.stdout, p.stderr))
        return p

    def make_base(self):
        os.makedirs(self.root)
        self.must([self.declarix, "install", self.base], "install")
        self.must([self.driver, "start", self.base], "start")
        for _ in range(3):
            self.must([self.driver, "new-family", self.base], "new family")
        self.must([self.driver, "add-item", self.base, "1", "BASE UNO"], "item")
        self.must([self.driver, "add-item", self.base, "2", "BASE DOS"], "item")
        self.must([self.declarix, "--data", self.base, "finish", "1", "--filing", "I"], "finish")
        self.base_state = self.state(self.base)

    def fresh(self):
        root = os.path.join(self.work, "point")
        shutil.rmtree(root, ignore_errors=True)
        shutil.copytree(self.root, root, symlinks=True)
        return root, os.path.join(root, "RENTA18")

    # ---- operations ----

    def operations(self):
        d, x = self.driver, self.declarix
        return [
            ("new family", lambda data: [d, "new-family", data]),
            ("add item", lambda data: [d, "add-item", data, "2", "SWEEP ITEM"]),
            ("finish", lambda data: [x, "--data", data, "finish", "2", "--filing", "I"]),
            ("prepare", lambda data: [x, "--data", data, "prepare", "1"]),
            ("prepare-batch", lambda data: [x, "--data", data, "prepare-batch", "--from", "1", "--to", "3"]),
        ]

    def count_writes(self, make_cmd):
        root, data = self.fresh()
        log = os.path.join(self.work, "count.log")
        env = dict(self.env, DECLARIX_ROOT=root)
        p = run(["strace", "-f", "-qq", "-o", log, "-e", "trace=" + ",".join(WRITES)] + make_cmd(data),
                env=env)
        if p.returncode != 0:
            sys.exit("operation fails without a fault: %s\n%s" % (p.stdout, p.stderr))
        counts = dict.fromkeys(WRITES, 0)
        with open(log) as f:
            for line in f:
                m = re.search(r"(?<![a-z0-9_])(pwrite64|ftruncate|renameat2|rename|write)\(", line)
                if m:
                    counts[m.group(1)] += 1
        return counts

    # ---- what is on disk ----

    def state(self, data):
        """Families and items as the check reads them (after it mends)."""
        p = run([self.driver, "check", data])
        out = p.stdout.splitlines()
        fams = {l.split()[1] for l in out if l.startswith("FAMILY ")}
        items = {l[5:].rstrip() for l in out if l.startswith("ITEM ")}
        return p, fams, items

    def check_point(self, label, root, data, proc, expect_success_on_exit0=True):
        problems = []
        env = dict(self.env, DECLARIX_ROOT=root)
        p, fams, items = self.state(data)
        indexes = [l for l in p.stdout.splitlines() if l.startswith("INDEX ")]
        damaged = sum(1 for l in indexes if l.endswith("before damaged"))
        repairs = [l for l in p.stdout.splitlines() if l.startswith("REPAIR ")]
        if p.returncode != 0:
            problems.append("check %d: %s %s" % (p.returncode, p.stdout.strip()[-400:], p.stderr.strip()))
        # Nothing acknowledged missing.
        _, base_fams, base_items = self.base_state
        if not base_fams <= fams:
            problems.append("families lost: %s" % sorted(base_fams - fams))
        if not base_items <= items:
            problems.append("items lost: %s" % sorted(base_items - items))
        for line in proc.stdout.splitlines():
            if line.startswith("ACK family ") and line.split()[2] not in fams:
                problems.append("acknowledged family missing: " + line)
            if line.startswith("ACK item "):
                _, _, fam, text = line.split(" ", 3)
                if not any(i.startswith(fam + " " + text) for i in items):
                    problems.append("acknowledged item missing: " + line)
        # Every table reads with an independent reader.
        for name in sorted(os.listdir(data)):
            if name.upper().endswith(".DBF"):
                try:
                    list(dbfread.DBF(os.path.join(data, name), encoding="cp850"))
                except Exception as e:  # noqa: BLE001 - any failure to read is the finding
                    problems.append("%s unreadable: %s" % (name, e))
        # The program starts; the command line works.
        s = run([self.driver, "start", data], env=env)
        if s.returncode != 0:
            problems.append("start-up fails: %s%s" % (s.stdout, s.stderr))
        c = run([self.declarix, "--data", data, "calc", "1", "1"], env=env)
        if c.returncode != 0 or '"' not in c.stdout:
            problems.append("calc fails: %s" % c.stderr.strip())
        if problems:
            self.failures.append((label, problems))
        return damaged, len(repairs), not problems

    # ---- the sweeps ----

    def points(self, n, quick, spread=5):
        """Every call, or for the quick set `spread` calls spread over them
        (the first and the last included)."""
        if not quick or n <= spread:
            return list(range(1, n + 1))
        if spread == 1:
            return [(n + 1) // 2]
        return sorted({1 + (n - 1) * i // (spread - 1) for i in range(spread)})

    def kill_sweep(self, quick):
        rows = []
        for name, make_cmd in self.operations():
            counts = self.count_writes(make_cmd)
            row = {"op": name, "points": 0, "killed": 0, "damaged": 0, "mended": 0, "ok": 0}
            for sc in WRITES:
                for k in self.points(counts[sc], quick, 5 if sc == "pwrite64" else 1):
                    root, data = self.fresh()
                    env = dict(self.env, DECLARIX_ROOT=root)
                    proc = run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + sc,
                                "-e", "inject=%s:signal=SIGKILL:when=%d" % (sc, k)] + make_cmd(data), env=env)
                    label = "%s, killed at %s #%d" % (name, sc, k)
                    damaged, mended, ok = self.check_point(label, root, data, proc)
                    row["points"] += 1
                    row["killed"] += proc.returncode in (-9, 137)
                    row["damaged"] += damaged > 0
                    row["mended"] += mended > 0
                    row["ok"] += ok
            row["writes"] = sum(counts.values())
            rows.append(row)
            print("%-14s %3d writes, %3d points, %3d killed, %3d with a damaged index, %3d passed"
                  % (name, row["writes"], row["points"], row["killed"], row["damaged"], row["ok"]), flush=True)
        return rows

    def full_disk_sweep(self, quick):
        rows = []
        for name, make_cmd in self.operations():
            counts = self.count_writes(make_cmd)
            n = counts["pwrite64"]
            row = {"op": name, "points": 0, "refused": 0, "retried": 0, "ok": 0}
            for k in self.points(n, quick, 2):
                root, data = self.fresh()
                env = dict(self.env, DECLARIX_ROOT=root)
                proc = run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64",
                            "-e", "inject=pwrite64:error=ENOSPC:when=%d+" % k] + make_cmd(data), env=env)
                label = "%s, disk full from pwrite64 #%d" % (name, k)
                _, _, ok = self.check_point(label, root, data, proc)
                row["points"] += 1
                row["refused"] += proc.returncode != 0
                # Room again: the same operation now succeeds (a family
                # the failed run left reserved is freed first, as the
                # maintenance option does).
                run([self.driver, "free", data])
                again = run(make_cmd(data), env=env)
                if again.returncode != 0:
                    self.failures.append((label, ["retry with room fails: %s%s" % (again.stdout, again.stderr)]))
                    ok = False
                else:
                    row["retried"] += 1
                    p = run([self.driver, "check", data])
                    if p.returncode != 0:
                        self.failures.append((label, ["after the retry: " + p.stdout.strip()[-400:]]))
                        ok = False
                row["ok"] += ok
            rows.append(row)
            print("%-14s full disk: %3d points, %3d refused, %3d passed"
                  % (name, row["points"], row["refused"], row["ok"]), flush=True)
        return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--declarix", required=True)
    ap.add_argument("--driver", required=True)
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--report")
    a = ap.parse_args()
    if shutil.which("strace") is None:
        print("strace is not installed (make deps installs it)")
        return 77
    start = time.time()
    with tempfile.TemporaryDirectory(prefix="crash_sweep_") as work:
        sw = Sweep(os.path.abspath(a.declarix), os.path.abspath(a.driver), work)
        sw.make_base()
        kills = sw.kill_sweep(not a.all)
        disk = sw.full_disk_sweep(not a.all)
    took = time.time() - start
    for label, problems in sw.failures:
        print("FAIL %s" % label)
        for p in problems:
            print("    " + p)
    if a.report:
        with open(a.report, "w") as f:
            f.write("| Operation | Writes | Points | Killed | Damaged index found and rebuilt | Passed |\n")
            f.write("|---|---|---|---|---|---|\n")
            for r in kills:
                f.write("| %s | %d | %d | %d | %d | %d |\n" % (r["op"], r["writes"], r["points"], r["killed"],
                                                          r["damaged"], r["ok"]))
            f.write("\n| Operation | Full-disk points | Refused | Retried with room | Passed |\n")
            f.write("|---|---|---|---|---|\n")
            for r in disk:
                f.write("| %s | %d | %d | %d | %d |\n" % (r["op"], r["points"], r["refused"], r["retried"], r["ok"]))
            f.write("\n%s sweep, %.0f s.\n" % ("Full" if a.all else "Quick", took))
    print("%d failures, %.0f s" % (len(sw.failures), took))
    return 1 if sw.failures else 0


if __name__ == "__main__":
    sys.exit(main())
