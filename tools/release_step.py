#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Runs one step of tools/release in a process group of its own, which ends with the release.

    release_step.py STEPS COMMAND [ARGUMENT...]

Runs COMMAND with no file descriptor but the standard three (so that no step holds a lock the
release took), as the leader of a new process group, and exits with its status (128 + N where
signal N ended it). While it runs, STEPS/<its process id> exists, so that the release can signal
every step it started. SIGINT, SIGTERM and SIGHUP to it, or the end of the process that started
it (SIGKILL included), end the whole group: SIGTERM first, SIGKILL two seconds later."""

import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1
GRACE = 2.0


def main(argv):
    if len(argv) < 3:
        print("usage: release_step.py STEPS COMMAND [ARGUMENT...]", file=sys.stderr)
        return 2
    steps, command = argv[1], argv[2:]
    parent = os.getppid()
    os.setpgid(0, 0)
    caught = []

    def end(number, frame):
        del frame
        caught.append(number)

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, end)
    # The release's end is this step's end, even where nothing can signal it.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, int(signal.SIGTERM), 0, 0, 0)
    record = os.path.join(steps, str(os.getpid()))
    try:
        open(record, "w", encoding="utf-8").close()
    except OSError:
        # The release is gone, and its work folder with it.
        return 128 + signal.SIGTERM
    try:
        if os.getppid() != parent:
            return 128 + signal.SIGTERM
        try:
            step = subprocess.Popen(command, close_fds=True)
        except OSError as error:
            print(f"tools/release: cannot run {command[0]}: {error.strerror}", file=sys.stderr)
            return 127
        while step.poll() is None and not caught:
            try:
                step.wait(timeout=0.1)
            except subprocess.TimeoutExpired:
                pass
        stop(step)
        if caught:
            return 128 + caught[0]
        return 128 - step.returncode if step.returncode < 0 else step.returncode
    finally:
        try:
            os.unlink(record)
        except OSError:
            pass


def stop(step):
    """Ends the group: the step, if it still runs, and all it started that stayed in it."""
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    if step.poll() is None:
        os.killpg(0, signal.SIGTERM)
        deadline = time.monotonic() + GRACE
        while step.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
    # What is left of the group, the step or what it started, goes at once.
    for pid in group_members():
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    step.wait()


def group_members():
    """The processes of this group, but this one."""
    me, group = os.getpid(), os.getpgid(0)
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == me:
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group:
            members.append(int(entry))
    return members


if __name__ == "__main__":
    sys.exit(main(sys.argv))
