#!/usr/bin/env python3
"""Plays one of the recorded sample runs with `battle play --counts --log --checksums` and compares
its report (with the log summary the runner prints to standard error), its log file and its file of
every verified tick's checksum with the files recorded here. A change that alters what a match does
shows up as a difference; `--record` writes the files afresh when the change is meant.

usage: compare.py BATTLE NAME [--record]
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "..", "..", "tools", "battle", "scripts")

RUNS = {
    "sample": ["--stage", "sample"],
    "onslaught": ["--stage", "onslaught"],
    "tutorial": ["--stage", "tutorial"],
    "bot-1": ["--stage", "sample", "--bot", "1"],
    "bot-both": ["--stage", "sample", "--bot", "both"],
    "towers": ["--stage", "sample", "--script", "sample-towers.json"],
    "barrack": ["--stage", "sample", "--script", "sample-barrack.json"],
    "attacks": ["--stage", "sample", "--script", "sample-attacks.json", "--player-data", "sample-attack-players.json"],
}


def arguments(name):
    args = []
    for word in RUNS[name]:
        args.append(os.path.normpath(os.path.join(SCRIPTS, word)) if word.endswith(".json") else word)
    return args


def first_difference(expected, actual):
    """The first line that differs, as 'line N: expected ... got ...'."""
    want = expected.splitlines()
    got = actual.splitlines()
    for index in range(max(len(want), len(got))):
        a = want[index] if index < len(want) else "<end>"
        b = got[index] if index < len(got) else "<end>"
        if a != b:
            return f"line {index + 1}: expected {a!r}, got {b!r}"
    return "the same lines, other bytes"


def main(argv):
    if len(argv) < 3 or argv[2] not in RUNS:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        print("runs: " + ", ".join(RUNS), file=sys.stderr)
        return 2
    battle, name = argv[1], argv[2]
    record = "--record" in argv[3:]
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "log")
        sums = os.path.join(work, "sums")
        run = subprocess.run([battle, "play", *arguments(name), "--counts", "--log", log, "--checksums", sums],
                             capture_output=True, text=True, check=False)
        if run.returncode != 0:
            print(f"battle play {name} exited with {run.returncode}:\n{run.stderr}", file=sys.stderr)
            return 1
        outputs = {
            "report": run.stdout + run.stderr,
            "log": open(log, encoding="utf-8").read(),
            "sums": open(sums, encoding="utf-8").read(),
        }
    status = 0
    for kind, text in outputs.items():
        path = os.path.join(HERE, f"{name}.{kind}")
        if record:
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
            continue
        with open(path, encoding="utf-8") as recorded:
            expected = recorded.read()
        if expected != text:
            print(f"{name}: the {kind} differs from {os.path.relpath(path)}: {first_difference(expected, text)}",
                  file=sys.stderr)
            status = 1
    if status == 0 and not record:
        print(f"{name}: report, log and every tick's checksum as recorded")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
