#!/usr/bin/env python3
"""The whole program in author mode on an X display: a copy of a demo plays with --dev and is
paused with Space; its composite stub is then edited to paint the negative of what it painted,
and a screenshot of the running window changes to the new look while the title still names the
same beat. Saving the old text again brings back the very picture taken before the edit: the
beat did not move.

    live_reload_x11.py PLAYER DEMO WORK_FOLDER

Without DISPLAY it starts its own Xvfb, which picks a free display itself (-displayfd), so that
tests run side by side never race for one. Every wait is for a condition, with deadlines long
enough for a machine busy with other tests.
"""
import os
import shutil
import subprocess
import sys
import time

BLEND = "engine/main/postprocess/gaussianblur-blend-msaa.shader"
LAST_LINE = "GBufferTargetA = vec4(pow(mapped, vec3(1.0 / 2.2)), 1.0);"
NEGATIVE = "GBufferTargetA = vec4(vec3(1.0) - pow(mapped, vec3(1.0 / 2.2)), 1.0);"
DEADLINE = 60.0  # seconds, for each thing waited for
# Root mean square differences, 0..1: below the first two pictures are the same, above the
# second one is a new look.
SAME_PICTURE = 0.01
NEW_LOOK = 0.1


class Failure(Exception):
    pass


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True,
                          timeout=DEADLINE).stdout.strip()


def wait_for(what, condition):
    """Calls `condition` until it gives something other than None; that is returned."""
    deadline = time.monotonic() + DEADLINE
    while time.monotonic() < deadline:
        found = condition()
        if found is not None:
            return found
        time.sleep(0.1)
    raise Failure(what + " did not happen within %.0f s" % DEADLINE)


def start_display():
    """An Xvfb of our own on a display it chooses; returns the process."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "320x240x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        raise Failure("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number
    return server


def find_window(process):
    def found():
        if process.poll() is not None:
            raise Failure("the player ended before its window appeared")
        listed = subprocess.run(["xdotool", "search", "--name", "lumo-player|^beat "],
                                capture_output=True, text=True, timeout=DEADLINE).stdout.split()
        return listed[0] if listed else None
    window = wait_for("the player's window", found)
    run("xdotool", "windowfocus", "--sync", window)
    return window


def title_of(window):
    return run("xdotool", "getwindowname", window)


def title_when(window, what, wanted):
    """Waits for a title for which `wanted` holds."""
    def found():
        title = title_of(window)
        return title if wanted(title) else None
    return wait_for(what, found)


def beat_of(title):
    return title.split()[1]  # "beat 12.34 · bar 4 · ..."


def screenshot(window, path):
    run("import", "-window", window, path)
    return path


def difference(first, second):
    """Root mean square difference of two pictures, 0..1."""
    result = subprocess.run(["compare", "-metric", "RMSE", first, second, "null:"],
                            capture_output=True, text=True, timeout=DEADLINE)
    if result.returncode > 1:  # 1 means "different", which is a result here
        raise Failure("compare: " + result.stderr)
    return float(result.stderr.split("(")[1].rstrip(")"))


def still_picture(window, work, name, wanted):
    """A screenshot equal to the one before it (the paused frame, drawn again and again) for
    which `wanted` holds."""
    previous = screenshot(window, os.path.join(work, name + "-a.png"))
    turn = ["b"]

    def settled():
        nonlocal previous
        taken = screenshot(window, os.path.join(work, "%s-%s.png" % (name, turn[0])))
        turn[0] = "a" if turn[0] == "b" else "b"
        same = difference(previous, taken) < SAME_PICTURE
        previous = taken
        return taken if same and wanted(taken) else None
    return wait_for("a still picture " + name, settled)


def check_title(window, paused, when):
    title = title_of(window)
    if beat_of(title) != beat_of(paused) or "paused" not in title:
        raise Failure("paused at %r, %s %r" % (paused, when, title))
    if "reload failed" in title:
        raise Failure("the title says: " + title)


def save_as_editors_do(path, text):
    with open(path + ".new", "w", newline="") as file:  # a new file renamed over the old one
        file.write(text)
    os.rename(path + ".new", path)


def live_reload(player, copy, work):
    log = open(os.path.join(work, "stderr.txt"), "w+")  # a pipe nobody reads would fill up
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11")
    process = subprocess.Popen([player, "--dev", "--size", "160x90", "--no-vsync", "--clock",
                                "system", "--start", "16", "--log-level", "warning", copy], stderr=log, env=env)
    try:
        window = find_window(process)
        title_when(window, "playing", lambda title: title.startswith("beat "))
        run("xdotool", "key", "--window", window, "space")
        paused = title_when(window, "pause", lambda title: "paused" in title)
        before = still_picture(window, work, "before", lambda taken: True)

        stub = os.path.join(copy, BLEND)
        with open(stub, newline="") as file:
            text = file.read()
        if LAST_LINE not in text:
            raise Failure("the composite stub has changed; this test needs its last line")
        save_as_editors_do(stub, text.replace(LAST_LINE, NEGATIVE))
        after = still_picture(window, work, "after",
                              lambda taken: difference(before, taken) > NEW_LOOK)
        check_title(window, paused, "after the edit")

        save_as_editors_do(stub, text)
        still_picture(window, work, "again",
                      lambda taken: difference(before, taken) < SAME_PICTURE)
        check_title(window, paused, "after the old text was saved again")
        if process.poll() is not None:
            raise Failure("the player ended during the reloads")
        print("paused at", beat_of(paused), "the new look differs by",
              difference(before, after), "the old one came back")
    finally:
        if process.poll() is None:
            process.terminate()
        process.wait(timeout=DEADLINE)
        log.seek(0)
        err = log.read()
        if "failed" in err:
            print(err)


def main():
    player, demo, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    copy = os.path.join(work, "demo")
    shutil.copytree(demo, copy, symlinks=False)
    server = start_display() if not os.environ.get("DISPLAY") else None
    try:
        live_reload(player, copy, work)
        return 0
    except (Failure, subprocess.SubprocessError) as failure:
        print(failure)
        return 1
    finally:
        if server is not None:
            server.terminate()
            server.wait(timeout=DEADLINE)


if __name__ == "__main__":
    sys.exit(main())
