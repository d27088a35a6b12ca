#!/usr/bin/env python3
"""Tiled's own window opens map.bsv through the extension, and Ctrl+S saves it
through the extension again, as a new file (Tiled's atomic save) with the same
bytes.

    gui_save_test.py BUILD_DIR SOURCE_DIR

Needs an X server (DISPLAY) and xdotool; exits 77 (skipped) without them or
without tiled.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, source = sys.argv[1], sys.argv[2]
    for program in ("tiled", "xdotool"):
        if shutil.which(program) is None:
            print(f"{program} is not installed: skipped")
            return 77
    if not os.environ.get("DISPLAY"):
        print("no X server (DISPLAY): skipped")
        return 77

    tmp = tempfile.mkdtemp(prefix="tiledgui.")
    try:
        return run(build, source, tmp)
    finally:
        shutil.rmtree(tmp)


def run(build, source, tmp):
    home, config, runtime = (os.path.join(tmp, d) for d in ("home", "config", "runtime"))
    os.makedirs(home)
    os.makedirs(os.path.join(config, "tiled", "extensions"))
    os.makedirs(runtime, mode=0o700)
    shutil.copy(os.path.join(build, "tiled", "varnholt-map.js"),
                os.path.join(config, "tiled", "extensions"))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime)
    env.pop("QT_QPA_PLATFORM", None)

    # The demo world's map, with a tileset beside it.
    world = os.path.join(tmp, "world")
    os.makedirs(world)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from extension_test import make_tileset
    make_tileset(world)
    with open(os.path.join(source, "world", "map.bsv"), "rb") as f:
        original = f.read()
    target = os.path.join(world, "map.bsv")
    with open(target, "wb") as f:
        f.write(original)
    before = os.stat(target).st_ino

    tiled = subprocess.Popen(["tiled", target], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                r"map\.bsv"], capture_output=True, text=True, timeout=60)
        windows = found.stdout.split()
        if not windows:
            print("FAIL: no Tiled window showing map.bsv")
            return 1
        window = windows[0]
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and os.stat(target).st_ino == before:
            # No window manager: give the window the focus and type into it.
            subprocess.run(["xdotool", "windowfocus", "--sync", window], timeout=10,
                           capture_output=True)
            subprocess.run(["xdotool", "key", "ctrl+s"], timeout=10)
            time.sleep(1)
    finally:
        tiled.terminate()
        try:
            tiled.wait(timeout=10)
        except subprocess.TimeoutExpired:
            tiled.kill()
            tiled.wait()

    if os.stat(target).st_ino == before:
        print("FAIL: Ctrl+S did not save map.bsv")
        return 1
    with open(target, "rb") as f:
        saved = f.read()
    if saved != original:
        differ = [i for i, (a, b) in enumerate(zip(saved, original)) if a != b]
        where = f"byte {differ[0]} differs" if differ else f"{len(saved)} bytes"
        print(f"FAIL: the saved map is not the one opened: {where}")
        return 1
    leftovers = sorted(set(os.listdir(world)) - {"map.bsv", "world.tsx", "world.png"})
    if leftovers:
        print(f"FAIL: files left beside the map: {leftovers}")
        return 1
    print("ok: opened in Tiled's window and saved with Ctrl+S, byte for byte")
    return 0


if __name__ == "__main__":
    sys.exit(main())
