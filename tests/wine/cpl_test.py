"""QVRXCPL.dll under Wine, loaded by cpl_sheet.exe as the Display control panel loads it: with
Wine's display driver, which knows no escape 0x80DE, the extension offers no page; with a
scripted stand-in for those escapes its three pages appear in a property sheet, with real
dialogs and controls, and what they do reaches the stand-in and the registry."""

import contextlib
import os
import shutil
import subprocess
import time
import unittest

import wine_session
from wine_harness import DELIVERY, TOOLS, Session, WineTest, poll, reg_text, windows_path

SHEET = "Display Properties"
SYSTEM = r"C:\windows\system32"
DISPLAY_SETTINGS = r"HKCC\Display\Settings"
PRODUCT_KEY = r"HKLM\Software\Korvane Semiconductor\Quillon 95"
DRIVER_KEY = r"HKLM\Software\Korvane Semiconductor\Driver"
PSM_SETCURSEL = 0x400 + 101
APPLY = "#12321"  # the sheet's Apply button
WM_SYSCOMMAND, SC_CLOSE = 0x112, 0xF060  # the title bar's close button

# What the stand-in driver reports: rates 60, 72 and 75 with 72 set, 64 x 64 KB of memory, BIOS
# 1.2.3 build 4, the device 0x3B45 with the 3D add-in, the composite TV output on, NTSC.
ESCAPES = """IC 1
QR 72 60 72 75 255
MS 64
BV 1 2 3 4
ID 0 0x3B45
VG 1 1
TS 0x03
TR 0 5
TR 2 1
TR 3 12
TR 4 70
TR 8 0x80
"""


def keys(text):
    return text.replace("HKLM", "HKEY_LOCAL_MACHINE").replace("HKCC", "HKEY_CURRENT_CONFIG")


@contextlib.contextmanager
def session_of_depth(depth):
    """A Wine session of its own on an X screen of `depth` bits a pixel, while the block runs."""
    saved = {name: os.environ.get(name) for name in ("KZ_WINE_SESSION", "KZ_WINE_DEPTH")}
    os.environ["KZ_WINE_SESSION"] = wine_session.session_dir() + f"-{depth}-bit"
    os.environ["KZ_WINE_DEPTH"] = str(depth)
    try:
        wine_session.start()
        yield
    finally:
        wine_session.stop()
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


