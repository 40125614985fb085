#!/usr/bin/env python3
"""Writes the corpus of the fuzz harnesses to fuzz/corpus/: small files, good and bad, named after
what they are. Knows the native file from docs/vor-format.md alone. Old finds that lie there stay.
"""

import pathlib
import random
import struct
import zlib

FW16, FW8, FW88, DEFLATED = 1, 2, 3, 0x40
LONGEST = {FW16: 32767, FW8: 127, FW88: 255}
PARAMS = 0x3F
CRC, BYTEORDER, STOPS, MAXRUNS, SEEKTAB = 0x40, 0x100, 0x200, 0x400, 0x800
CTABS, CINFO, TILED, SEEK64, OFF64, RES64 = 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000
OFFSETS = {"stop": (60, 124), "seek": (72, 128), "ctab": (92, 132), "cinfo": (96, 136),
           "tag": (108, 140)}


def coded(order, kind, runs):
    """A track of (length, colour) as codes, its end included."""
    codes = []
    for length, colour in runs:
        while length > 0:
            codes.append((min(length, LONGEST[kind]), colour))
            length -= codes[-1][0]
    codes.append((0, 0))
    if kind == FW16:
        return b"".join(struct.pack(order + "H", c << 15 | n) for n, c in codes)
    if kind == FW8:
        return bytes(c << 7 | n for n, c in codes)
    return b"".join(bytes(code) for code in codes)


class File:
    """A native file that is put together by and by. A track is a list of runs, a colour code for a
    blank one, or bytes as they are to stand there."""

    def __init__(self, tracks, kind=FW16, order="<", deflated=False, pixels=None, flags=0,
                 table=True, version=2):
        self.order, self.kind, self.flags = order, kind, flags | BYTEORDER | RES64
        self.data = b""
        self.entries = []
        self.fields = {}
        if pixels is None:
            pixels = next((sum(n for n, _ in t) for t in tracks if isinstance(t, list)), 100)
        for track in tracks:
            if isinstance(track, int):
                self.entries.append(~track)
                continue
            self.entries.append(256 + len(self.data))
            code = coded(order, kind, track) if isinstance(track, list) else track
            self.data += zlib.compress(code, 9) if deflated else code
        self.set(0, "I", len(tracks))
        self.set(4, "f", 0.05)
        self.set(16, "I", kind | (DEFLATED if deflated else 0))
        self.set(20, "I", pixels)
        self.set(52, "f", 25.0)
        self.set(56, "I", 0x12345678)
        self.set(104, "i", version)
        self.set(160, "d", 0.05)
        self.set(168, "d", 0.04)
        if table:
            width = "q" if flags & SEEK64 else "i"
            self.section("seek", SEEKTAB,
                         struct.pack(f"{order}{len(tracks)}{width}", *self.entries))

    def set(self, offset, form, value):
        self.fields[offset] = struct.pack(self.order + form, value)
        return self

    def section(self, name, flag, block, count_at=None, count=0):
        low, high = OFFSETS[name]
        place = 256 + len(self.data)
        self.set(low, "I", place & 0xFFFFFFFF)
        self.set(high, "I", place >> 32)
        if count_at:
            self.set(count_at, "I", count)
        self.data += block
        self.flags |= flag
        return self

    def words(self, form, values):
        return struct.pack(f"{self.order}{len(values)}{form}", *values)

    def stops(self, *entries):
        return self.section("stop", STOPS, self.words("I", entries), 64, len(entries))

    def ctabs(self, count):
        words = [(i * (table + 1)) & 0xFF for table in range(count) for i in range(256)]
        return self.section("ctab", CTABS, self.words("H", words), 100, count)

    def old_ctabs(self):
        words = [255 - i for _ in range(16) for i in range(256) for _ in range(2)]
        return self.section("ctab", CTABS, self.words("H", words))

    def cinfo(self):
        return self.section("cinfo", CINFO, bytes([1] * 16 + [0] * 240))

    def tags(self, *tags):
        block = b"".join(self.words("I", [len(payload) + 32]) + name.encode().ljust(32, b"\0") +
                         payload for name, payload in tags)
        return self.section("tag", 0, block, 112, len(tags))

    def bytes(self, crc=None):
        self.set(28, "I", self.flags)
        header = bytearray(256)
        header[252:256] = b"KEL\0"
        for offset, value in self.fields.items():
            header[offset:offset + len(value)] = value
        if crc is not None:
            good = zlib.crc32(header[:144] + header[148:])
            header[144:148] = struct.pack(self.order + "I", good ^ crc)
        return bytes(header) + self.data


