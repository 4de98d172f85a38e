"""What the end-to-end tests do in the shared Wine session: run programs, look at their windows
through winprobe, answer them, and read and prepare the registry.

Window texts come back as bytes, exactly as the platform's ANSI calls give them.
"""

import json
import os
import re
import shutil
import subprocess
import time
import unittest

import png
import wine_session

TOOLS = os.environ.get("KZ_WINE_TOOLS", "")
DELIVERY = os.environ.get("KZ_DELIVERY_DIR", "")
SCREENSHOTS = os.environ.get("KZ_SCREENSHOTS", "")


def windows_path(path):
    """The Wine name of a host path: drive Z: is the host's root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unescape(text):
    """winprobe's escaped text back to its bytes."""
    return re.sub(rb"\\x([0-9A-F]{2})", lambda m: bytes([int(m.group(1), 16)]), text.encode())


WINDOW_LINE = re.compile(r'(window|child) handle=([0-9A-F]+) class="([^"]*)" id=(-?\d+) '
                         r'visible=(\d) enabled=(\d) rect=(-?\d+),(-?\d+),(\d+),(\d+)'
                         r'(?: checked=(\d))? text="([^"]*)"$')


class Window:
    def __init__(self, line):
        m = WINDOW_LINE.match(line)
        if not m:
            raise ValueError("winprobe printed: " + line)
        self.role, self.handle, self.cls = m.group(1), m.group(2), unescape(m.group(3))
        self.id, self.visible, self.enabled = int(m.group(4)), m.group(5) == "1", m.group(6) == "1"
        self.rect = tuple(int(m.group(i)) for i in range(7, 11))
        self.checked = m.group(11) == "1"
        self.text = unescape(m.group(12))

    def __repr__(self):
        return f"<{self.cls!r} {self.id} {self.text!r}>"


