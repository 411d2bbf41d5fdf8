#!/usr/bin/python3
"""Test fonts of the font download, made from the descriptions below.

Stock fonts cover the ordinary case; these cover the rest: composite glyphs
(nested ones included), character maps of several subtables (format 12
and 14 beside format 4, a symbol map) and unknown tables, vertical faces with and
without vertical metrics and substitution, a restricted embedding flag, a
collection, and one broken font per rejection reason.

Usage: make_testfonts.py OUTPUT_FOLDER
"""
import io
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import GlyphComponent
from fontTools.ttLib.ttCollection import TTCollection

UPM = 2048
ASCII = range(0x20, 0x7F)


def box(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def simple_glyph(seed):
    """A glyph of one or two boxes whose size depends on the seed."""
    pen = TTGlyphPen(None)
    box(pen, 100, 0, 300 + (seed * 37) % 900, 200 + (seed * 53) % 1300)
    if seed % 3 == 0:
        box(pen, 150, 1400, 250 + seed % 200, 1500)
    return pen.glyph()


def composite(parts):
    """A composite of (glyph name, dx, dy) parts."""
    pen = TTGlyphPen(None)
    glyph = pen.glyph()
    glyph.numberOfContours = -1
    glyph.components = []
    for name, dx, dy in parts:
        c = GlyphComponent()
        c.glyphName = name
        c.x, c.y = dx, dy
        c.flags = 0x0004  # ROUND_XY_TO_GRID
        glyph.components.append(c)
    return glyph


def build(family, style="Regular", extra_cmap=None, fs_type=0, vertical=False, upm=UPM,
          ascii_codes=ASCII, hinting=True):
    """A TrueType font: .notdef, the ASCII glyphs, an accent and two
    composites (Aacute = A + acute, Adbl = Aacute + acute, nested)."""
    names = [".notdef"] + ["g%04X" % c for c in ascii_codes] + ["acute", "Aacute", "Adbl"]
    glyphs = {".notdef": simple_glyph(1)}
    for c in ascii_codes:
        glyphs["g%04X" % c] = TTGlyphPen(None).glyph() if c == 0x20 else simple_glyph(c)
    glyphs["acute"] = simple_glyph(7)
    glyphs["Aacute"] = composite([("g0041", 0, 0), ("acute", 300, 1200)])
    glyphs["Adbl"] = composite([("Aacute", 0, 0), ("acute", 500, 1300)])
    cmap = {c: "g%04X" % c for c in ascii_codes}
    if extra_cmap:
        cmap.update(extra_cmap)

    fb = FontBuilder(upm, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    metrics = {}
    for i, n in enumerate(names):
        metrics[n] = (600 + (i * 11) % 700, 100)
    metrics["g0020"] = (512, 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=1638, descent=-410)
    full = family if style == "Regular" else family + " " + style
    fb.setupNameTable({"familyName": family, "styleName": style, "fullName": full,
                       "psName": full.replace(" ", "") + "-PS"})
    fb.setupOS2(sTypoAscender=1638, sTypoDescender=-410, usWinAscent=1638, usWinDescent=410,
                fsType=fs_type)
    fb.setupPost()
    if hinting:
        from fontTools.ttLib import newTable
        fb.font["cvt "] = newTable("cvt ")
        import array
        fb.font["cvt "].values = array.array("h", [0, 100, 200, 300, 400])
        fb.font["fpgm"] = newTable("fpgm")
        from fontTools.ttLib.tables import ttProgram
        prog = ttProgram.Program()
        prog.fromBytecode(b"\xb0\x01\x2c\xb0\x00\x2d")  # PUSHB 1 FDEF PUSHB 0 ENDF... simple bytes
        fb.font["fpgm"].program = prog
        fb.font["prep"] = newTable("prep")
        prep = ttProgram.Program()
        prep.fromBytecode(b"\xb0\x00\x18")  # PUSHB[0] 0, RTG
        fb.font["prep"].program = prep
    if vertical:
        fb.setupVerticalHeader(ascent=1024, descent=-1024)
        fb.setupVerticalMetrics({n: (UPM, 100 + i % 50) for i, n in enumerate(names)})
    return fb.font


def compiled(font):
    data = io.BytesIO()
    font.save(data)
    return data.getvalue()


# --- raw table access, for the broken variants -------------------------------

def tables_of(data, face_offset=0):
    num = struct.unpack(">H", data[face_offset + 4:face_offset + 6])[0]
    out = {}
    order = []
    for i in range(num):
        tag, _, off, length = struct.unpack(">4sIII", data[face_offset + 12 + 16 * i:face_offset + 28 + 16 * i])
        tag = tag.decode("latin-1")
        out[tag] = bytearray(data[off:off + length])
        order.append(tag)
    return out, order


def sfnt(tables, order=None, version=b"\x00\x01\x00\x00", entries=None):
    """Writes a font file from raw tables (in tag order unless given);
    `entries` may override a directory entry as tag -> (offset, length)."""
    tags = order or sorted(tables)
    n = len(tags)
    p = 1
    while p * 2 <= n:
        p *= 2
    head = version + struct.pack(">HHHH", n, 16 * p, p.bit_length() - 1, 16 * n - 16 * p)
    offset = 12 + 16 * n
    directory = b""
    body = b""
    for tag in tags:
        raw = bytes(tables[tag])
        off, length = offset + len(body), len(raw)
        if entries and tag in entries:
            off, length = entries[tag]
        directory += struct.pack(">4sIII", tag.encode("latin-1"), 0, off, length)
        body += raw + b"\0" * ((4 - len(raw) % 4) % 4)
    return head + directory + body


def mort(pairs, template_fix=None):
    """A glyph metamorphosis table: one chain, one non-contextual vertical
    substitution subtable with a format 6 lookup of the pairs."""
    n = len(pairs)
    body = b"".join(struct.pack(">HH", a, b) for a, b in pairs)
    t = bytearray()
    t += b"\x00\x01\x00\x00" + b"\x00\x00\x00\x01"
    t += b"\x00\x00\x00\x01" + struct.pack(">I", 0)          # default flags, chain length
    t += b"\x00\x03\x00\x01"                                 # three features, one subtable
    t += bytes.fromhex("000300000000 0001FFFFFFFF".replace(" ", ""))
    t += bytes.fromhex("000300010000 0000FFFFFFFE".replace(" ", ""))
    t += bytes.fromhex("000800000000 000000000000".replace(" ", ""))
    t += struct.pack(">H", 0)                                # subtable length
    t += b"\x80\x04" + b"\x00\x00\x00\x01" + b"\x00\x06" + b"\x00\x04"
    t += struct.pack(">HHHH", n, 4, 0, 0)
    assert len(t) == 76
    t += body
    t[12:16] = struct.pack(">I", len(t))
    t[56:58] = struct.pack(">H", len(t) - 56)
    if template_fix:
        template_fix(t)
    return t


def fmt4(ranges):
    """A format 4 subtable of (first code, last code, first glyph) ranges
    (in code order), each by its delta, and the closing 0xFFFF segment."""
    segments = [(a, b, (g - a) & 0xFFFF) for a, b, g in ranges] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    p = 1
    while p * 2 <= n:
        p *= 2
    body = struct.pack(">HHHH", 2 * n, 2 * p, p.bit_length() - 1, 2 * n - 2 * p)
    body += b"".join(struct.pack(">H", b) for _, b, _ in segments) + b"\0\0"
    body += b"".join(struct.pack(">H", a) for a, _, _ in segments)
    body += b"".join(struct.pack(">H", d) for _, _, d in segments)
    body += b"\0\0" * n
    return struct.pack(">HHH", 4, 6 + len(body), 0) + body


def fmt12(groups):
    """A format 12 subtable of (first code, last code, first glyph) groups."""
    body = b"".join(struct.pack(">III", a, b, g) for a, b, g in groups)
    return struct.pack(">HHIII", 12, 0, 16 + len(body), 0, len(groups)) + body


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    base = compiled(build("Tesnav Test"))
    write(folder, "TesnavTest.ttf", base)
    tables, order = tables_of(base)

    # Without cvt, fpgm and prep.
    write(folder, "TesnavPlain.ttf", compiled(build("Tesnav Plain", hinting=False)))
    # A symbol face of its own family: its characters sit at U+F020..U+F07E
    # only, as a symbol font's do.
    symbol = build("Tesnav Symbol")
    for subtable in symbol["cmap"].tables:
        subtable.cmap = {0xF000 | c: name for c, name in subtable.cmap.items()}
    write(folder, "TesnavSymbol.ttf", compiled(symbol))
    # A restricted-licence embedding flag (fsType 0x0002).
    write(folder, "TesnavRestricted.ttf", compiled(build("Tesnav Restricted", fs_type=0x0002)))
    # A Windows format 12 subtable beside the format 4 one.
    write(folder, "TesnavFormat12.ttf",
          compiled(build("Tesnav Format12", extra_cmap={0x1F600: "g0041"})))

    # Vertical faces: metrics and a substitution of three pairs.
    vert = compiled(build("Tesnav Vertical", vertical=True))
    vt, vorder = tables_of(vert)
    vt["mort"] = mort([(0x22, 0x61), (0x23, 0x62), (0x24, 0x24)])
    write(folder, "TesnavVertical.ttf", sfnt(vt))
    bad = dict(vt)
    bad["mort"] = mort([(0x22, 0x61)], template_fix=lambda t: t.__setitem__(59, 0x05))
    write(folder, "TesnavVerticalBadMort.ttf", sfnt(bad))
    no_vmtx = dict(vt)
    del no_vmtx["vmtx"]
    del no_vmtx["mort"]
    write(folder, "TesnavVheaOnly.ttf", sfnt(no_vmtx))

    # A collection of two faces with different families, and a face whose
    # full name a single file repeats (the single file wins in the map).
    a = build("Tesnav Coll A")
    b = build("Tesnav Coll B", style="Bold", upm=1000)
    coll = TTCollection()
    coll.fonts = [a, b]
    stream = io.BytesIO()
    coll.save(stream)
    write(folder, "TesnavColl.ttc", stream.getvalue())
    dup_coll = TTCollection()
    dup_coll.fonts = [build("Tesnav Dup", upm=1000), build("Tesnav Other")]
    stream = io.BytesIO()
    dup_coll.save(stream)
    write(folder, "TesnavDup.ttc", stream.getvalue())
    write(folder, "TesnavDup.ttf", compiled(build("Tesnav Dup", upm=4096)))

    # CFF outlines only: no glyf, no loca.
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({0x41: "A"})
    from fontTools.pens.t2CharStringPen import T2CharStringPen
    pen = T2CharStringPen(600, None)
    box(pen, 0, 0, 500, 700)
    fb.setupCFF("TesnavCff", {"FullName": "Tesnav Cff"}, {".notdef": pen.getCharString(), "A": pen.getCharString()}, {})
    fb.setupHorizontalMetrics({".notdef": (600, 0), "A": (600, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Tesnav Cff", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    write(folder, "TesnavCff.otf", compiled(fb.font))

    # One broken font per rejection reason, each a copy of the base font
    # with one table changed.
    def variant(name, change, entries=None):
        t = {k: bytearray(v) for k, v in tables.items()}
        change(t)
        write(folder, name, sfnt(t, entries=entries))

    def setbytes(tag, offset, raw):
        def change(t):
            t[tag][offset:offset + len(raw)] = raw
        return change

    def cut(tag, length):
        def change(t):
            del t[tag][length:]
        return change

    def drop(tag):
        return lambda t: t.pop(tag)

    variant("BadMaxpVersion.ttf", setbytes("maxp", 0, b"\x00\x00\x50\x00"))
    variant("BadMaxpZero.ttf", setbytes("maxp", 4, b"\x00\x00"))
    variant("BadMaxpDepth.ttf", setbytes("maxp", 30, b"\x00\x01"))
    variant("BadHeadLocFormat.ttf", setbytes("head", 50, b"\x00\x02"))
    variant("BadHeadShort.ttf", cut("head", 53))
    variant("BadHheaVersion.ttf", setbytes("hhea", 0, b"\x00\x02\x00\x00"))
    variant("BadHheaZeroMetrics.ttf", setbytes("hhea", 34, b"\x00\x00"))
    variant("BadHmtxShort.ttf", cut("hmtx", len(tables["hmtx"]) - 1))
    variant("BadOs2Short.ttf", cut("OS/2", 77))
    variant("BadOs2Missing.ttf", drop("OS/2"))
    variant("BadGlyfMissing.ttf", drop("glyf"))

    def cmap_only(subtables):
        """A cmap of the given (platform, encoding, subtable bytes)."""
        def change(t):
            head = struct.pack(">HH", 0, len(subtables))
            offset = 4 + 8 * len(subtables)
            records, body = b"", b""
            for platform, encoding, raw in subtables:
                records += struct.pack(">HHI", platform, encoding, offset + len(body))
                body += raw
            t["cmap"] = bytearray(head + records + body)
        return change

    # Format 6 as the only Windows subtable.
    fmt6 = struct.pack(">HHHHH", 6, 12, 0, 0x41, 1) + struct.pack(">H", 5)
    variant("BadCmapFormat6.ttf", cmap_only([(3, 1, fmt6)]))
    # No Windows subtable at all (a Macintosh one only).
    variant("BadCmapNoWindows.ttf", cmap_only([(1, 0, fmt6)]))
    # A table whose directory entry points past the end of the file.
    variant("BadGlyfOffset.ttf", lambda t: None, entries={"glyf": (0x7FFFFF00, 1000)})

    # Character maps of several subtables, as the stock fonts have them: the
    # download reads the Windows format 4 one and leaves the rest alone.
    ascii4 = fmt4([(0x20, 0x7E, 1)])
    symbol4 = fmt4([(0xF020, 0xF07E, 1)])
    wide12 = fmt12([(0x41, 0x41, 5), (0x1F600, 0x1F600, 34)])  # 'A' differs from format 4
    variation14 = struct.pack(">HII", 14, 10, 0)

    def with_unknown_tables(change):
        def both(t):
            change(t)
            t["Xtra"] = bytearray(b"\x01\x02\x03\x04\x05\x06\x07")
            t["GSUB"] = bytearray(b"\x00\x01\x00\x00" + b"\xff" * 6)
        return both

    # Unicode, variation sequences, Windows BMP, Windows full repertoire, and
    # a symbol subtable after the BMP one (the BMP one is still taken).
    variant("TesnavManyCmaps.ttf", with_unknown_tables(cmap_only(
        [(0, 3, ascii4), (0, 5, variation14), (3, 1, ascii4), (3, 10, wide12), (3, 0, symbol4)])))
    # A symbol font: no Windows BMP subtable, the symbol one is taken.
    variant("TesnavSymbolCmap.ttf", cmap_only([(3, 0, symbol4), (3, 10, wide12)]))
    # Still malformed when unused: a Windows record outside the table, a
    # Windows format 4 subtable too short.
    def record_outside(t):
        cmap_only([(3, 1, ascii4), (3, 10, wide12)])(t)
        struct.pack_into(">I", t["cmap"], 4 + 8 + 4, len(t["cmap"]) + 100)
    variant("BadCmapRecordOffset.ttf", record_outside)
    short4 = struct.pack(">HHH", 4, 20, 0) + bytes(14)
    variant("BadCmapShortFormat4.ttf", cmap_only([(3, 0, short4), (3, 1, ascii4)]))


if __name__ == "__main__":
    main()