def tail(mode, number):
    """Bytes behind a file that decide what a harness does with it; mode is the word of flags."""
    draws = random.Random(number).randbytes(60)
    high, low = mode >> 10, mode & 0x3FF
    return draws + struct.pack("<HH", low, high)


BILEVEL = [[(200, 0), (100, 1)], 0, [(1, 1), (1, 0)] * 150, 255, [(300, 1)]]
GRAY = [[(200, 0), (100, 7)], 9, [(n, n) for n in range(1, 24)] + [(24, 255)], 200,
        [(150, 3), (150, 3)]]


def good_files():
    for order, end in (("<", "lsb"), (">", "msb")):
        for kind, name, tracks in ((FW16, "fw16", BILEVEL), (FW8, "fw8", BILEVEL),
                                   (FW88, "fw88", GRAY)):
            yield f"{name}_{end}", File(tracks, kind, order)
            yield f"{name}_{end}_deflated", File(tracks, kind, order, deflated=True)
        yield f"sections_{end}", File(GRAY, FW88, order, flags=MAXRUNS | PARAMS).set(68, "I", 25) \
            .stops(0x40000001, 2, 0x80000004).ctabs(1).cinfo() \
            .tags(("Job", b"Demo 1\0\0"), ("Empty", b""), ("Raw", bytes(range(64))))
        yield f"wide_offsets_{end}", File(GRAY, FW88, order, deflated=True,
                                          flags=SEEK64 | OFF64).tags(("Job", b"Demo"))
    yield "four_tables", File(BILEVEL, FW8).ctabs(4)
    yield "old_tables", File(GRAY, FW88, ">").old_ctabs()
    yield "no_table", File([t for t in BILEVEL if isinstance(t, list)], FW8, table=False)
    yield "all_blank", File([255] * 40, FW16, deflated=True, pixels=1 << 20)
    yield "no_tracks", File([], FW8)
    yield "long_runs", File([[(40000, 1), (60000, 0)], [(100000, 0)], 255], FW16)
    yield "version_1", File(BILEVEL, FW8, version=1)
    yield "one_pixel", File([[(1, 9)], 9], FW88)


