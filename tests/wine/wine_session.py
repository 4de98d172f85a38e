"""Starts and stops the Wine session that the end-to-end tests share.

usage: wine_session.py start|stop|env|test MODULE   (KZ_WINE_SESSION names the session's folder)

start: an X server (Xvfb, on a display number it picks, of KZ_WINE_DEPTH bits a pixel, 24 when
unset), a fresh Wine prefix with a virtual desktop of 1024 x 768 (so that Wine draws the
windows' frames and captions itself), and a persistent wineserver; the session's settings go to
session.json in the folder. stop: ends the wineserver and the X server that start began, by their
process ids. env: prints the shell's export lines of the session's Wine settings, for running
programs in it by hand. test: runs the unittest module of that name (verbose) in the running
session.

KZ_WINE_ARCH (win32 or win64, from the build) chooses the prefix and the loader: "wine" for the
32-bit files, Wine's 64-bit loader itself for the 64-bit twins (the "wine" command would start
the 32-bit loader, which a machine without 32-bit support cannot run). When KZ_WINE_SKIP holds a
reason, start, stop and test do nothing and report themselves skipped (exit status SKIPPED).
"""

import json
import os
import select
import shlex
import shutil
import signal
import subprocess
import sys
import unittest

DESKTOP = "1024x768"
SKIPPED = 77  # the status that ctest reports as skipped (SKIP_RETURN_CODE)
WINE64_LOADERS = ("/usr/lib/wine/wine64", "wine64")  # Debian's place first, then the PATH


def skip_reason():
    """Why the Wine tests cannot run here, or "" when they can."""
    return os.environ.get("KZ_WINE_SKIP", "")


def exit_if_skipped(what):
    reason = skip_reason()
    if reason:
        print(f"SKIPPED {what}: {reason}")
        sys.exit(SKIPPED)


def wine_arch():
    return os.environ.get("KZ_WINE_ARCH", "win32")


def wine_loader(arch):
    """The command that runs a Windows program of that architecture."""
    if arch == "win32":
        return ["wine"]
    for loader in WINE64_LOADERS:
        found = shutil.which(loader)
        if found:
            return [found]
    sys.exit("Wine's 64-bit loader (wine64) is not installed")


def session_dir():
    return os.environ["KZ_WINE_SESSION"]


def state_file():
    return os.path.join(session_dir(), "session.json")


def wine_env(state):
    """The environment every Wine process of the session runs in."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    env.update({
        "DISPLAY": state["display"],
        "WINEPREFIX": state["prefix"],
        "WINEARCH": state["arch"],
        "WINEDEBUG": "-all",
        # No Mono or Gecko installers, no menu entries written outside the prefix.
        "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe=",
        "LANG": "C.UTF-8",  # the ANSI code page is then Windows-1252
        "PYTHONDONTWRITEBYTECODE": "1",
    })
    if state["arch"] == "win64":
        env["WINELOADER"] = state["wine"][0]  # the loader of the programs that programs start
    return env


def run_logged(args, env, log, timeout):
    """Runs a command with its output in the session's log, so that no process it leaves
    running holds the caller's pipes."""
    with open(os.path.join(session_dir(), log), "ab") as out:
        subprocess.run(args, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                       timeout=timeout, check=True)


def log_tail(log, lines=15):
    try:
        with open(os.path.join(session_dir(), log), "rb") as f:
            return b"".join(f.readlines()[-lines:]).decode(errors="replace")
    except FileNotFoundError:
        return ""


def boot_prefix(wine, env, prefix):
    """Creates the prefix with wineboot; once more in a fresh prefix if the first try fails (a
    first boot after Wine's installation can fail once), then fails with the end of Wine's log."""
    for attempt in (1, 2):
        try:
            run_logged(wine + ["wineboot", "--init"], env, "wine.log", 180)
            return
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
            subprocess.run(["wineserver", "--kill"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            shutil.rmtree(prefix, ignore_errors=True)
            failure = error
    sys.exit(f"wineboot --init failed twice ({failure}); the end of "
             f"{os.path.join(session_dir(), 'wine.log')}:\n{log_tail('wine.log')}")


def start_xvfb():
    read_end, write_end = os.pipe()
    with open(os.path.join(session_dir(), "xvfb.log"), "wb") as log:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             DESKTOP + "x" + os.environ.get("KZ_WINE_DEPTH", "24"),
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
            start_new_session=True)
    os.close(write_end)
    # The server writes the number and then a line feed, in two writes: the pipe stays open
    # until the line feed is in, or the server dies of writing into a closed pipe.
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 30)
        chunk = os.read(read_end, 32) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    number = number.decode().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb.pid, ":" + number


def start():
    exit_if_skipped("the Wine session")
    if os.path.exists(state_file()):
        stop()
    shutil.rmtree(session_dir(), ignore_errors=True)
    os.makedirs(session_dir())
    pid, display = start_xvfb()
    arch = wine_arch()
    state = {"display": display, "xvfb_pid": pid, "arch": arch, "wine": wine_loader(arch),
             "prefix": os.path.join(session_dir(), "prefix")}
    with open(state_file(), "w") as f:
        json.dump(state, f)
    env = wine_env(state)
    wine = state["wine"]
    boot_prefix(wine, env, state["prefix"])
    for key, name, value in [(r"HKCU\Software\Wine\Explorer", "Desktop", "Default"),
                             (r"HKCU\Software\Wine\Explorer\Desktops", "Default", DESKTOP)]:
        run_logged(wine + ["reg", "add", key, "/v", name, "/d", value, "/f"], env, "wine.log", 60)
    run_logged(["wineserver", "--wait"], env, "wine.log", 120)
    run_logged(["wineserver", "--persistent"], env, "wine.log", 60)
    # The desktop closes when the last program on it ends, and starts again with the next one:
    # a program that stays on it keeps it up between the programs under test.
    probe = os.path.join(os.environ["KZ_WINE_TOOLS"], "winprobe.exe")
    with open(os.path.join(session_dir(), "wine.log"), "ab") as log:
        subprocess.Popen(wine + [probe, "hold", "desktop"], env=env, stdin=subprocess.DEVNULL,
                         stdout=log, stderr=log, start_new_session=True)
    run_logged(wine + [probe, "gone", "kz-no-such-window", "0"], env, "wine.log", 60)
    print(f"Wine session ({arch}, {' '.join(wine)}) on display {display}, "
          f"prefix {state['prefix']}")


def stop():
    exit_if_skipped("stopping the Wine session")
    try:
        with open(state_file()) as f:
            state = json.load(f)
    except FileNotFoundError:
        return
    subprocess.run(["wineserver", "--kill"], env=wine_env(state), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    try:
        os.kill(state["xvfb_pid"], signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.remove(state_file())
    print("Wine session stopped")


def print_env():
    with open(state_file()) as f:
        env = wine_env(json.load(f))
    for name in ("DISPLAY", "WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES", "LANG",
                 "WINELOADER"):
        if name in env:
            print(f"export {name}={shlex.quote(env[name])}")


def run_tests(module):
    exit_if_skipped(module)
    unittest.main(module=module, argv=[sys.argv[0], "-v"])


if __name__ == "__main__":
    if sys.argv[1] == "test":
        run_tests(sys.argv[2])
    else:
        {"start": start, "stop": stop, "env": print_env}[sys.argv[1]]()