class Extension(WineTest):
    def setUp(self):
        super().setUp()
        self.prepare()

    def prepare(self):
        """The extension, the version stand-ins and the settings in the session's prefix."""
        w = self.wine
        system = os.path.join(w.drive_c, "windows", "system32")
        shutil.copy(os.path.join(DELIVERY, "QVRXCPL.dll"), system)
        shutil.copy(os.path.join(TOOLS, "velran_version.dll"), os.path.join(system, "VELRAN.DRV"))
        shutil.copy(os.path.join(TOOLS, "ferric_version.dll"),
                    os.path.join(system, "FERRIC2X.DLL"))
        for key in (DISPLAY_SETTINGS, r"HKLM\Software\Korvane Semiconductor"):
            w.delete_key(key)
        w.import_registry([
            b"[" + keys(DISPLAY_SETTINGS).encode() + b"]",
            b'"Resolution"="800,600"', b'"BitsPerPixel"="16"',
            b"[" + keys(PRODUCT_KEY).encode() + b"]",
            b'"Mfg"=' + reg_text(b"Korvane"), b'"GAMMA_ON/OFF"="1"', b'"CHROMA_ON/OFF"="0"',
        ])
        self.output = os.path.join(w.work, "sheet.out")
        self.escape_log = os.path.join(w.work, "escapes.log")

    def open_sheet(self, standin, options=()):
        args = [SYSTEM + r"\QVRXCPL.dll", *(["--driver-standin"] if standin else []), *options]
        env = {}
        if standin:
            script = os.path.join(self.wine.work, "escapes.txt")
            with open(script, "w") as f:
                f.write(ESCAPES)
            env = {"KZ_ESCAPE_SCRIPT": windows_path(script),
                   "KZ_ESCAPE_LOG": windows_path(self.escape_log)}
        with open(self.output, "wb") as out:
            sheet = os.path.join(TOOLS, "cpl_sheet.exe")
            harness = subprocess.Popen([*self.wine.loader, sheet, *args],
                                       env=dict(self.wine.env, **env), stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=subprocess.DEVNULL)
        # A test that fails half-way leaves no sheet behind for the next one.
        self.addCleanup(lambda: harness.poll() is None and harness.kill())
        return harness

    def open_pages(self, *args):
        """cpl_pages.exe, the harness of the pages and dialogs this edition does not create."""
        script = os.path.join(self.wine.work, "escapes.txt")
        with open(script, "w") as f:
            f.write(ESCAPES)
        env = {"KZ_ESCAPE_SCRIPT": windows_path(script),
               "KZ_ESCAPE_LOG": windows_path(self.escape_log)}
        with open(self.output, "wb") as out:
            harness = subprocess.Popen([*self.wine.loader, os.path.join(TOOLS, "cpl_pages.exe"),
                                        *args],
                                       env=dict(self.wine.env, **env), stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: harness.poll() is None and harness.kill())
        return harness

    def said(self):
        with open(self.output, "rb") as f:
            return f.read().decode("latin-1").splitlines()

    def escapes(self):
        if not os.path.exists(self.escape_log):
            return []
        with open(self.escape_log) as f:
            return f.read().splitlines()

    def controls(self, title):
        """{control id: child window} of the visible child windows of `title`."""
        return {c.id: c for c in self.wine.window(title)[1] if c.visible}

    def shown(self, standin=True, options=()):
        """The sheet, opened and up."""
        harness = self.open_sheet(standin, options)
        self.wine.wait(SHEET)
        self.assertTrue(poll(lambda: "sheet shown" in self.said()))
        return harness

    def to_page(self, index, control):
        """Makes the sheet's page `index` current and waits until its `control` shows."""
        self.wine.probe("post", SHEET, str(PSM_SETCURSEL), str(index), "0")
        self.assertTrue(poll(lambda: control in self.controls(SHEET)))

    def escapes_after(self, mark, expected, seconds=10):
        """Whether the escape log, from its entry `mark` on, comes to hold `expected` in order
        (other entries may come between)."""
        def holds():
            it = iter(self.escapes()[mark:])
            return all(any(e == want for e in it) for want in expected)
        return poll(holds, seconds)

    def texts(self, title, ids):
        """{control id: text} of the visible child windows of `title` with those ids."""
        _, children = self.wine.window(title)
        return {c.id: c.text for c in children if c.visible and c.id in ids}

    def test_wine_driver_gets_no_pages(self):
        harness = self.open_sheet(standin=False)
        self.assertEqual(self.wine.ended(harness), 0)
        self.assertEqual(self.said(), [
            "DllGetClassObject(other class) = 0x80040111",
            "DllGetClassObject = 0x00000000",
            "CreateInstance = 0x00000000",
            "AddPages = 0x00000000",
            "pages 0",
            "hidden window yes",
            "DllCanUnloadNow = 0x00000001",  # the hidden window runs the library's code
        ])

    def test_display_settings_missing(self):
        self.wine.delete_key(DISPLAY_SETTINGS)
        harness = self.open_sheet(standin=False)
        self.wine.wait("Quillon 95")
        self.assert_box("Quillon 95", b"I have encountered problems in getting Desktop "
                        b"information.  Please be aware that information shown maybe incorrect.",
                        [(1, b"OK")])
        self.wine.shot("Quillon 95", "cpl-desktop-problem")
        self.wine.press("Quillon 95", "OK")
        self.assertEqual(self.wine.ended(harness), 0)
        self.assertIn("pages 0", self.said())

    def test_pages_on_the_scripted_driver(self):
        w = self.wine
        harness = self.open_sheet(standin=True)
        w.wait(SHEET)
        self.assertTrue(poll(lambda: "sheet shown" in self.said()))
        self.assertEqual(self.said()[:9], [
            "escapes: stand-in",
            "DllGetClassObject(other class) = 0x80040111",
            "DllGetClassObject = 0x00000000",
            "CreateInstance = 0x00000000",
            "AddPages = 0x00000000",
            "pages 3",
            "hidden window yes",
            'tab 0 "Zephron Dash + Solvek"',
            'tab 1 "Monitor Control"',
        ])
        self.assertIn('tab 2 "TV Features"', self.said())

        # The card page: labels from the string table, values from the driver and the files.
        card = {1053: b"Driver Version :", 1010: b"4.03.00 (Build 1101).",
                1054: b"Colors :", 1003: b"65K colors (16 bpp).",
                1019: b"Resolution :", 1004: b"800 x 600.",
                1056: b"Quillon's Version :", 1009: b"0.00.00.",
                1252: b"Ferric Version :", 1253: b"1.02.03.",
                1066: b"Refresh Rate Set To :", 1022: b"72 Hz.",
                1023: b"Korvane Solvek Card Information",
                1058: b"Memory Size :", 1016: b"4.0 MB.",
                1059: b"BIOS Version :", 1017: b"1.02.03 (Build 04).",
                1060: b"Manufacturer :", 1018: b"Korvane.",
                1062: b"Desktop Gamma :", 1006: b"Enabled.",
                1067: b"Video Chroma :", 1020: b"Disabled.",
                1128: b"TV Monitor :", 1132: b"Composite.",
                1130: b"TV Features :", 1133: b"On.",
                1057: b"Driver Information", 1061: b"Korvane Features",
                1126: b"Korvane TV Features", 1254: b"Performance", 1221: b"&Help"}
        self.assertEqual(self.texts(SHEET, set(card)), card)
        w.shot(SHEET, "cpl-card")

        # The monitor page: the mode and the rates.
        w.probe("post", SHEET, str(PSM_SETCURSEL), "1", "0")
        self.assertTrue(poll(lambda: 1011 in self.texts(SHEET, {1011})))
        monitor = {1067: b"Screen Centering", 1068: b"Refresh Rate Override",
                   1019: b"Current resolution : 800 x 600", 1011: b"72 hz",
                   1111: b"Override monitor manufacturer's refresh rates, at your own risk.",
                   1004: b"&Help"}
        self.assertEqual(self.texts(SHEET, set(monitor)), monitor)
        w.shot(SHEET, "cpl-monitor")

        # The TV page: its status, a press on the pad's top arrow, the contrast dialog.
        w.probe("post", SHEET, str(PSM_SETCURSEL), "2", "0")
        self.assertTrue(poll(lambda: 1176 in self.texts(SHEET, {1176})))
        tv = {1178: b"TV Centering", 1171: b"TV Enable", 1172: b"On", 1173: b"Off",
              1152: b"Display Tuning", 1154: b"&Sharpness", 1156: b"&Fine Tuning",
              1155: b"&Contrast", 1137: b"TV Setup",
              1222: b"TV type is configured for :", 1223: b"NTSC.",
              1224: b"Video output is auto detected as :", 1225: b"Composite.",
              1177: b"Current display resolution :", 1176: b"800x600x16"}
        self.assertEqual(self.texts(SHEET, set(tv)), tv)
        w.probe("click", SHEET, "1219", "62", "10")
        self.assertTrue(poll(lambda: self.escapes()[-2:] == ["TW 5 13", "TW 5 15"]))
        w.shot(SHEET, "cpl-tv")

        w.press(SHEET, "#1155", closes=False)
        w.wait("Contrast")
        self.assertEqual([c.text for c in w.window("Contrast")[1] if c.text], [
            b"Please observe your TV while making adjustments.", b"Low", b"High", b"&OK",
            b"&Cancel", b"&Default"])
        w.shot("Contrast", "cpl-contrast")
        w.press("Contrast", "#1250", closes=False)
        self.assertTrue(poll(lambda: self.escapes()[-1:] == ["TW 4 61"]))
        w.press("Contrast", "#1182")
        self.assertEqual(w.query(DRIVER_KEY + r"\TV Features", "Contrast"), ("REG_SZ", "3D"))

        # OK applies every page: the monitor page stores the selected rate and asks twice.
        w.press(SHEET, "OK", closes=False)
        w.wait("Monitor Control")
        self.assert_box("Monitor Control",
                        b"The new refresh rates will now be used, if your\nscreen becomes "
                        b"distorted after the new refresh\nrates are set, press 'ESC' to revert "
                        b"back to the\nprevious DISPLAY type.", [(1, b"OK")])
        w.press("Monitor Control", "OK")
        w.wait("Monitor Control")
        self.assert_box("Monitor Control",
                        b"The new refresh rates have now been set,\nclick OK if the desktop is "
                        b"displayed properly\nor CANCEL if your screen is distorted.",
                        [(1, b"OK"), (2, b"Cancel")])
        w.press("Monitor Control", "OK")
        self.assertEqual(self.wine.ended(harness), 0)
        self.assertEqual(self.said()[-2:], ["sheet closed", "DllCanUnloadNow = 0x00000001"])
        self.assertIn("SM 8 0", self.escapes())
        self.assertEqual(w.query(DRIVER_KEY + r"\Current Refresh Rates", "800x600x16"),
                         ("REG_SZ", "72"))
        self.assertEqual(w.query(DRIVER_KEY + r"\TV Features", "800x600x16"),
                         ("REG_SZ", "1,0,0,0"))

    def test_apply_then_cancel(self):
        # With the Apply button: the override is stored at once, Apply stores the TV centring
        # and runs the monitor page's rate step, and Cancel after Apply returns to what Apply
        # left.
        w = self.wine
        harness = self.shown(options=["--apply"])
        override = (DRIVER_KEY + r"\Override Refresh Rates", "800x600x16")
        self.to_page(1, 1011)
        w.press(SHEET, "#1111", closes=False)
        self.assertTrue(poll(lambda: w.query(*override) == ("REG_SZ", "1")))
        self.assertTrue(self.controls(SHEET)[1111].checked)

        self.to_page(2, 1176)
        mark = len(self.escapes())
        for _ in range(2):
            w.probe("click", SHEET, "1219", "62", "10")  # the top arrow
        self.assertTrue(self.escapes_after(mark, ["TW 5 13", "TW 5 15", "TW 5 13", "TW 5 15"]))

        # Apply: the monitor page has no stored rate, stores the selected 72 and, the override
        # being checked, warns; Cancel there takes the rate back out (no "0", no mode set).
        mark = len(self.escapes())
        w.press(SHEET, APPLY, closes=False)
        w.wait("Monitor Control")
        box = self.wine.window("Monitor Control")[1]
        self.assertIn(b"This refresh rate is not recomended by  the monitor's", b"".join(
            c.text for c in box))
        w.press("Monitor Control", "Cancel")
        tv = (DRIVER_KEY + r"\TV Features", "800x600x16")
        self.assertTrue(poll(lambda: w.query(*tv) == ("REG_SZ", "2,0,0,0")))
        self.assertTrue(self.escapes_after(mark, ["SC -> 0"]))
        self.assertIsNone(w.query(DRIVER_KEY + r"\Current Refresh Rates", "800x600x16"))
        self.assertFalse([e for e in self.escapes()[mark:] if e.startswith("SM")])
        w.shot(SHEET, "cpl-tv-applied")

        # One more click to the right, then the sheet's Cancel: one strobe back to the left, the
        # applied counts stored again, the override as it was at opening.
        mark = len(self.escapes())
        w.probe("click", SHEET, "1219", "112", "62")
        self.assertTrue(self.escapes_after(mark, ["TW 5 11", "TW 5 15"]))
        mark = len(self.escapes())
        w.press(SHEET, "Cancel")
        self.assertEqual(self.wine.ended(harness), 0)
        self.assertTrue(self.escapes_after(mark, ["TW 5 7", "TW 5 15"]))
        self.assertEqual(w.query(*tv), ("REG_SZ", "2,0,0,0"))
        self.assertEqual(w.query(*override), ("REG_SZ", ""))

    def test_performance_dialog(self):
        w = self.wine
        harness = self.shown()
        w.press(SHEET, "#1254", closes=False)
        w.wait("Performance")
        boxes = self.controls("Performance")
        self.assertEqual(boxes[1260].text, b"Allow PCI Retries.")
        self.assertEqual(boxes[1256].text, b"Force all fullscreen 3D modes to 60hz.")
        self.assertFalse(boxes[1256].checked or boxes[1260].checked)
        w.shot("Performance", "cpl-performance")

        # Full-screen 3D at 60 Hz is stored at once; PCI retries on OK, with the restart question.
        w.press("Performance", "#1256", closes=False)
        at60 = (DRIVER_KEY + r"\Current Refresh Rates", "FullScreen3DOverride")
        self.assertTrue(poll(lambda: w.query(*at60) == ("REG_SZ", "60")))
        w.press("Performance", "#1260", closes=False)
        self.assertTrue(poll(lambda: self.controls("Performance")[1260].checked))
        self.assertTrue(self.controls("Performance")[1256].checked)
        w.press("Performance", "#1", closes=False)
        w.wait("System Settings Change")
        question = self.wine.window("System Settings Change")[1]
        self.assertEqual([c.text for c in question if c.cls == b"Static" and c.text],
                         [b"You must restart your computer before the new settings will take "
                          b"effect.\n\nDo you want to restart your conputer now?"])
        self.assertEqual([c.id for c in question if c.cls == b"Button"], [6, 7])  # Yes, No
        w.shot("System Settings Change", "cpl-restart-question")
        w.press("System Settings Change", "#7")
        self.assertTrue(w.gone("Performance"))
        settings = DRIVER_KEY + r"\HW Acceleration Settings"
        self.assertEqual(w.query(settings, "EnableFIFOWaits"), ("REG_SZ", "1"))
        self.assertEqual(w.query(settings, "DisableCacheControl"), ("REG_SZ", "0"))

        # Default clears what is stored at once; Cancel leaves the rest.
        w.press(SHEET, "#1254", closes=False)
        w.wait("Performance")
        self.assertTrue(self.controls("Performance")[1260].checked)
        w.press("Performance", "#1264", closes=False)
        self.assertTrue(poll(lambda: w.query(*at60) is None))
        w.press("Performance", "#2", closes=False)
        self.assertTrue(w.gone("Performance"))
        self.assertEqual(w.query(settings, "EnableFIFOWaits"), ("REG_SZ", "1"))
        w.press(SHEET, "Cancel")
        self.assertEqual(self.wine.ended(harness), 0)

    def test_tv_switch_and_sharpness(self):
        w = self.wine
        harness = self.shown()
        self.to_page(2, 1176)
        followers = (1219, 1154, 1156, 1155)
        for radio, switch, enabled in ((1173, "TC 1", False), (1172, "TC 0", True)):
            mark = len(self.escapes())
            w.press(SHEET, f"#{radio}", closes=False)
            self.assertTrue(self.escapes_after(mark, [switch]))
            self.assertTrue(poll(lambda: all(self.controls(SHEET)[i].enabled == enabled
                                             for i in followers)), radio)
            self.assertTrue(self.controls(SHEET)[radio].checked)

        # The sharpness dialog: composite, register 2 = 1 (High) and register 8 = 0x80 (On).
        for close in ("esc", "title bar"):
            w.press(SHEET, "#1154", closes=False)
            w.wait("Sharpness ")
            boxes = self.controls("Sharpness ")
            self.assertTrue(boxes[1190].checked and boxes[1191].checked, close)
            if close == "esc":
                w.shot("Sharpness ", "cpl-sharpness")
            mark = len(self.escapes())
            w.press("Sharpness ", "#1189", closes=False)  # Low
            w.press("Sharpness ", "#1192", closes=False)  # enhanced text off
            self.assertTrue(self.escapes_after(mark, ["TW 2 0", "TW 8 0"]))
            self.assertTrue(poll(lambda: self.controls("Sharpness ")[1192].checked))
            mark = len(self.escapes())
            if close == "esc":
                w.key("Sharpness ", "esc")
            else:
                w.probe("post", "Sharpness ", str(WM_SYSCOMMAND), str(SC_CLOSE), "0")
            self.assertTrue(w.gone("Sharpness "), close)
            # Both put the encoder back as it was at opening, as Cancel does.
            self.assertTrue(self.escapes_after(mark, ["TW 2 1", "TW 8 128"]), close)
        self.assertIsNone(w.query(DRIVER_KEY + r"\TV Features", "Sharpness"))
        w.press(SHEET, "Cancel")
        self.assertEqual(self.wine.ended(harness), 0)

    def test_trackbar_scrolling(self):
        # Keys on the trackbars scroll them as the user does: each step reaches the encoder.
        w = self.wine
        harness = self.shown()
        self.to_page(2, 1176)
        w.press(SHEET, "#1156", closes=False)
        w.wait("Fine Tuning")
        self.assertTrue(poll(lambda: 1206 in self.controls("Fine Tuning")))
        for key, write in (("right", "TW 3 13"), ("home", "TW 3 0"), ("end", "TW 3 15"),
                           ("left", "TW 3 14")):
            mark = len(self.escapes())
            w.key("Fine Tuning", key, 1206)
            self.assertTrue(self.escapes_after(mark, [write]), key)
        w.shot("Fine Tuning", "cpl-fine-tuning")
        w.press("Fine Tuning", "#1181")
        self.assertEqual(w.query(DRIVER_KEY + r"\TV Features", "Fine Tuning"), ("REG_SZ", "E"))

        w.press(SHEET, "#1155", closes=False)
        w.wait("Contrast")
        for key, write in (("left", "TW 4 69"), ("end", "TW 4 100"), ("pgup", "TW 4 91")):
            mark = len(self.escapes())
            w.key("Contrast", key, 1245)
            self.assertTrue(self.escapes_after(mark, [write]), key)
        mark = len(self.escapes())
        w.press("Contrast", "#1004")  # Cancel: the value at opening
        self.assertTrue(self.escapes_after(mark, ["TW 4 70"]))
        self.assertIsNone(w.query(DRIVER_KEY + r"\TV Features", "Contrast"))
        w.press(SHEET, "Cancel")
        self.assertEqual(self.wine.ended(harness), 0)

    def test_refused_page(self):
        # The sheet refuses the second page: the offering ends with E_FAIL, the first page
        # stays, the third is not offered.
        harness = self.shown(options=["--refuse", "1"])
        said = self.said()
        self.assertEqual(said[said.index("refused page 1") + 1:][:3], [
            "AddPages = 0x80004005", "pages 1", "hidden window yes"])
        self.assertEqual([line for line in said if line.startswith("tab ")],
                         ['tab 0 "Zephron Dash + Solvek"'])
        self.wine.shot(SHEET, "cpl-refused-page")
        self.wine.press(SHEET, "Cancel")
        self.assertEqual(self.wine.ended(harness), 0)

    def test_keyed_pictures_on_a_16_bit_screen(self):
        # At 16 bits a loaded picture's pixels are not the resource's exact colours: the key
        # colour must still be transparent, so the corners of the card picture (light grey key)
        # and of the pad (red key) show the page under them.
        with session_of_depth(16):
            self.wine = Session(self.id().split(".")[-1])
            self.prepare()
            w = self.wine
            harness = self.shown()
            for page, control in ((0, 1001), (1, 1227)):
                self.to_page(page, 1011 if page else 1254)
                name = "cpl-16-bit-card" if page == 0 else "cpl-16-bit-monitor"
                w.shot(SHEET, name)
                x, y = self.wine_rect(control)
                at = w.pixels(SHEET)
                page_colour = at(x - 3, y + 1)  # beside the picture
                for corner in ((x + 1, y + 1), (x + 2, y + 3)):
                    self.assertEqual(at(*corner), page_colour, (name, corner))
                self.assertNotEqual(at(x + 62, y + 22) if page else at(x + 20, y + 20),
                                    page_colour, name)  # the picture itself was drawn
            w.press(SHEET, "Cancel")
            self.assertEqual(w.ended(harness), 0)

    def test_further_pages_and_dialogs(self):
        # The pages of rows 2 to 5 in a sheet of their own, on the extension's module.
        w = self.wine
        harness = self.open_pages("--rows", "2", "3", "4", "5")
        w.wait(SHEET)
        self.assertTrue(poll(lambda: "sheet shown" in self.said()))
        self.assertIn("pages 4", self.said())
        self.assertTrue(poll(lambda: 1076 in self.controls(SHEET)))
        gamma = self.controls(SHEET)
        self.assertEqual(gamma[1075].text, b"Desktop Gamma Control")
        self.assertEqual(gamma[1076].text, b"On")
        self.assertEqual(len({i for i in gamma if i in {1011, 1026, 1039, 1008}}), 4)
        w.press(SHEET, "#1076", closes=False)
        w.press(SHEET, "#1078", closes=False)  # the curve editor
        self.assertTrue(poll(lambda: self.controls(SHEET)[1078].checked))
        w.shot(SHEET, "cpl-gamma")
        w.press(SHEET, APPLY, closes=False)
        self.assertTrue(poll(lambda: w.query(PRODUCT_KEY, "GAMMA_CURVE_ON/OFF") ==
                             ("REG_SZ", "1")))
        self.assertEqual(w.query(PRODUCT_KEY, "GAMMA_ON/OFF"), ("REG_SZ", "1"))
        self.assertEqual(w.query(PRODUCT_KEY, "GAMMA_Red_Line"), ("REG_SZ", "0 0 0 0"))

        self.to_page(1, 1076)
        self.assertEqual(self.controls(SHEET)[1075].text, b"Video Chroma  Control")
        w.shot(SHEET, "cpl-chroma")

        # The virtual desktop at 800 x 600: switched on, the trackbar's choice is stored.
        self.to_page(2, 1115)
        desktop = self.controls(SHEET)
        self.assertEqual(desktop[1115].text, b"Virtual Desktop")
        self.assertEqual(desktop[1114].text, b"Virtual Resolution : 800x600")
        w.press(SHEET, "#1115", closes=False)
        self.assertTrue(poll(lambda: self.controls(SHEET)[1113].enabled))
        w.shot(SHEET, "cpl-virtual-desktop")

        self.to_page(3, 1082)
        switches = self.controls(SHEET)
        self.assertEqual(switches[1094].text, b"Hardware Acceleration")
        self.assertEqual(switches[1124].text, b"Disable Brimlow")
        w.press(SHEET, "#1083", closes=False)
        self.assertTrue(poll(lambda: self.controls(SHEET)[1083].checked))
        w.shot(SHEET, "cpl-acceleration")
        w.press(SHEET, "OK")
        self.assertEqual(w.ended(harness), 0)
        settings = DRIVER_KEY + r"\HW Acceleration Settings"
        self.assertEqual(w.query(settings, "DisCdCd"), ("REG_SZ", "1"))
        self.assertEqual(w.query(settings, "DisBrimlow"), ("REG_SZ", "0"))
        with open(os.path.join(w.drive_c, "windows", "velran.ini"), "rb") as f:
            self.assertIn(b"VisibleResolution=800x600", f.read())

        # The cursor-colour dialog: three scroll bars made at its start, one moved by a key.
        harness = self.open_pages("--dialog", "104")
        w.wait("Cursor Color")
        bars = [c for c in w.window("Cursor Color")[1] if c.cls.lower() == b"scrollbar"]
        self.assertEqual([c.id for c in bars], [0, 1, 2])
        w.shot("Cursor Color", "cpl-cursor-colour")
        # WM_HSCROLL from the bars as they send it: line right on the first, page right on the
        # second (which the dialog takes 15 down).
        for bar, code in ((bars[0], 1), (bars[1], 3)):
            w.probe("post", "Cursor Color", "0x114", str(code), str(int(bar.handle, 16)))
        time.sleep(0.5)
        w.press("Cursor Color", "#1")
        self.assertEqual(w.ended(harness), 0)
        self.assertEqual(self.said()[-2:], ["dialog 104 = 1", "values 201 185 200"])

        harness = self.open_pages("--dialog", "110")
        w.wait("Quillon 95")
        w.shot("Quillon 95", "cpl-generic-dialog")
        w.probe("post", "Quillon 95", "16", "0", "0")  # WM_CLOSE
        self.assertEqual(w.ended(harness), 0)
        self.assertEqual(self.said()[-1:], ["dialog 110 = 1"])

    def wine_rect(self, control):
        """The screen position of a control of the sheet (it need not be visible)."""
        for c in self.wine.window(SHEET)[1]:
            if c.id == control:
                return c.rect[0], c.rect[1]
        raise AssertionError(f"no control {control}")


if __name__ == "__main__":
    unittest.main()