def bad_files():
    half = [[(200, 0), (100, 1)], [(200, 0)]]
    yield "track_too_short", File(half, FW8)
    yield "track_too_long", File([[(100, 0)], [(100, 0), (1, 1)]], FW16)
    yield "zero_code_inside", File([[(100, 0)], b"\x20\x00\x44\x00"], FW8, pixels=100)
    yield "no_end_code", File([b"\x32\x00\x32\x80\x01\x00"] * 2, FW16, pixels=100)
    yield "ends_inside_track", File([[(100, 0)], b"\x20"], FW8, pixels=100, table=False)
    yield "ends_inside_code", File([[(100, 0)], b"\x20"], FW88, pixels=100, table=False)
    yield "entry_in_header", File([[(100, 0)]], FW8).section("seek", SEEKTAB, b"\xff\0\0\0")
    yield "mark_out_of_range", File([[(100, 0)]], FW8).section("seek", SEEKTAB, b"\0\xfe\xff\xff")
    yield "table_cut_off", File([[(100, 0)]] * 2, FW8).section("seek", SEEKTAB, b"\0\1\0\0\0")
    yield "deflated_without_table", File(BILEVEL, FW16, deflated=True, table=False)
    yield "unknown_compression", File(BILEVEL, FW16).set(16, "I", FW16 | 0x20)
    yield "stream_is_no_stream", File([b"\x78\xda\x7f\x49\xe4"], FW8, pixels=300) \
        .set(16, "I", FW8 | DEFLATED)
    yield "stream_decodes_to_too_much", File([[(1, 0)] * 4000], FW8, deflated=True, pixels=20)
    yield "stream_of_half_a_track", File([[(150, 0)]], FW8, deflated=True, pixels=300)
    yield "tiled", File(BILEVEL, FW8, flags=TILED)
    yield "tag_size_odd", File(BILEVEL, FW8).tags(("Job", b"abc"))
    yield "tags_cut_off", File(BILEVEL, FW8).tags(("Job", b"abcd")).set(112, "I", 0x7FFFFFFF)
    yield "stops_cut_off", File(BILEVEL, FW8).stops(1, 2).set(64, "I", 0x40000000)
    yield "tables_cut_off", File(BILEVEL, FW8).ctabs(1).set(100, "I", 0x00800001)
    yield "size_of_2_31", File([[(100, 0)]], FW8).set(0, "I", 1 << 31).set(20, "I", 1 << 31)
    yield "largest_size", File([[(100, 0)]], FW8).set(0, "I", 0x7FFFFFFF).set(20, "I", 0x7FFFFFFF)
    yield "largest_size_deflated", File([[(100, 0)]], FW88, deflated=True) \
        .set(0, "I", 0x7FFFFFFF).set(20, "I", 0x7FFFFFFF)
    yield "no_resolution", File(BILEVEL, FW8).set(160, "d", 0).set(168, "d", float("nan"))


def native_files():
    for name, file in (*good_files(), *bad_files()):
        yield name, file.bytes()
    yield "checksum_good", File(BILEVEL, FW8, flags=CRC).bytes(crc=0)
    yield "checksum_bad", File(BILEVEL, FW8).bytes(crc=1)
    yield "header_cut_off", File(BILEVEL, FW8).bytes()[:255]
    yield "empty", b""


TAG_FILES = {
    "text": b"Job\nfirst line\n second line \n\nOperator\nAnna\n\n",
    "binary": b":8:Job\nDemo 1\0\0:4:Raw\n\xff\n\0\x0c\n",
    "colons": b"::8:x\nvalue\n\n:noend\nvalue\n\n:a\nvalue\n\n:8::name\n12345678",
    "replaced": b"Job\none\n\nJob\ntwo, and longer than before\n\n:4:Job\nabcd",
    "name_of_31": b"a" * 31 + b"\nvalue\n\n",
    "name_of_32": b"a" * 32 + b"\nvalue\n\n",
    "odd_size": b"Job\none\n\n:6:Raw\nabcdef",
    "size_of_0": b":0:Raw\n",
    "size_too_large": b":2000004:Raw\nabcd",
    "cut_off": b":2000000:Raw\nabcd",
    "no_lines": b"Job\n\nOperator\n",
    "returns_and_feeds": b"Job\r\none\r\n\r\nOther\x0ctwo\x0c\x0c",
    "no_name": b":4:\nJob\nvalue\n",
    "many": b"".join(b"tag %d\nvalue\n\n" % i for i in range(40)),
    "empty": b"",
}


