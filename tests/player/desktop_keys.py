#!/usr/bin/env python3
"""The whole player on a real X server (Xvfb), keys sent by xdotool.

Author mode: Space pauses (the title holds its beat and says "paused"), Right seeks to the next
bar, Home to the start, and the title follows; Escape ends it. Outside author mode one Escape
tap ends playback. Run as: desktop_keys.py PLAYER DEMO (it starts its own X server).
"""
import os
import subprocess
import sys
import time

TIMEOUT = 60.0  # generous: the sanitizer build starts and draws slowly


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True,
                          text=True, timeout=TIMEOUT).stdout.strip()


def start(player, demo, *options):
    return subprocess.Popen([player, "--windowed", "--size", "320x180", "--no-vsync",
                             "--clock", "system", *options, demo],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def find_window(process):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            sys.exit("the player ended early: " + process.stderr.read())
        found = subprocess.run(["xdotool", "search", "--name", "lumo-player|^beat "],
                               capture_output=True, text=True)
        if found.returncode == 0 and found.stdout.split():
            window = found.stdout.split()[0]
            xdotool("windowfocus", "--sync", window)
            return window
        time.sleep(0.1)
    sys.exit("no player window")


def title_after(window, key, wanted):
    """Sends `key`, then waits for a title that starts with `wanted`; returns it."""
    if key:
        xdotool("key", "--window", window, key)
    deadline = time.monotonic() + TIMEOUT
    title = ""
    while time.monotonic() < deadline:
        title = xdotool("getwindowname", window)
        if title.startswith(wanted):
            return title
        time.sleep(0.05)
    sys.exit(f"after {key}: the title is {title!r}, not {wanted!r}...")


def ends(process, what):
    try:
        code = process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit(what + ": the player did not end")
    if code != 0:
        sys.exit(f"{what}: exit status {code}: {process.stderr.read()}")


def author_mode(player, demo):
    process = start(player, demo, "--dev")
    window = find_window(process)
    title_after(window, None, "beat ")
    paused = title_after(window, "space", "beat ")
    deadline = time.monotonic() + TIMEOUT
    while "paused" not in paused and time.monotonic() < deadline:
        paused = xdotool("getwindowname", window)
    beat = paused.split()[1]
    time.sleep(0.6)
    held = xdotool("getwindowname", window)
    if held.split()[1] != beat or "paused" not in held:
        sys.exit(f"paused at {paused!r}, then {held!r}")
    title_after(window, "Home", "beat 0.00 \u00b7 bar 1")
    title_after(window, "Right", "beat 4.00 \u00b7 bar 2")
    title_after(window, "Left", "beat 0.00 \u00b7 bar 1")
    xdotool("key", "--window", window, "Escape")
    ends(process, "Escape in author mode")


def escape_tap(player, demo):
    process = start(player, demo, "--loop")
    window = find_window(process)
    time.sleep(0.5)
    xdotool("key", "--window", window, "Escape")  # a tap: down and up at once
    ends(process, "one Escape tap")


def main():
    player, demo = sys.argv[1], sys.argv[2]
    if os.environ.get("DISPLAY") is None:
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 640x480x24",
                               sys.executable, *sys.argv])
    author_mode(player, demo)
    escape_tap(player, demo)
    print("author mode keys and an Escape tap work on the desktop")


if __name__ == "__main__":
    main()
