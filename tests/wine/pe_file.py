"""Reads what the tests check in a 32-bit PE file: its header fields, the names it imports and
exports, and its resources."""

import struct

RT_BITMAP, RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON = 2, 3, 5, 6, 14


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe, = struct.unpack_from("<I", self.data, 0x3C)
        if self.data[:2] != b"MZ" or self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: not a PE file")
        self.machine, sections, _, _, _, optional_size, self.characteristics = \
            struct.unpack_from("<HHIIIHH", self.data, pe + 4)
        opt = pe + 24
        if struct.unpack_from("<H", self.data, opt)[0] != 0x10B:
            raise ValueError(f"{path}: not a 32-bit image")
        self.os_version = struct.unpack_from("<HH", self.data, opt + 40)
        self.subsystem_version = struct.unpack_from("<HH", self.data, opt + 48)
        self.subsystem, = struct.unpack_from("<H", self.data, opt + 68)
        count, = struct.unpack_from("<I", self.data, opt + 92)
        self.directories = [struct.unpack_from("<II", self.data, opt + 96 + 8 * i)
                            for i in range(count)]
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            _, vsize, vaddr, rsize, raw = struct.unpack_from("<8sIIII", self.data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, rsize), raw))

    def offset(self, rva):
        for vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise ValueError(f"address {rva:#x} lies in no section")

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def exports(self):
        """The names the file exports."""
        rva, size = self.directory(0)
        if not size:
            return []
        at = self.offset(rva)
        names, = struct.unpack_from("<I", self.data, at + 24)
        table = self.offset(struct.unpack_from("<I", self.data, at + 32)[0])
        return [self.cstring(struct.unpack_from("<I", self.data, table + 4 * i)[0])
                for i in range(names)]

    def imports(self):
        """{library name in capitals: [names imported by name]}."""
        rva, size = self.directory(1)
        found = {}
        at = self.offset(rva) if size else 0
        while size:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
            if not name:
                break
            names = []
            entry = self.offset(lookup or thunks)
            while True:
                value, = struct.unpack_from("<I", self.data, entry)
                if not value:
                    break
                if not value & 0x80000000:
                    names.append(self.cstring(value + 2))
                entry += 4
            found[self.cstring(name).upper()] = names
            at += 20
        return found

    def resources(self):
        """{(type, name, language): data}; types and names are numbers or strings."""
        rva, size = self.directory(2)
        if not size:
            return {}
        base = self.offset(rva)
        found = {}

        def entries(table):
            named, numbered = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + numbered):
                ident, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                if ident & 0x80000000:
                    at = base + (ident & 0x7FFFFFFF)
                    length, = struct.unpack_from("<H", self.data, at)
                    ident = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield ident, target

        for kind, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                for language, leaf in entries(languages & 0x7FFFFFFF):
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(data_rva)
                    found[(kind, name, language)] = self.data[at:at + data_size]
        return found


def bitmap_size(resource):
    """(width, height, bits per pixel) of a bitmap resource (a BITMAPINFOHEADER and its bits)."""
    width, height, _, bits = struct.unpack_from("<iiHH", resource, 4)
    return width, height, bits



def string_table(resources, language):
    """{id: text} of the string table in that language: string `id` lies in block id // 16 + 1,
    each of the block's 16 strings stored as its UTF-16 length and characters."""
    strings = {}
    for (kind, block, lang), data in resources.items():
        if kind != RT_STRING or lang != language:
            continue
        at = 0
        for i in range(16):
            length, = struct.unpack_from("<H", data, at)
            if length:
                strings[(block - 1) * 16 + i] = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            at += 2 + 2 * length
    return strings


def dialog_template(data):
    """(width, height, [control ids]) of a DLGTEMPLATE resource."""
    style, _, count, _, _, width, height = struct.unpack_from("<IIHhhhh", data, 0)
    at = 18

    def skip_name(at):
        if data[at:at + 2] == b"\xff\xff":
            return at + 4
        while data[at:at + 2] != b"\0\0":
            at += 2
        return at + 2

    at = skip_name(skip_name(skip_name(at)))  # menu, class, title
    if style & 0x40:  # DS_SETFONT: point size and face name
        at = skip_name(at + 2)
    ids = []
    for _ in range(count):
        at = (at + 3) & ~3
        ident, = struct.unpack_from("<H", data, at + 16)
        ids.append(ident)
        at = skip_name(skip_name(at + 18))  # class, title
        extra, = struct.unpack_from("<H", data, at)
        at += 2 + extra
    return width, height, ids
