"""discstart.exe under Wine: the launcher's questions, its answers' effects on the registry, and
the programs it starts (stand-ins that record how they were started)."""

import os
import shutil
import unittest

import wine_harness
from wine_harness import DELIVERY, TOOLS, WineTest, poll, reg_text

CAPTION = "Rotorvane"
YES, NO = "#6", "#7"
YES_NO = [(6, b"&Yes"), (7, b"&No")]

# The three questions, Windows-1252, as the launcher's texts give them.
DCOM_MISSING = (b" " * 6 + b"Rotorvane Necesita DCOM para Windows 95" + b" " * 8 + b"\n\n" +
                b" " * 5 + b"\xbfQuiere Instalar DCOM Ahora?")
GAME_INSTALLED = b"\n" + b" " * 3 + b"\xbfQuiere Comenzar Rotorvane Ahora?" + b" " * 3 + b"\n\n"
GAME_NOT_INSTALLED = b"\n" + b" " * 4 + b"\xbfQuiere Instalar Rotorvane Ahora?" + b" " * 3 + b"\n\n"

GAME_KEY = r"HKLM\Software\Brackenfield\Rotorvane"
RUN_ONCE = r"HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce"
RUN_ONCE_VALUE = "Brackenfield Rotorvane"
GAME_FOLDER = r"C:\Juegos\Rotorvane"
STAND_INS = {b"dcom95.exe", b"setup.exe", b"rotorvn.exe"}


class Launcher(WineTest):
    def setUp(self):
        super().setUp()
        w = self.wine
        # The disc: drive D: with the launcher, the DCOM installer and the setup program.
        self.disc = os.path.join(w.work, "disc")
        os.makedirs(self.disc)
        shutil.copy(os.path.join(DELIVERY, "discstart.exe"), self.disc)
        for name in ("dcom95.exe", "setup.exe"):
            shutil.copy(os.path.join(TOOLS, "started.exe"), os.path.join(self.disc, name))
        drive = os.path.join(w.state["prefix"], "dosdevices", "d:")
        if os.path.lexists(drive):
            os.remove(drive)
        os.symlink(self.disc, drive)
        # The installed game's folder.
        game = os.path.join(w.drive_c, "Juegos", "Rotorvane", "rotorvn")
        os.makedirs(game, exist_ok=True)
        shutil.copy(os.path.join(TOOLS, "started.exe"), os.path.join(game, "rotorvn.exe"))
        self.started_log = os.path.join(w.work, "started.log")
        w.delete_key(r"HKLM\Software\Brackenfield")
        w.delete_value(RUN_ONCE, RUN_ONCE_VALUE)

    def tearDown(self):
        self.wine.delete_value(RUN_ONCE, RUN_ONCE_VALUE)

    def launch(self, ole="builtin"):
        """Starts the launcher from the disc; ole "disabled" makes ole32.dll fail to load."""
        env = {"KZ_STARTED_LOG": wine_harness.windows_path(self.started_log)}
        if ole == "disabled":
            env["WINEDLLOVERRIDES"] = self.wine.env["WINEDLLOVERRIDES"] + ";ole32=d"
        return self.wine.start(r"D:\discstart.exe", env=env)

    def started(self, expected):
        """(program, command line, folder) of each program started, once as many as expected
        have recorded themselves and none of them runs any more."""
        def settled():
            return (len(self.read_started()) >= len(expected) and
                    not self.wine.running(STAND_INS))
        poll(settled)
        return self.read_started()

    def read_started(self):
        if not os.path.exists(self.started_log):
            return []
        with open(self.started_log, "rb") as f:
            return [tuple(line.split(b"\t")) for line in f.read().splitlines()]

    def answer(self, question, button, shot=None):
        self.wine.wait(CAPTION)
        self.assert_box(CAPTION, question, YES_NO)
        if shot:
            self.wine.shot(CAPTION, shot)
        self.wine.press(CAPTION, button)

    def test_game_questions(self):
        setup = (rb"D:\setup.exe", rb'"D:\setup.exe"', b"D:\\")
        game_exe = GAME_FOLDER.encode() + rb"\rotorvn\rotorvn.exe"
        game = (game_exe, b'"' + game_exe + b'"', GAME_FOLDER.encode() + rb"\rotorvn")
        installed = [b"[" + GAME_KEY.replace("HKLM", "HKEY_LOCAL_MACHINE").encode() + b"]",
                     b'"Installation Path"=' + reg_text(GAME_FOLDER.encode())]
        not_text = [installed[0], b'"Installation Path"=dword:00000001']
        cases = [
            ("installed, yes", installed, GAME_INSTALLED, YES, [game], "discstart-game"),
            ("installed, no", installed, GAME_INSTALLED, NO, [], None),
            ("not installed, yes", [], GAME_NOT_INSTALLED, YES, [setup], "discstart-setup"),
            ("not installed, no", [], GAME_NOT_INSTALLED, NO, [], None),
            ("path not text", not_text, GAME_NOT_INSTALLED, NO, [], None),
        ]
        for name, registry, question, button, started, shot in cases:
            with self.subTest(name):
                self.wine.delete_key(r"HKLM\Software\Brackenfield")
                if registry:
                    self.wine.import_registry(registry)
                if os.path.exists(self.started_log):
                    os.remove(self.started_log)
                launcher = self.launch()
                self.answer(question, button, shot)
                self.assertEqual(self.wine.ended(launcher), 0)
                self.assertEqual(self.started(started), started)
                self.assertIsNone(self.wine.query(RUN_ONCE, RUN_ONCE_VALUE))

    def test_dcom_missing_yes_installs_and_runs_again(self):
        launcher = self.launch(ole="disabled")
        self.answer(DCOM_MISSING, YES, "discstart-dcom")
        self.assertEqual(self.wine.ended(launcher), 0)
        dcom = [(rb"D:\dcom95.exe", rb'"D:\dcom95.exe" /q:u', b"D:\\")]
        self.assertEqual(self.started(dcom), dcom)
        self.assertEqual(self.wine.query(RUN_ONCE, RUN_ONCE_VALUE),
                         ("REG_SZ", r'"D:\discstart.exe"'))

    def test_dcom_missing_no_goes_on(self):
        launcher = self.launch(ole="disabled")
        self.answer(DCOM_MISSING, NO)
        self.answer(GAME_NOT_INSTALLED, NO)
        self.assertEqual(self.wine.ended(launcher), 0)
        self.assertEqual(self.started([]), [])
        self.assertIsNone(self.wine.query(RUN_ONCE, RUN_ONCE_VALUE))


if __name__ == "__main__":
    unittest.main()
