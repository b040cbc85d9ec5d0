#!/usr/bin/env python3
"""The whole program in author mode on an X display (run under xvfb-run): a copy of a demo plays
with --dev, its composite stub is edited to paint the screen magenta, and a screenshot of the
running window shows that look soon after the save, while the demo goes on playing.

    live_reload_x11.py PLAYER DEMO WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
import time

BLEND = "engine/main/postprocess/gaussianblur-blend-msaa.shader"
LAST_LINE = "GBufferTargetA = vec4(pow(mapped, vec3(1.0 / 2.2)), 1.0);"
MAGENTA = "GBufferTargetA = vec4(1.0, 0.0, 1.0, 1.0);"


def mean_colour(png):
    out = subprocess.run(["convert", png, "-format", "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]",
                          "info:"], check=True, capture_output=True, text=True).stdout
    return [float(part) for part in out.split()]


def is_magenta(rgb):
    return rgb[0] > 0.95 and rgb[1] < 0.05 and rgb[2] > 0.95


def wait_for_window(deadline):
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", "lumo-player|^beat "],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def wait_for_playing(window, deadline):
    """Author mode's title names the beat once the demo plays, and its files are watched."""
    while time.time() < deadline:
        title = subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                               text=True).stdout
        if title.startswith("beat "):
            return True
        time.sleep(0.1)
    return False


def screenshot(window, path):
    subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
    return mean_colour(path)


def main():
    player, demo, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    copy = os.path.join(work, "demo")
    shutil.copytree(demo, copy, symlinks=False)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11")
    log = open(os.path.join(work, "stderr.txt"), "w+")  # a pipe nobody reads would fill up
    process = subprocess.Popen([player, "--dev", "--size", "160x90", "--no-vsync",
                                "--log-level", "warning", copy], stderr=log, env=env)
    try:
        window = wait_for_window(time.time() + 30)
        if window is None:
            print("no window appeared")
            return 1
        if not wait_for_playing(window, time.time() + 60):
            print("the demo did not start playing")
            return 1
        before = screenshot(window, os.path.join(work, "before.png"))
        if is_magenta(before):
            print("the demo is magenta before the edit:", before)
            return 1
        stub = os.path.join(copy, BLEND)
        with open(stub) as file:
            text = file.read()
        if LAST_LINE not in text:
            print("the composite stub has changed; this test needs its last line")
            return 1
        with open(stub + ".new", "w") as file:  # saved as editors do: a new file renamed over
            file.write(text.replace(LAST_LINE, MAGENTA))
        os.rename(stub + ".new", stub)
        deadline = time.time() + 20
        after = before
        while time.time() < deadline and not is_magenta(after):
            time.sleep(0.2)
            after = screenshot(window, os.path.join(work, "after.png"))
        if not is_magenta(after):
            print("the new look did not appear:", before, "then", after)
            return 1
        if process.poll() is not None:
            print("the player ended during the reload")
            return 1
        print("before", before, "after", after)
        return 0
    finally:
        if process.poll() is None:
            process.terminate()
        process.wait(timeout=20)
        log.seek(0)
        err = log.read()
        if "failed" in err:
            print(err)


if __name__ == "__main__":
    sys.exit(main())