URLS = {
    "whole": b"http://user:secret@host:80/dir/file#part",
    "query": b"http://host:80?a=b&c",
    "ftp_query": b"ftp://host;type=i/a",
    "escapes": b"http://us%40er:p%3Ass@h%6Fst/%2Fdir/a+b%%c%4",
    "bracketed": b"http://user@[fe80::1]:8080/a?b",
    "plain_name": b"dir/file.vor",
    "local_file": b"/dir/file",
    "dos_path": b"c:\\dir\\file",
    "drive": b"file://c|/dir/file",
    "drive_behind_host": b"http://host//c|/dir",
    "slashes": b"file://host////dir",
    "empty_host": b"http://:80/",
    "empty_after_unescape": b"http://%00/",
    "no_protocol": b":80",
}
NUMBER_LISTS = {
    "brackets": b"[1, 2; 3\t4] 5",
    "lines": b"# numbers\r\n1.5 -2e3\n+4*3;5x2 # more\n",
    "zero_times": b"7 5*0",
    "zeros": b"0x3",
    "no_number": b"1, 2, three",
    "special_values": b"inf -infinity nan 1e999 -1e-999 0x1p3",
    "many": b"1x300 2",
    "zero_byte": b"1 \0 2",
}

CONFIG_FILES = {
    "keys": b"# drum\nDIAMETER = 320.5\n  STEP=0.05 ; mm\n\n;end\n",
    "returns_and_feeds": b"a = 1\r\nb = 2\r\n\x0cc = 3\x0c\x0c",
    "continued": b"list = one, \\\n   two, \\\r\n\tthree\\\nfour\\\\\n \\ \n\\",
    "zero_bytes": b"a\0b\n\0\n\0\0 = \0",
    "quoted": b"text = \"a \\\" b\" rest\nother = 'single # quoted'\n",
    "long_line": b"key = " + b"x" * 3000 + b"\n" + b" " * 300 + b"\n" + b"\\\n" * 300,
    "line_of_240": b"y" * 240 + b"\n" + b"z" * 241,
    "high_bytes": bytes(range(128, 256)) + b"\n" + bytes(range(1, 32)) + b"\n",
    "blanks": b" \t \n\t\n  ",
    "no_end": b"last line",
    "empty": b"",
}


# Form feeds divide the files; the last byte holds the flags of the reading.
RC_FILES = {
    "plain": b"A = 1\nB=2 # comment\n",
    "operators": b"A=1\nA+=2\nB:=3\nA=4\nC+=x\nc+=y\n",
    "locked": b"A:=1\nA=2\n",
    "quotes": b"A = \"b#c\" # d\nB = 'e\nC=1\n",
    "sections": b"[head]\n## [sticky section]\nA=1\n*B=2\n---\n",
    "folding": b"@no-case-fold\na=1\nA=2\n@case-fold\na=3\n\1",
    "as_written": b"a=1\nA=2\n@case-fold\nb=1\n\2",
    "no_operations": b"A=1\n@case-fold\n\x08",
    "included": b"A=1\n@include one\nB=2\n@include \"two\"\n\fC=3\n*A=4\n\f##[sticky]\nD=5\n\5",
    "includes_itself": b"A+=x\n@include main\n",
    "include_circle": b"@include one\n\f@include two\n\f@include main\n",
    "missing_include": b"@include three\n",
    "bad_include": b"@include \"one\n",
    "merged": b"A=1\nB:=2\n\fA+=2\nC=3\n\f\4",
    "joined": b"A = b\\\n  c\n# d\\\nE=1\nF=2",
    "no_sign": b"FOO\n",
    "zero_and_high_bytes": b"A\xe4=\xff\0\xfe\n_=\1\n",
    "empty": b"",
}


def png_chunk(name, data):
    return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data))


