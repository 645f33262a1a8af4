#!/usr/bin/env python3
"""Plants the faults of mutants.txt one at a time in a scratch copy of the tree, builds it and
runs the suite, and reports every fault the suite did not catch.

usage: run.py [--list] [id ...]     (no id: every mutant)

The scratch copy lives in build/mutants/ (or $MUTANTS_DIR) and is kept between runs, so a run rebuilds only what
changed since the last one. Each mutant is undone before the next is planted. A mutant that no
longer applies (its line moved away or became ambiguous) or no longer builds is reported as
such, never counted as caught.
"""
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LIST = os.path.join(ROOT, "tests", "mutants", "mutants.txt")
# MUTANTS_DIR puts the scratch copy elsewhere, e.g. to run two trees' mutants side by side.
WORK = os.path.abspath(os.environ.get("MUTANTS_DIR", os.path.join(ROOT, "build", "mutants")))
SRC = os.path.join(WORK, "src")
BUILD = os.path.join(WORK, "build")
JOBS = os.environ.get("JOBS", "2")
SUITE_TIMEOUT = 900  # seconds for one run of the suite; a hang counts as caught


class Mutant:
    def __init__(self, number, fields):
        self.number = number
        self.id, self.file, self.find, self.replace, self.why = fields


def read_list():
    mutants = []
    with open(LIST, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [x.strip() for x in line.split("@@")]
            if len(fields) != 5 or not all(fields):
                sys.exit(f"mutants.txt:{n}: want 5 fields split by @@")
            mutants.append(Mutant(len(mutants) + 1, fields))
    return mutants


def tree_files():
    out = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=ROOT,
                         check=True, capture_output=True, text=True).stdout
    return [p for p in out.splitlines() if os.path.isfile(os.path.join(ROOT, p))]


def sync_scratch(files):
    """Copies the tree into the scratch copy, touching only files whose bytes differ."""
    keep = set(files)
    for path in files:
        src, dst = os.path.join(ROOT, path), os.path.join(SRC, path)
        with open(src, "rb") as f:
            data = f.read()
        if os.path.exists(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        # A fresh time stamp: a copy that kept the tree's older one could look older than the
        # scratch build's object and never be compiled.
        shutil.copyfile(src, dst)
    for dirpath, _, names in os.walk(SRC):
        for name in names:
            rel = os.path.relpath(os.path.join(dirpath, name), SRC)
            if rel not in keep:
                os.remove(os.path.join(dirpath, name))


def locate(m, files):
    """The one (path, line number) where the mutant's code stands, or an explanation."""
    hits = []
    for path in files:
        if m.file != "*" and os.path.basename(path) != m.file:
            continue
        if not path.endswith((".cc", ".h")) or path.startswith("tests/"):
            continue
        with open(os.path.join(SRC, path), encoding="utf-8", errors="replace") as f:
            for n, line in enumerate(f):
                if m.find in line:
                    hits.append((path, n))
    if len(hits) == 1:
        return hits[0], None
    if not hits:
        return None, f"code not found in {m.file}"
    where = ", ".join(f"{p}:{n + 1}" for p, n in hits)
    return None, f"code stands on {len(hits)} lines ({where})"


def run(cmd, timeout=None):
    try:
        p = subprocess.run(cmd, cwd=BUILD, capture_output=True, text=True, timeout=timeout)
        return p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired as e:
        out = (e.stdout or b"").decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
        return None, out


def configure():
    os.makedirs(BUILD, exist_ok=True)
    cmd = ["cmake", "-S", SRC, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=",
           "-DTOV_WERROR=OFF"]
    if shutil.which("ccache"):
        cmd.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    rc, out = run(cmd)
    if rc != 0:
        sys.exit("configuring the scratch copy failed:\n" + out)


def build():
    return run(["cmake", "--build", BUILD, "-j" + JOBS])


def failed_names(out):
    return [l.split(" - ")[-1].split(" (")[0].strip()
            for l in out.splitlines() if " - " in l and "(" in l and l.strip()[0].isdigit()]


def suite():
    """(passed, names of failed tests); a suite that hangs counts as failed. Failed tests run
    once more: a test that then passes failed by chance (a loaded machine), not by the fault,
    and does not count."""
    rc, out = run(["ctest", "-j" + JOBS, "--timeout", "60"], timeout=SUITE_TIMEOUT)
    if rc is None:
        return False, ["(the suite hung)"]
    if rc == 0:
        return True, []
    first = failed_names(out)
    rc, out = run(["ctest", "--rerun-failed", "--timeout", "60"], timeout=SUITE_TIMEOUT)
    if rc is None:
        return False, ["(the suite hung)"]
    again = failed_names(out)
    if rc == 0:
        print("  (failed only once, by chance: " + ", ".join(first) + ")", flush=True)
    return rc == 0, again


def plant(m, files):
    where, why = locate(m, files)
    if why:
        return None, why
    path, n = where
    full = os.path.join(SRC, path)
    with open(full, encoding="utf-8") as f:
        lines = f.readlines()
    original = "".join(lines)
    lines[n] = lines[n].replace(m.find, m.replace, 1)
    with open(full, "w", encoding="utf-8") as f:
        f.write("".join(lines))
    return (full, original), f"{path}:{n + 1}"


def main():
    args = sys.argv[1:]
    mutants = read_list()
    if args == ["--list"]:
        for m in mutants:
            print(f"{m.number:2} {m.id:24} {m.why}")
        return 0
    unknown = [a for a in args if a not in {m.id for m in mutants}]
    if unknown:
        sys.exit("no such mutant: " + " ".join(unknown))
    chosen = [m for m in mutants if not args or m.id in args]

    start = time.time()
    files = tree_files()
    os.makedirs(SRC, exist_ok=True)
    sync_scratch(files)
    configure()
    print(f"building the scratch copy in {os.path.relpath(WORK, ROOT)} ...", flush=True)
    rc, out = build()
    if rc != 0:
        sys.exit("the tree does not build without a planted fault:\n" + out[-4000:])
    ok, failed = suite()
    if not ok:
        sys.exit("the suite fails without a planted fault: " + ", ".join(failed))

    results = {"caught": [], "NOT CAUGHT": [], "did not apply": [], "did not build": []}
    for m in chosen:
        undo, where = plant(m, files)
        if undo is None:
            results["did not apply"].append(m)
            print(f"mutant {m.number} {m.id}: did not apply: {where}", flush=True)
            continue
        try:
            rc, out = build()
            if rc != 0:
                results["did not build"].append(m)
                print(f"mutant {m.number} {m.id} ({where}): did not build", flush=True)
                continue
            ok, failed = suite()
        finally:
            path, original = undo
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        if ok:
            results["NOT CAUGHT"].append(m)
            print(f"mutant {m.number} {m.id} ({where}): NOT CAUGHT - {m.why}", flush=True)
        else:
            results["caught"].append(m)
            shown = ", ".join(failed[:3]) + (" ..." if len(failed) > 3 else "")
            print(f"mutant {m.number} {m.id} ({where}): caught by {shown}", flush=True)

    build()  # leave the scratch copy built as the tree stands
    print(f"\n{len(results['caught'])} of {len(chosen)} planted faults caught "
          f"({time.time() - start:.0f} s)")
    for kind in ("NOT CAUGHT", "did not apply", "did not build"):
        for m in results[kind]:
            print(f"  {kind}: mutant {m.number} {m.id} - {m.why}")
    return 0 if len(results["caught"]) == len(chosen) else 1


if __name__ == "__main__":
    sys.exit(main())
