"""The delivered PE files, read from the files: 32-bit Windows GUI images for Windows 4.0, with
the runtime linked in, and the imports, exports and resources that the programs stand on."""

import os
import unittest

from pe_file import RT_BITMAP, RT_GROUP_ICON, RT_ICON, PeFile, bitmap_size

DELIVERY = os.environ.get("KZ_DELIVERY_DIR", "")
LANG_ENGLISH_US = 0x409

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


if __name__ == "__main__":
    unittest.main()
