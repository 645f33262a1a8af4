#!/usr/bin/env python3
"""The soak's own test: with the sanitizer build's planted faults sent (Alt-F12 three times
aborts, Alt-F11 three times writes to freed memory) the soak must fail, say why, keep the
failure's seed, keys, screen and report, and its replay file must bring the fault back.

Usage: check_planted.py TOV OUT_DIR"""
import glob
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOAK = os.path.join(HERE, "soak.py")


def run(args):
    r = subprocess.run([sys.executable, SOAK] + args, capture_output=True, text=True, timeout=300)
    return r.returncode, r.stdout + r.stderr


def check(ok, what, log):
    if not ok:
        print("FAILED: " + what + "\n" + log)
        sys.exit(1)


def main():
    tov, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    # A trap ends the run with the critical report; freed memory written is ASan's report.
    cases = [("abort", "trapped", "A-F12", None),
             ("uaf", "sanitizer report", "A-F11", "heap-use-after-free")]
    for plant, said, key, report in cases:
        folder = os.path.join(out, plant)
        code, log = run(["--tov", tov, "--keys", "40", "--seed", "7", "--plant", plant,
                         "--max-failures", "1", "--out", folder])
        check(code == 1, plant + ": the soak did not fail", log)
        check(said in log and "seed 7" in log, plant + ": the failure is not named", log)
        kept = glob.glob(os.path.join(folder, "fail-*"))
        check(len(kept) == 1, plant + ": no failure folder", log)
        files = {n: open(os.path.join(kept[0], n), errors="replace").read()
                 for n in os.listdir(kept[0])}
        for name in ["summary.txt", "keys.txt", "sanitizer.txt", "stacks.txt", "screen.txt",
                     "replay.json"]:
            check(name in files, plant + ": the failure folder lacks " + name, log)
        check(files["keys.txt"].strip() != "", plant + ": the keys sent are not kept", log)
        check(("<%s>" % key) in files["replay.json"], plant + ": the replay lacks the keys",
              files["replay.json"])
        check("seed:" in files["summary.txt"], plant + ": no seed kept", files["summary.txt"])
        if report:
            check(report in files["sanitizer.txt"], plant + ": no sanitizer report kept",
                  files["sanitizer.txt"])
        code, log = run(["--tov", tov, "--replay", os.path.join(kept[0], "replay.json"),
                         "--out", os.path.join(folder, "replayed")])
        check(code == 1 and ("replay: " + said) in log, plant + ": the replay missed it", log)
    print("planted faults reported and replayed")


if __name__ == "__main__":
    main()