class Session:
    """The running session (wine_session.py start) with a folder of its own for this test."""

    def __init__(self, name):
        with open(wine_session.state_file()) as f:
            self.state = json.load(f)
        self.env = wine_session.wine_env(self.state)
        self.loader = self.state["wine"]  # the command that runs a program of the session
        self.drive_c = os.path.join(self.state["prefix"], "drive_c")
        self.work = os.path.join(wine_session.session_dir(), "work", name)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)

    # Programs

    def start(self, program, *args, env=None):
        """Starts a Windows program (by its Wine name) without waiting for it."""
        full = dict(self.env, **(env or {}))
        with open(os.path.join(self.work, "programs.log"), "ab") as log:
            return subprocess.Popen([*self.loader, program, *args], env=full,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    def run(self, *args, timeout=60):
        """Runs a Wine command to its end; returns its standard output."""
        r = subprocess.run([*self.loader, *args], env=self.env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=timeout)
        if r.returncode != 0:
            raise AssertionError(f"wine {' '.join(args)} failed ({r.returncode}): "
                                 f"{r.stderr.decode(errors='replace')}")
        return r.stdout.decode("latin-1")

    def probe(self, *args, check=True):
        r = subprocess.run([*self.loader, os.path.join(TOOLS, "winprobe.exe"), *args],
                           env=self.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if check and r.returncode != 0:
            raise AssertionError(f"winprobe {' '.join(args)}: "
                                 f"{r.stderr.decode(errors='replace').strip()}")
        return r.returncode, r.stdout.decode("latin-1")

    def wait(self, title, seconds=20):
        self.probe("wait", title, str(seconds))

    def gone(self, title, seconds=20):
        return self.probe("gone", title, str(seconds), check=False)[0] == 0

    def window(self, title):
        """The top-level window of that text and its child windows."""
        lines = self.probe("dump", title)[1].splitlines()
        found = [Window(line) for line in lines]
        return found[0], found[1:]

    def press(self, title, button, closes=True):
        """Presses the button; when it closes the window, waits until the window has gone (the
        next window of the same text may follow at once)."""
        handle = self.window(title)[0].handle
        self.probe("press", title, button)
        if closes:
            self.probe("closed", handle, "20")

    def key(self, title, key, control=None):
        """Sends a key to the window, or to its child of that id."""
        self.probe("key", title, key, *([str(control)] if control is not None else []))

    def shot(self, title, name):
        """Saves the window's pixels as SCREENSHOTS/name.png."""
        if not SCREENSHOTS:
            return
        os.makedirs(SCREENSHOTS, exist_ok=True)
        bmp = os.path.join(self.work, name + ".bmp")
        self.probe("shot", title, windows_path(bmp))
        png.bmp_to_png(bmp, os.path.join(SCREENSHOTS, name + ".png"))

    def pixels(self, title):
        """The window's pixels now: a function from a point in screen coordinates to its
        (red, green, blue)."""
        frame, _ = self.window(title)
        bmp = os.path.join(self.work, "pixels.bmp")
        self.probe("shot", title, windows_path(bmp))
        _, _, rows = png.bmp_rows(bmp)
        left, top = frame.rect[0], frame.rect[1]

        def at(x, y):
            row = rows[y - top]
            return tuple(row[3 * (x - left):3 * (x - left) + 3])
        return at

    @staticmethod
    def running(names):
        """Whether a Windows program whose file name (in capitals or not) is one of names still
        runs: Wine gives each its Windows file name as the first word of its command line."""
        for pid in os.listdir("/proc"):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    first = f.read().split(b"\0")[0]
            except OSError:
                continue
            if first.replace(b"/", b"\\").rsplit(b"\\", 1)[-1].lower() in names:
                return True
        return False

    @staticmethod
    def ended(process, seconds=20):
        try:
            return process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            raise AssertionError("the program did not end")

    # Registry

    def import_registry(self, lines):
        """Imports REGEDIT4 lines (keys in brackets, "name"=value lines)."""
        path = os.path.join(self.work, "import.reg")
        with open(path, "wb") as f:
            f.write(b"REGEDIT4\r\n\r\n" + b"\r\n".join(lines) + b"\r\n")
        self.run("regedit", "/S", windows_path(path))

    def delete_key(self, key):
        subprocess.run([*self.loader, "reg", "delete", key, "/f"], env=self.env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

    def delete_value(self, key, name):
        subprocess.run([*self.loader, "reg", "delete", key, "/v", name, "/f"], env=self.env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

    def query(self, key, name):
        """(type, data) of a value, data as text for REG_SZ and as bytes for REG_BINARY; None
        when the value is missing."""
        r = subprocess.run([*self.loader, "reg", "query", key, "/v", name], env=self.env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if r.returncode != 0:
            return None
        for line in r.stdout.decode("latin-1").splitlines():
            parts = line.strip().split("    ")
            if len(parts) >= 2 and parts[0].lower() == name.lower():
                kind = parts[1]
                data = parts[2] if len(parts) > 2 else ""
                return kind, bytes.fromhex(data) if kind == "REG_BINARY" else data
        return None


def hex_value(data):
    """A REG_BINARY value in a REGEDIT4 file."""
    return b"hex:" + b",".join(b"%02x" % b for b in data)


def reg_text(text):
    """A REG_SZ value in a REGEDIT4 file."""
    return b'"' + text.replace(b"\\", b"\\\\").replace(b'"', b'\\"') + b'"'


class WineTest(unittest.TestCase):
    """A test case with its own work folder in the session."""

    def setUp(self):
        self.wine = Session(self.id().split(".")[-1])

    def assert_box(self, title, text, buttons):
        """The message box of that caption holds the text and exactly those buttons (id, text)."""
        box, children = self.wine.window(title)
        self.assertEqual(box.text, title.encode("latin-1"))
        texts = [c.text for c in children if c.cls == b"Static" and c.text]
        self.assertEqual(texts, [text])
        self.assertEqual([(c.id, c.text) for c in children if c.cls == b"Button"], buttons)


def poll(predicate, seconds=10):
    """Waits until predicate() holds, at most that long."""
    deadline = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True