def png(width, height, depth, kind, interlaced=0, extra=(), rows=None):
    """A PNG; `rows` are the bytes to be compressed, by default rows of zeros without a filter."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[kind]
    if rows is None:
        rows = b"".join(b"\0" + bytes((y * 7 + x * 13) & 0xFF for x in
                                       range((width * channels * depth + 7) // 8))
                        for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, depth, kind, 0, 0, interlaced)
    return b"".join((b"\x89PNG\r\n\x1a\n", png_chunk(b"IHDR", header),
                     *(png_chunk(*chunk) for chunk in extra),
                     png_chunk(b"IDAT", zlib.compress(rows, 9)), png_chunk(b"IEND", b"")))


def png_files():
    palette = (b"PLTE", bytes(range(48)))
    for depth, kind in ((1, 0), (2, 0), (4, 0), (8, 0), (16, 0), (8, 2), (16, 2), (8, 4), (16, 4),
                        (8, 6), (16, 6)):
        yield f"kind_{kind}_depth_{depth}", png(29, 9, depth, kind)
    for depth in (1, 2, 4):
        yield f"palette_{depth}", png(29, 9, depth, 3, extra=(palette, (b"tRNS", b"\xff\0")))
    yield "resolution", png(30, 4, 8, 0, extra=((b"pHYs", struct.pack(">IIB", 20000, 40000, 1)),))
    yield "transparent_gray", png(30, 4, 1, 0, extra=((b"tRNS", b"\0\1"),))
    yield "interlaced_8", png(8, 8, 8, 0, interlaced=1, rows=bytes(8 * 8 + 15))
    yield "interlaced_1", png(31, 9, 1, 0, interlaced=1, rows=bytes(100))
    yield "claims_too_much", png(100000, 100000, 8, 0, rows=bytes(100))
    yield "interlaced_claims_too_much", png(9999, 9999, 1, 0, interlaced=1, rows=bytes(100))
    yield "many_rows", png(24, 70000, 1, 0, rows=bytes(4 * 70000))
    yield "rows_cut_off", png(30, 40, 8, 0, rows=bytes(31 * 20))
    yield "unknown_filter", png(30, 4, 8, 0, rows=b"\x09" * 124)
    yield "texts", png(30, 4, 8, 0, extra=((b"zTXt", b"a\0\0" + zlib.compress(bytes(5000))),
                                          (b"iCCP", b"p\0\0" + zlib.compress(bytes(500)))))
    yield "header_alone", png(30, 4, 8, 0)[:33]
    yield "no_end", png(30, 4, 8, 0)[:-12]


def tif(width, length, bits, compression, strip, **more):
    """A TIFF of one strip, its directory in front."""
    tags = {256: width, 257: length, 258: bits, 259: compression, 262: 1, 273: 0, 274: 1, 277: 1,
            278: length, 279: len(strip)}
    tags.update({int(tag[1:]): value for tag, value in more.items()})
    offset = 8 + 2 + 12 * len(tags) + 4
    entries = b"".join(struct.pack("<HHII", tag, 4, 1, offset if tag == 273 else value)
                       for tag, value in sorted(tags.items()))
    return b"II*\0" + struct.pack("<IH", 8, len(tags)) + entries + bytes(4) + strip


def tif_files():
    pixels = bytes((x * 13) & 0xFF for x in range(24 * 9))
    for orientation in range(1, 9):
        yield f"orientation_{orientation}", tif(24, 9, 8, 1, pixels, t274=orientation)
    yield "bilevel", tif(24, 9, 1, 1, pixels[:27])
    yield "white_is_zero", tif(24, 9, 1, 1, pixels[:27], t262=0)
    yield "packbits", tif(24, 9, 8, 32773, b"\x97\x05\x97\x06" * 2)
    yield "deflate", tif(24, 9, 8, 8, zlib.compress(pixels))
    yield "lzw", tif(24, 9, 8, 5, b"\x80\x00\x20\x50\x38")
    yield "fax", tif(24, 9, 1, 4, b"\x26\xa0\x15\x00\x10\x01")
    yield "many_strips", tif(24, 9, 8, 1, pixels, t278=2)
    yield "claims_too_much", tif(100000, 100000, 8, 1, pixels)
    yield "columns_claim_too_much", tif(100000, 100000, 1, 8, pixels, t274=6)
    yield "strip_cut_off", tif(24, 9, 8, 1, pixels[:50])
    yield "no_directory", b"II*\0\xff\xff\0\0"
    yield "big", b"II+\0\x08\0\0\0" + struct.pack("<Q", 16) + bytes(8)


def stream_files():
    def words(*codes):
        return struct.pack(f"={len(codes)}I", *codes)

    def code(length, colour):
        return colour << 20 | length

    yield "tracks", words(*(code(30, 1), code(20, 4095), 0) * 30)
    yield "long_runs", words(code(0xFFFFF, 7), code(0xFFFFF, 7), 0) * 4
    yield "end_with_colour", words(code(50, 1), code(0, 9)) * 20
    yield "no_end", words(*[code(1, 1)] * 400)
    yield "ends_alone", words(*[0] * 400)
    yield "cut_code", words(code(50, 1), 0) * 3 + b"\x07\0"
    yield "single_pixels", words(*(code(1, n) for n in range(50)), 0) * 8


def coded_tracks():
    """Tracks of each coding, long enough for groups of codes, with the choices of how they are read
    behind them: drawn from the end, flags, pixels, window, output, buffer, room and hook."""
    halftone = [(3 + i * 7 % 11, i % 2) for i in range(300)]
    lines = [((5, 300, 40, 1000)[i % 4], i % 2) for i in range(60)]
    tones = [(1 + i % 3 % 2, (128 + i * 5) % 251) for i in range(200)]
    for kind, name in ((FW8, "fw8"), (FW16, "fw16"), (FW88, "fw88")):
        for picture, runs in (("halftone", halftone), ("lines", lines), ("tones", tones)):
            pixels = sum(length for length, _ in runs)
            for output in (pixels, pixels // 3):
                draws = struct.pack(">HHBBBHBHH", 1, pixels, 1, 1, 1, output - 1, 1, 0x1FFE, 2000)
                if kind != FW88:
                    runs = [(length, colour & 1) for length, colour in runs]
                track = coded("<", kind, runs)
                yield f"{name}_{picture}_{output}", track + (draws + b"\0\1\0")[::-1]


def write(place, name, data):
    directory = pathlib.Path(__file__).resolve().parent.parent / "fuzz" / "corpus" / place
    directory.mkdir(parents=True, exist_ok=True)
    (directory / name).write_bytes(data)


def main():
    modes = (0, 0x1001000, 0x100, 0x810, 0x101000, 0x8)  # mirrored, sequential, measuring, lax, forced
    for number, (name, data) in enumerate(native_files()):
        write("fuzz_open_read", name, data)
        if data:
            mode = modes[number % len(modes)]
            write("fuzz_open_read", name + "_used", data + tail(mode, number))
        if len(data) < 8192:
            write("fuzz_checker", name, data)
            write("fuzz_explain", name, data)
            write("fuzz_salvage", name, data)
            write("fuzz_deep_check", name, data)
    for name, data in TAG_FILES.items():
        write("fuzz_tag_file", name, data)
    for name, data in URLS.items():
        write("fuzz_url", name, data)
        write("fuzz_url", name + "_dos", data + b"\x01\0\3\1")
    for number, (name, data) in enumerate(NUMBER_LISTS.items()):
        write("fuzz_number_list", name, data)
        write("fuzz_number_list", name + "_used", data + tail(1 << number, number))
    for name, data in CONFIG_FILES.items():
        write("fuzz_config_file", name, data)
    for name, data in RC_FILES.items():
        write("fuzz_rc_file", name, data)
    for place, files in (("fuzz_png_module", png_files()), ("fuzz_tif_module", tif_files()),
                         ("fuzz_fw32_module", stream_files())):
        for number, (name, data) in enumerate(files):
            write(place, name, data)
            write(place, name + "_used", data + random.Random(number).randbytes(40))
    for number in range(24):
        draws = random.Random(1000 + number).randbytes(40 * (1 + number))
        write("fuzz_track_codecs", f"drawn_{number:02}", draws)
    for name, data in coded_tracks():
        write("fuzz_fixed_codecs", name, data)
    for name, file in (("fw8", File(BILEVEL, FW8)), ("fw16", File(BILEVEL, FW16)),
                       ("fw88", File(GRAY, FW88))):
        write("fuzz_track_codecs", name, file.data + tail(0, len(name)))


if __name__ == "__main__":
    main()
