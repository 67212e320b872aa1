#!/usr/bin/env python3
"""Soak run: mivo-config headless on a long random script, then checks of its exit, its standard
error and its event log, and the memory figures it sampled.

    tools/soak.py [--build build/default] [--minutes 1440] [--seed 1] [--keep DIR]

The script comes from mivo_soak_script (page switches, hovers, slider and window drags, drop-downs,
applies, plugs and unplugs, dpi-button presses, refusals, language changes, resets, tray use) with a
`memory` line every 10 minutes of virtual time. Checks: exit status 0; nothing on standard error
(a sanitizer report lands there); every settings sequence that starts (C0) sends the eight reports
in order or stops at a refusal or an unplug; while the mouse is plugged and the poll is not refused
the dpi poll answers (`hid.get`) at least every 5 s; the resident peak at the end is at most 10 %
and 4 MiB above the peak at 1 h (or at the first sample in a shorter run) unless --no-memory-check
(the sanitizer's quarantine grows by design). Exit status 0 when all hold.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

APPLY = ["C0", "A0", "A1", "A2", "B0", "B1", "D0", "EE"]
POLL_GAP_MS = 5000  # the poll runs every 700 ms; an apply's pauses take under 2 s
HOUR_MS = 3600 * 1000


def check_log(path):
    """Returns (problems, memory samples [(ms, resident, peak)])."""
    problems, samples = [], []
    plugged, refused = True, set()
    apply_at = None  # index of the next expected report of a running sequence
    last_get = 0     # when the poll last answered, or the poll became due again
    for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
        parts = line.rstrip("\n").split(" ")
        if len(parts) < 2 or not parts[0].isdigit():
            problems.append(f"log:{number}: malformed line {line!r}")
            continue
        ms, name, args = int(parts[0]), parts[1], parts[2:]
        due = plugged and "DD" not in refused
        if due and ms - last_get > POLL_GAP_MS:
            problems.append(f"log:{number}: no dpi poll answer from {last_get} ms to {ms} ms while plugged")
            last_get = ms
        if name == "hid.set" and len(args) == 8:
            command = args[1]
            if apply_at is not None:
                if command != APPLY[apply_at]:
                    problems.append(f"log:{number}: settings sequence sent {command} where {APPLY[apply_at]} was due")
                    apply_at = None
            if command == "C0":
                apply_at = 0
            if apply_at is not None and command == APPLY[apply_at]:
                apply_at += 1
                if apply_at == len(APPLY):
                    apply_at = None
        elif name == "hid.refused" and args and args[0] != "get":
            if apply_at is not None:
                apply_at = None  # the sequence stops at a refusal
        elif name == "hid.get":
            last_get = ms
        elif name == "hid.unplug":
            plugged, apply_at = False, None
        elif name == "hid.plug":
            plugged, last_get = True, ms
        elif name == "script" and len(args) >= 4 and args[1:3] == ["mouse", "refuse"]:
            if args[3] == "none":
                if "DD" in refused:
                    last_get = ms
                refused.clear()
            else:
                refused.add(args[3].upper())
        elif name == "memory" and len(args) == 2:
            samples.append((ms, int(args[0]), int(args[1])))
    if apply_at is not None:
        problems.append(f"log: the last settings sequence ended after {APPLY[apply_at - 1]}")
    return problems, samples


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--minutes", type=int, default=24 * 60, help="virtual time (default: a day)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", help="keep the script, log and module folder here")
    parser.add_argument("--no-memory-check", action="store_true", help="report memory, do not judge it")
    parser.add_argument("--timeout", type=int, default=3 * 3600, help="seconds of real time at most")
    a = parser.parse_args()

    bin_dir = os.path.join(a.build, "bin")
    program = os.path.join(bin_dir, "mivo-config")
    generator = os.path.join(bin_dir, "mivo_soak_script")
    work = a.keep or tempfile.mkdtemp(prefix="mivo-soak-")
    os.makedirs(work, exist_ok=True)
    try:
        # The module folder: pictures and language files of the build, and the profiles the run writes.
        data = os.path.join(work, "data")
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
        for entry in os.listdir(bin_dir):
            source = os.path.join(bin_dir, entry)
            if entry == "UIPIC" or entry.endswith(".lng"):
                (shutil.copytree if os.path.isdir(source) else shutil.copy)(source, os.path.join(data, entry))
        script, log = os.path.join(work, "soak.script"), os.path.join(work, "soak.log")
        with open(script, "w") as out:
            subprocess.run([generator, str(a.seed), str(a.minutes)], stdout=out, check=True)
        started = time.monotonic()
        run = subprocess.run([program, "--simulate", "--headless", "--data-dir", data, "--script", script,
                              "--log", log], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             timeout=a.timeout)
        seconds = time.monotonic() - started
        problems = []
        if run.returncode != 0:
            problems.append(f"exit status {run.returncode}")
        stderr = run.stderr.decode("utf-8", "replace")
        if stderr.strip():
            problems.append("standard error is not empty:\n" + stderr[-4000:])
        log_problems, samples = check_log(log)
        problems += log_problems[:20]
        if len(log_problems) > 20:
            problems.append(f"... and {len(log_problems) - 20} more")

        virtual = samples[-1][0] if samples else 0
        print(f"soak: seed {a.seed}, {virtual / HOUR_MS:.2f} h of virtual time in {seconds:.0f} s of real time")
        if len(samples) < 2:
            problems.append("fewer than two memory samples")
        else:
            early = next((s for s in samples if s[0] >= HOUR_MS), None) if virtual > HOUR_MS else samples[0]
            last = samples[-1]
            for label, s in (("early", early), ("end", last)):
                print(f"soak: memory at {s[0] / HOUR_MS:.2f} h ({label}): resident {s[1]} KiB, peak {s[2]} KiB")
            if not a.no_memory_check and last[2] > early[2] * 1.10 + 4096:
                problems.append(f"memory grew: peak {early[2]} KiB at {early[0]} ms, {last[2]} KiB at {last[0]} ms")
        for p in problems:
            print("soak: FAILED: " + p)
        print("soak: " + ("ok" if not problems else f"{len(problems)} problem(s); files in {work}"))
        if problems and not a.keep:
            a.keep = work  # the evidence stays
        return 0 if not problems else 1
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
