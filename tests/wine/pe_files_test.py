"""The delivered PE files, read from the files: 32-bit Windows GUI images for Windows 4.0, with
the runtime linked in, and the imports, exports and resources that the programs stand on."""

import os
import re
import unittest

from pe_file import (RT_BITMAP, RT_DIALOG, RT_GROUP_ICON, RT_ICON, RT_STRING, PeFile,
                     bitmap_size, dialog_template, string_table)

DELIVERY = os.environ.get("KZ_DELIVERY_DIR", "")
LANG_ENGLISH_US = 0x409
LANG_CHINESE_TAIWAN = 0x404
STRINGS_RC = os.environ.get("KZ_CPL_STRINGS_RC", "")

# Libraries of the C++ toolchain that a program with a static runtime does not need.
TOOLCHAIN_DLLS = {"LIBSTDC++-6.DLL", "LIBGCC_S_DW2-1.DLL", "LIBWINPTHREAD-1.DLL"}


def load(name):
    return PeFile(os.path.join(DELIVERY, name))


class Program(unittest.TestCase):
    def check_program(self, pe, calls):
        self.assertEqual(pe.machine, 0x14C)  # i386
        self.assertEqual(pe.subsystem, 2)    # Windows GUI
        self.assertEqual(pe.subsystem_version, (4, 0))
        imports = pe.imports()
        self.assertFalse(TOOLCHAIN_DLLS & set(imports))
        for library, names in calls.items():
            self.assertLessEqual(set(names), set(imports.get(library, [])), library)

    def test_discstart(self):
        pe = load("discstart.exe")
        self.check_program(pe, {
            "KERNEL32.DLL": ["GetModuleFileNameA", "SetCurrentDirectoryA", "GetSystemDirectoryA",
                             "LoadLibraryA", "GetProcAddress", "FreeLibrary", "CreateProcessA"],
            "USER32.DLL": ["MessageBoxA"],
            "ADVAPI32.DLL": ["RegOpenKeyExA", "RegCreateKeyExA", "RegQueryValueExA",
                             "RegSetValueExA", "RegCloseKey"],
        })
        self.assertEqual(pe.exports(), [])

    def test_qrax(self):
        pe = load("qrax.exe")
        self.check_program(pe, {
            "WINMM.DLL": ["joyGetDevCapsA", "joyGetPosEx", "joyConfigChanged"],
            "USER32.DLL": ["MessageBoxA"],
            "ADVAPI32.DLL": ["RegOpenKeyExA", "RegCreateKeyExA", "RegQueryValueExA",
                             "RegSetValueExA", "RegCloseKey"],
        })
        resources = pe.resources()
        bitmaps = {name: bitmap_size(data) for (kind, name, _), data in resources.items()
                   if kind == RT_BITMAP}
        # The banner fills the image of 207 x 47; the glyphs: one state, and two side by side.
        self.assertEqual({k: v[:2] for k, v in bitmaps.items()},
                         {101: (207, 47), 102: (18, 18), 103: (36, 18)})
        self.assertIn((RT_GROUP_ICON, 1, LANG_ENGLISH_US), resources)
        self.assertTrue(any(kind == RT_ICON for kind, _, _ in resources))


    def test_qvrxcpl(self):
        pe = load("QVRXCPL.dll")
        self.assertEqual(pe.machine, 0x14C)
        self.assertTrue(pe.characteristics & 0x2000)  # a library
        self.assertEqual(sorted(pe.exports()), ["DllCanUnloadNow", "DllGetClassObject"])
        imports = pe.imports()
        self.assertFalse(TOOLCHAIN_DLLS & set(imports))
        for library, names in {
            "GDI32.DLL": ["ExtEscape"],
            "COMCTL32.DLL": ["CreatePropertySheetPageA", "DestroyPropertySheetPage"],
            "VERSION.DLL": ["GetFileVersionInfoSizeA", "GetFileVersionInfoA", "VerQueryValueA"],
            "USER32.DLL": ["LoadStringA", "DialogBoxParamA", "MessageBoxA", "WinHelpA",
                           "RegisterWindowMessageA", "ExitWindowsEx"],
            "ADVAPI32.DLL": ["RegOpenKeyExA", "RegCreateKeyExA", "RegQueryValueExA",
                             "RegSetValueExA", "RegDeleteValueA"],
        }.items():
            self.assertLessEqual(set(names), set(imports.get(library, [])), library)

        resources = pe.resources()
        # The dialogs in English, of the sizes given, holding the controls named for them.
        dialogs = {
            101: (250, 220, {1057, 1053, 1010, 1054, 1003, 1019, 1004, 1056, 1009, 1252, 1253,
                             1066, 1022, 1023, 1058, 1016, 1059, 1017, 1060, 1018, 1061, 1062,
                             1006, 1067, 1020, 1126, 1128, 1132, 1130, 1133, 1001, 1254, 1221}),
            102: (250, 220, {1067, 1227, 1068, 1019, 1011, 1111, 1004}),
            204: (250, 220, {1178, 1219, 1171, 1172, 1173, 1152, 1154, 1156, 1155, 1137, 1222,
                             1223, 1224, 1225, 1177, 1176, 1004}),
            209: (200, 138, {1215, 1185, 1189, 1190, 1186, 1191, 1192, 1180, 1004, 1248}),
            210: (200, 138, {1214, 1206, 1181, 1004, 1249}),
            211: (200, 138, {1213, 1245, 1182, 1004, 1250}),
            265: (252, 127, {1, 2, 1264, 1265, 1275, 1260, 1256}),
            # The pages this edition does not create, and the dialogs no page opens.
            175: (250, 220, {1076, 1077, 1048, 1049, 1078, 1079, 1011, 1026, 1039, 1004, 1006,
                             1007, 1097, 1008, 1050, 1044, 1045, 1041, 1042, 1043}),
            180: (250, 220, {1076, 1077, 1048, 1049, 1078, 1079, 1011, 1026, 1039, 1004, 1006,
                             1007, 1097, 1008, 1050, 1044, 1045, 1041, 1042, 1043}),
            103: (250, 220, {1001, 1113, 1114, 1115, 1116, 1117, 1118, 1119}),
            105: (250, 220, {1094, 1095, 1096, 1082, 1083, 1084, 1085, 1086, 1087, 1088, 1089,
                             1090, 1091, 1092, 1123, 1124}),
            104: (200, 180, {1000, 1, 2}),
            110: (160, 60, {1}),
        }
        for ident, (width, height, controls) in dialogs.items():
            with self.subTest(dialog=ident):
                w, h, ids = dialog_template(resources[(RT_DIALOG, ident, LANG_ENGLISH_US)])
                self.assertEqual((w, h), (width, height))
                self.assertLessEqual(controls, set(ids))
        self.assertEqual({n for k, n, _ in resources if k == RT_DIALOG}, set(dialogs))

        # The pad's six pictures of 125 x 125 pixels, the other pictures, the pages' icon.
        bitmaps = {name: bitmap_size(data)[:2] for (kind, name, _), data in resources.items()
                   if kind == RT_BITMAP}
        self.assertEqual(set(bitmaps), {223, 224, 225, 238, 239, 240, 241, 242, 243, 263, 267,
                                        106, 107, 199, 201, 202})
        for pad in range(238, 244):
            self.assertEqual(bitmaps[pad], (125, 125))
        self.assertIn((RT_GROUP_ICON, 171, LANG_ENGLISH_US), resources)

        # Both string tables under the same ids. The loader takes a whole block of 16 ids from
        # the user's language when that language has it: every English id of a Chinese block
        # must be there in Chinese (string_table counts an empty entry as missing), and the
        # English-only ids are in the Chinese table only where their block is.
        english = string_table(resources, LANG_ENGLISH_US)
        chinese = string_table(resources, LANG_CHINESE_TAIWAN)
        self.assertEqual(english[533], "Zephron Dash + Solvek")
        self.assertEqual(english[537], "Monitor Control")
        self.assertEqual(english[613], "TV Features")
        self.assertLessEqual(set(chinese), set(english))
        chinese_blocks = {n for k, n, lang in resources
                          if k == RT_STRING and lang == LANG_CHINESE_TAIWAN}
        missing = {i for i in english if i // 16 + 1 in chinese_blocks and i not in chinese}
        self.assertEqual(missing, set())
        only_english = ({24, 25, 575, 600, 605, 607, 1268, 1269} | set(range(609, 620)) |
                        set(range(626, 684)))
        self.assertEqual(set(english) - set(chinese),
                         {i for i in only_english & set(english)
                          if i // 16 + 1 not in chinese_blocks})
        self.assertTrue(chinese)

    def test_string_tables_hold_the_logic_bytes(self):
        # The resource script written from the logic's tables gives each text as bytes (code
        # page 1252, then 950); the resource compiler turned them into UTF-16. Decoding the
        # resources back with the code pages must give the same bytes.
        resources = load("QVRXCPL.dll").resources()
        with open(STRINGS_RC, encoding="ascii") as f:
            script = f.read()
        for language, codec in ((LANG_ENGLISH_US, "cp1252"), (LANG_CHINESE_TAIWAN, "cp950")):
            block = script.split("STRINGTABLE")[1 if language == LANG_ENGLISH_US else 2]
            block = block.split("END")[0]
            written = {int(i): bytes(int(o, 8) if o else ord(c)
                                     for o, c in re.findall(r'\\([0-7]{3})|([^\\])', text))
                       for i, text in re.findall(r'(\d+), "(.*)"', block)}
            stored = {i: t.encode(codec) for i, t in string_table(resources, language).items()}
            self.assertEqual(stored, written, codec)


if __name__ == "__main__":
    unittest.main()
