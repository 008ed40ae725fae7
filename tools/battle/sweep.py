#!/usr/bin/env python3
"""Plays `battle play` over a range of seeds on every stage: with no script, with each script of
tools/battle/scripts/ that fits the stage (alone and with each player-data file of the stage), and
with `--bot 1` and `--bot both`; lists the runs that did not end, with their exit status and the
runner's last words. A run the tutorial holds (it waits for one of the tutorial's own commands) is
the stage's own wait, listed apart and not counted as a failure.

usage: sweep.py BATTLE [--seeds FIRST..LAST] [--stages A,B] [--jobs N] [--max-ticks N]

A script fits a stage when its file name starts with the stage's name and a dash; it is played in
each bot mode in which none of its commands is for a bot and every other player gets ready. Exit
status: 0 when every run ended, 1 when one did not, 2 for bad arguments.
"""

import concurrent.futures
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "scripts")
STAGES = ["sample", "onslaught", "tutorial"]
# Which players each --bot value gives the bot.
BOT_MODES = {None: set(), "1": {1}, "both": {0, 1}}
UNFINISHED = 3


def read_json(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def is_script(document):
    return isinstance(document, list) and all(isinstance(entry, dict) and "tick" in entry for entry in document)


def is_player_data(document):
    return isinstance(document, list) and not is_script(document) and all(
        entry is None or isinstance(entry, dict) for entry in document)


def fits(script, bots):
    """The script names no bot's command and gets every other player ready."""
    players = {entry.get("player") for entry in script}
    ready = {entry.get("player") for entry in script if entry.get("command") == "PlayerReady"}
    return not players & bots and {0, 1} - bots <= ready


def configurations(stage):
    """(label, arguments) of every way the stage is played for one seed."""
    runs = []
    for bot in BOT_MODES:
        runs.append((f"bot {bot}" if bot else "no script", ["--bot", bot] if bot else []))
    files = sorted(name for name in os.listdir(SCRIPTS) if name.startswith(stage + "-") and name.endswith(".json"))
    documents = {name: read_json(os.path.join(SCRIPTS, name)) for name in files}
    scripts = [name for name in files if is_script(documents[name])]
    player_data = [None] + [name for name in files if is_player_data(documents[name])]
    for name in scripts:
        for bot, bots in BOT_MODES.items():
            if not fits(documents[name], bots):
                continue
            for data in player_data:
                label = name + (f" + {data}" if data else "") + (f", bot {bot}" if bot else "")
                args = ["--script", os.path.join(SCRIPTS, name)]
                if data:
                    args += ["--player-data", os.path.join(SCRIPTS, data)]
                if bot:
                    args += ["--bot", bot]
                runs.append((label, args))
    return runs


def play(battle, stage, seed, label, args, max_ticks):
    command = [battle, "play", "--stage", stage, "--seed", str(seed), *args]
    if max_ticks:
        command += ["--max-ticks", str(max_ticks)]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    lines = [line for line in result.stderr.splitlines() if line.startswith("battle: ")]
    last = lines[-1][len("battle: "):] if lines else (result.stderr.strip().splitlines() or [""])[-1]
    return stage, seed, label, result.returncode, last


def parse_seeds(text):
    match = re.fullmatch(r"(-?\d+)\.\.(-?\d+)", text)
    if not match or int(match.group(1)) > int(match.group(2)):
        raise ValueError(text)
    return range(int(match.group(1)), int(match.group(2)) + 1)


def main(argv):
    if len(argv) < 2 or argv[1].startswith("-"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    battle = argv[1]
    seeds, stages, jobs, max_ticks = range(-5, 201), STAGES, 6, None
    options = argv[2:]
    try:
        while options:
            name, value, options = options[0], options[1], options[2:]
            if name == "--seeds":
                seeds = parse_seeds(value)
            elif name == "--stages":
                stages = value.split(",")
                if not set(stages) <= set(STAGES):
                    raise ValueError(value)
            elif name == "--jobs":
                jobs = max(1, min(6, int(value)))
            elif name == "--max-ticks":
                max_ticks = int(value)
            else:
                raise ValueError(name)
    except (IndexError, ValueError) as error:
        print(f"sweep.py: bad argument {error}", file=sys.stderr)
        return 2

    work = [(stage, seed, label, args) for stage in stages for label, args in configurations(stage) for seed in seeds]
    stalled, waiting, failed = [], [], []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(play, battle, stage, seed, label, args, max_ticks) for stage, seed, label, args in work]
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            stage, seed, label, code, last = future.result()
            if code == UNFINISHED and "the tutorial waits for" in last:
                waiting.append((stage, seed, label, code, last))
            elif code == UNFINISHED:
                stalled.append((stage, seed, label, code, last))
            elif code != 0:
                failed.append((stage, seed, label, code, last))
            if done % 100 == 0:
                print(f"... {done} of {len(work)} played", file=sys.stderr, flush=True)

    def listing(title, runs):
        if not runs:
            return
        print(f"{title} ({len(runs)}):")
        for stage, seed, label, code, last in sorted(runs):
            print(f"  {stage:<9} seed {seed:>4}  {label:<50} exit {code}: {last}")

    listing("did not end", stalled)
    listing("failed", failed)
    listing("held by the tutorial (the stage's own wait)", waiting)
    print(f"{len(work)} runs: {len(work) - len(stalled) - len(failed) - len(waiting)} ended, {len(stalled)} did not end, "
          f"{len(failed)} failed otherwise, {len(waiting)} held by the tutorial")
    return 1 if stalled or failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
