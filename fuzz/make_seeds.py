#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The world seeds are built from the demo world in world/; run this again when
it changes. Every seed is small and shows one path: the fuzzer finds the rest.
"""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
WORLD = ROOT / "world"
SEP = b"@@@@"
PICTURES = ["t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"]


def write(target, name, data):
    directory = CORPUS / target
    directory.mkdir(parents=True, exist_ok=True)
    (directory / name).write_bytes(data)


def header(length, ident=0xFD, segment=0x9000, offset=0):
    return struct.pack("<BHHH", ident, segment, offset, length)


# --- number reader ------------------------------------------------------
numbers = {
    "picture_start": b"16,16,1\r\n128,16\r\n514,514,-1,255,-256\r\n",
    "radix": b"&HFFFF,&H8000,&H10000,&O17,&17,&hff,&H-10,&-17,&H,&,&H100000000\r\n",
    "halves": b"2.5 3.5 -0.5 -2.5 32767 -32768 32768 -32769 32767.5 -32768.5\r\n",
    "suffixes": b"12%,1.5%,1E2%,70000&,2147483648&,&HFFFF&,&H10000%,1.5!,1.5#,12$\r\n",
    "decimals": b"1E2,1e,1E+,2.5D-1,.5,5.,-.5,+7,000123,1.7976931348623157E308,1E309,"
                b"4.9406564584124654e-324,1E-400,0E99999\r\n",
    "separators": b"12\n34\r\n1\n\r2\r\n1\t28,\"5\"\r\n5,\r\n6  ,  7\r1\x002 \r\n\r\n,,\x1a9",
    "singles": b"1.00000005960464478,3.4028235677973366e38,3.4028236e38,-3.4028235e38,1e-46\r\n",
    "long_digits": b"0.000000000000000000001234567890123456789,12345678901234567891234,"
                   b"9007199254740993.0000001,1.0000000000000001110223024625156541\r\n",
    "blanks_inside": b"1\t2\n3,-\t5,1\n\r\n2e\t3\r\n",
}
for name, data in numbers.items():
    write("number_reader", name, data)
write("number_reader", "demo_t2", (WORLD / "t2.til").read_bytes())

# --- memory image --------------------------------------------------------
pattern = bytes(1 + i % 251 for i in range(65535))
images = {
    "empty": b"",
    "six_bytes": header(0)[:6],
    "length_zero": header(0),
    "short_with_trailing": header(5, ident=0) + pattern[:5] + b"\x1a",
    "claims_more": header(64000) + pattern[:1000],
    "one_byte_short": header(300) + pattern[:299],
    "exact_small": header(320) + pattern[:320],
    "beyond_buffer": header(0xFFFF) + pattern[:64002],
}
for name, data in images.items():
    write("memory_image", name, data)
write("memory_image", "demo_map", (WORLD / "map.bsv").read_bytes())

# --- world ---------------------------------------------------------------
demo_map = (WORLD / "map.bsv").read_bytes()[7:]
demo_pictures = [(WORLD / p).read_bytes() for p in PICTURES]
ESC, SIX, TWO, FOUR, EIGHT, KP8, UP, BREAK, ALTPUNCT, LETTER, SPACE = (
    0x04, 0x03, 0x01, 0x02, 0x00, 0x05, 0x07, 0x09, 0x0A, 0x0B, 0x0F)


def world(rows=40, pictures=None, keys=(SPACE, SIX, SIX, TWO, ESC), flags=0, cells=None,
          parts=7):
    data = bytearray(demo_map[: 320 * rows])
    for (x, y), value in (cells or {}).items():
        data[x + 320 * y] = value
    files = [header(len(data)) + bytes(data)] + list(pictures or demo_pictures)
    files = files[:parts]
    if parts == 7:
        files.append(bytes([flags]) + bytes(keys))
    return SEP.join(files)


def picture(words, lead=b"16,16,1\r\n"):
    return lead + b",".join(str(w).encode() for w in words) + b"\r\n"


flat = [picture([128, 16] + [t * 257 + 0x2020] * 128) for t in range(4)]
man = picture([128, 16] + [0x0101] * 128)
mask = picture([128, 16] + [0] * 128)
write("world", "demo", world())
write("world", "demo_walk_typed_ahead", world(keys=(SPACE, 0x40 | SIX, 0x70 | TWO, 0x40 | ESC)))
write("world", "demo_upper_case_names", world(flags=0x01))
write("world", "demo_stdin", world(flags=0x02, keys=(SPACE, SIX, FOUR, EIGHT, ESC)))
write("world", "demo_console_prompt", world(flags=0x04, cells={(13, 6): 4}))
write("world", "no_display", world(flags=0x08))
write("world", "close_on_title_page", world(keys=(0x80,)))
write("world", "close_while_walking", world(keys=(SPACE, SIX, 0x80, SIX)))
write("world", "close_at_the_prompt", world(flags=0x04, cells={(13, 6): 4}, keys=(SPACE, 0x80)))
write("world", "cell_4_in_view", world(cells={(14, 6): 4}, keys=(SPACE, SIX, SIX)))
write("world", "short_map", SEP.join([header(64000) + demo_map[:100]] + demo_pictures))
write("world", "missing_t2", world(parts=3))
write("world", "picture_132_items",
      world(pictures=[demo_pictures[0], picture([128, 16] + [0] * 127)] + demo_pictures[2:]))
write("world", "picture_overflow",
      world(pictures=demo_pictures[:4] + [picture([128, 16, 32768] + [0] * 127)] +
            demo_pictures[5:]))
write("world", "picture_type_mismatch",
      world(pictures=[picture([128, 16] + [0] * 127 + ["1.5%"])] + demo_pictures[1:]))
write("world", "picture_too_wide",
      world(pictures=[picture([4096, 16] + [0] * 128)] + demo_pictures[1:]))
write("world", "flat_tiles_empty_map",
      SEP.join([header(0)] + flat + [man, mask, bytes([0, KP8, UP, BREAK, ALTPUNCT, LETTER, ESC])]))

# --- keys ----------------------------------------------------------------
DOWN, REPEAT, RELEASE, POLL, FOCUS, DRAIN = 0, 1, 2, 3, 4, 5
NUM, CAPS, SHIFT, CTRL, ALT, RALT, MODE = 0x1000, 0x2000, 0x0001, 0x0040, 0x0100, 0x0200, 0x4000


def ev(kind, code=0, mod=0):
    return struct.pack("<BBH", kind | (0x80 if code >= 256 else 0), code & 0xFF, mod)


keys = {
    "main_row_moves": ev(DOWN, 37) + ev(POLL) + ev(DOWN, 31) + ev(DOWN, 33) + ev(DOWN, 35) +
                      ev(DRAIN),
    "keypad_by_numlock": ev(DOWN, 96, NUM) + ev(DOWN, 96) + ev(DOWN, 96, NUM | SHIFT) +
                         ev(DOWN, 96, SHIFT) + ev(DOWN, 92, NUM) + ev(DRAIN),
    "alt_compose": ev(DOWN, 226, ALT) + ev(DOWN, 94, ALT | NUM) + ev(DOWN, 93, ALT | NUM) +
                   ev(RELEASE, 226) + ev(POLL),
    "break_and_pause": ev(DOWN, 72, CTRL) + ev(DOWN, 72) + ev(DOWN, 83, CTRL) + ev(DOWN, 71, CTRL) +
                       ev(DOWN, 4) + ev(DRAIN),
    "buffer_full": b"".join(ev(REPEAT, 4) for _ in range(20)) + ev(DRAIN),
    "grey_and_function_keys": ev(DOWN, 82) + ev(DOWN, 79, CTRL) + ev(DOWN, 74, ALT) +
                              ev(DOWN, 68, SHIFT) + ev(DOWN, 69, CTRL) + ev(DOWN, 58, ALT) +
                              ev(DRAIN),
    "discarded_keys": ev(DOWN, 47, ALT) + ev(DOWN, 37) + ev(POLL) + ev(POLL) + ev(DOWN, 41, ALT) +
                      ev(DOWN, 43, CTRL) + ev(DRAIN),
    "letters_caps_altgr": ev(DOWN, 4, CAPS) + ev(DOWN, 4, CAPS | SHIFT) + ev(DOWN, 4, MODE) +
                          ev(DOWN, 4, RALT) + ev(DOWN, 40, CTRL) + ev(DRAIN),
    "focus_lost_mid_compose": ev(DOWN, 96, ALT) + ev(FOCUS) + ev(RELEASE, 226) + ev(DOWN, 300) +
                              ev(DRAIN),
}
for name, data in keys.items():
    write("keys", name, data)
