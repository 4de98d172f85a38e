"""qrax.exe under Wine: its window, and the recentring of the joystick's calibration record in
the registry, with Wine's own joystick services (no joystick) or with a stand-in for them that
reports one (joystick_standin.cpp, loaded in place of winmm.dll for that run only)."""

import os
import shutil
import struct
import unittest

from wine_harness import DELIVERY, TOOLS, WineTest, hex_value, reg_text, windows_path

FORM = "QRAX v1.2"
CANCEL, CENTER = "Cancel It!  ", "Center It! "
DRIVER = "joystick.drv<0000>"
JOYSTICK_KEY = "\\".join([r"HKLM\System\CurrentControlSet\control\MediaResources\joystick",
                          DRIVER, "CurrentJoystickSettings"])
VALUE = "Joystick1Configuration"
DESKTOP = (1024, 768)

# Offsets of the calibrated ranges in the 112-byte record: minimum and maximum of X, Y, rudder.
MIN_X, MIN_Y, MIN_R, MAX_X, MAX_Y, MAX_R = 12, 16, 24, 36, 40, 48


def record(ranges):
    """A record whose bytes count up from 1, with the given (offset, value) fields."""
    data = bytearray(range(1, 113))
    for offset, value in ranges.items():
        struct.pack_into("<I", data, offset, value)
    return bytes(data)


CALIBRATED = {MIN_X: 0, MAX_X: 1000, MIN_Y: 0, MAX_Y: 1000, MIN_R: 0, MAX_R: 1000}


class Utility(WineTest):
    def setUp(self):
        super().setUp()
        w = self.wine
        self.folder = os.path.join(w.work, "qrax")
        os.makedirs(self.folder)
        shutil.copy(os.path.join(DELIVERY, "qrax.exe"), self.folder)
        shutil.copy(os.path.join(TOOLS, "winmm.dll"), self.folder)
        self.exe = os.path.join(self.folder, "qrax.exe")
        self.joy_log = os.path.join(w.work, "joystick.log")
        w.delete_key(r"HKLM\System\CurrentControlSet\control\MediaResources\joystick")

    def put_value(self, line):
        key = JOYSTICK_KEY.replace("HKLM", "HKEY_LOCAL_MACHINE").encode()
        self.wine.import_registry([b"[" + key + b"]", b'"' + VALUE.encode() + b'"=' + line])

    def stored(self):
        return self.wine.query(JOYSTICK_KEY, VALUE)

    def start(self, position=None):
        """Starts the utility; with a position, on the stand-in joystick services."""
        env = {}
        if position:
            env = {"WINEDLLOVERRIDES": self.wine.env["WINEDLLOVERRIDES"] + ";winmm=n",
                   "KZ_JOY_DRIVER": DRIVER, "KZ_JOY_POSITION": position,
                   "KZ_JOY_LOG": windows_path(self.joy_log)}
        process = self.wine.start(windows_path(self.exe), env=env)
        self.wine.wait(FORM)
        return process

    def joystick_calls(self):
        if not os.path.exists(self.joy_log):
            return []
        with open(self.joy_log) as f:
            return f.read().splitlines()

    def test_window(self):
        process = self.start()
        form, children = self.wine.window(FORM)
        self.wine.shot(FORM, "qrax")
        width, height = 221, 103
        self.assertEqual(form.rect, ((DESKTOP[0] - width) // 2, (DESKTOP[1] - height) // 2,
                                     width, height))
        left, top = form.rect[:2]
        buttons = [(c.text, c.rect) for c in children if c.cls == b"Button"]
        # The buttons lie at 4,4 and 106,4 in the bottom panel at 6,60 of the form.
        self.assertEqual(buttons, [(CANCEL.encode(), (left + 10, top + 64, 99, 29)),
                                   (CENTER.encode(), (left + 112, top + 64, 99, 29))])
        self.wine.key(FORM, "esc")
        self.assertEqual(self.wine.ended(process), 0)

    def test_no_joystick_reported(self):
        process = self.start()
        self.wine.press(FORM, CENTER, closes=False)
        self.wine.wait("Information")
        self.assert_box("Information", b"Joystick Registry Key Not Found!", [(1, b"OK")])
        self.wine.shot("Information", "qrax-key-not-found")
        self.wine.press("Information", "OK")
        self.assertEqual(self.wine.ended(process), 0)

    def test_recentres_on_the_position(self):
        # Position 600 in 0-1000 moves the minimum to 200; 300 the maximum to 600; the rudder
        # range moves only when the stick has one.
        cases = [
            ("600,300", 0x103, {MIN_X: 200, MAX_X: 1000, MIN_Y: 0, MAX_Y: 600,
                                MIN_R: 0, MAX_R: 1000}),
            ("600,300,400", 0x10B, {MIN_X: 200, MAX_X: 1000, MIN_Y: 0, MAX_Y: 600,
                                    MIN_R: 0, MAX_R: 800}),
        ]
        for position, flags, ranges in cases:
            with self.subTest(position):
                if os.path.exists(self.joy_log):
                    os.remove(self.joy_log)
                self.put_value(hex_value(record(CALIBRATED)))
                process = self.start(position)
                self.wine.press(FORM, CENTER)
                self.assertEqual(self.wine.ended(process), 0)
                self.assertEqual(self.stored(), ("REG_BINARY", record(ranges)))
                calls = self.joystick_calls()
                self.assertIn("joyGetDevCapsA(-1, 404)", calls)  # the driver's key
                self.assertIn(f"joyGetPosEx(0, size=52, flags=0x{flags:X})", calls)
                self.assertEqual(calls[-1], "joyConfigChanged(0)")

    def test_registry_error_keeps_the_window(self):
        self.put_value(reg_text(b"not a record"))
        process = self.start("600,300")
        self.wine.press(FORM, CENTER, closes=False)
        self.wine.wait("QRAX!")
        self.assert_box("QRAX!", b"Cannot read 'Joystick1Configuration': not binary data of "
                                 b"at most 112 bytes", [(1, b"OK")])
        self.wine.shot("QRAX!", "qrax-registry-error")
        self.wine.press("QRAX!", "OK")
        self.wine.wait(FORM, 0)
        self.assertNotIn("joyConfigChanged(0)", self.joystick_calls())
        self.wine.key(FORM, "esc")
        self.assertEqual(self.wine.ended(process), 0)
        self.assertEqual(self.stored(), ("REG_SZ", "not a record"))

    def test_cancel_touches_nothing(self):
        self.put_value(hex_value(record(CALIBRATED)))
        process = self.start("600,300")
        self.wine.press(FORM, CANCEL)
        self.assertEqual(self.wine.ended(process), 0)
        self.assertEqual(self.stored(), ("REG_BINARY", record(CALIBRATED)))
        self.assertEqual(self.joystick_calls(), [])


if __name__ == "__main__":
    unittest.main()
