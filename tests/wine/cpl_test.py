"""QVRXCPL.dll under Wine, loaded by cpl_sheet.exe as the Display control panel loads it: with
Wine's display driver, which knows no escape 0x80DE, the extension offers no page; with a
scripted stand-in for those escapes its three pages appear in a property sheet, with real
dialogs and controls, and what they do reaches the stand-in and the registry."""

import os
import shutil
import subprocess
import unittest

from wine_harness import DELIVERY, TOOLS, WineTest, poll, reg_text, windows_path

SHEET = "Display Properties"
SYSTEM = r"C:\windows\system32"
DISPLAY_SETTINGS = r"HKCC\Display\Settings"
PRODUCT_KEY = r"HKLM\Software\Korvane Semiconductor\Quillon 95"
DRIVER_KEY = r"HKLM\Software\Korvane Semiconductor\Driver"
PSM_SETCURSEL = 0x400 + 101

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


class Extension(WineTest):
    def setUp(self):
        super().setUp()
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

    def open_sheet(self, standin):
        args = [SYSTEM + r"\QVRXCPL.dll"] + (["--driver-standin"] if standin else [])
        env = {}
        if standin:
            script = os.path.join(self.wine.work, "escapes.txt")
            with open(script, "w") as f:
                f.write(ESCAPES)
            env = {"KZ_ESCAPE_SCRIPT": windows_path(script),
                   "KZ_ESCAPE_LOG": windows_path(self.escape_log)}
        with open(self.output, "wb") as out:
            sheet = os.path.join(TOOLS, "cpl_sheet.exe")
            return subprocess.Popen([*self.wine.loader, sheet, *args],
                                    env=dict(self.wine.env, **env), stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.DEVNULL)

    def said(self):
        with open(self.output, "rb") as f:
            return f.read().decode("latin-1").splitlines()

    def escapes(self):
        if not os.path.exists(self.escape_log):
            return []
        with open(self.escape_log) as f:
            return f.read().splitlines()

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


if __name__ == "__main__":
    unittest.main()
