#!/usr/bin/env python3
"""The Tiled extension (build/tiled/varnholt-map.js) in the real Tiled, headless.

    extension_test.py BUILD_DIR SOURCE_DIR [unittest arguments]

Each test runs `tiled --export-map` with the extension installed in a private
HOME and XDG_CONFIG_HOME, on fixtures made here: a tileset of four 16 x 16
tiles and maps whose cells differ along both axes, so a transposed or shifted
map cannot pass, and the odd worlds of tests/worlds/odd_worlds.json. Exits 77 (skipped) when tiled is not installed.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

WIDTH, HEIGHT = 320, 200
CELLS = WIDTH * HEIGHT
FLIP_H, FLIP_V, FLIP_D = 0x80000000, 0x40000000, 0x20000000

BUILD = SOURCE = None


def asymmetric_cells():
    """Tile numbers that change along x and y differently, with all four tiles."""
    return [(x * 3 + y * 5 + (x * y) // 7) % 4 for y in range(HEIGHT) for x in range(WIDTH)]


def bsv(cells, segment=0, offset=0, length=CELLS, first=0xFD, tail=b""):
    return struct.pack("<BHHH", first, segment, offset, length) + bytes(cells) + tail


def png(width, height, rows):
    """An 8-bit greyscale PNG; rows is a list of byte strings."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def tsx(name="world", tiles=4):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<tileset version="1.8" tiledversion="1.8.2" name="{name}" tilewidth="16" '
            f'tileheight="16" tilecount="{tiles}" columns="{tiles}">\n'
            f' <image source="{name}.png" width="{16 * tiles}" height="16"/>\n</tileset>\n')


def make_tileset(directory, name="world", tiles=4):
    with open(os.path.join(directory, f"{name}.tsx"), "w") as f:
        f.write(tsx(name, tiles))
    rows = [bytes((x // 16) * 30 + y for x in range(16 * tiles)) for y in range(16)]
    with open(os.path.join(directory, f"{name}.png"), "wb") as f:
        f.write(png(16 * tiles, 16, rows))


def tmx(layers, width=WIDTH, height=HEIGHT, tilesets=((1, "world.tsx"),), properties=(),
        infinite=False):
    """A TMX map; layers is a list of (name, gids), each gids row-major."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" '
           f'renderorder="right-down" width="{width}" height="{height}" tilewidth="16" '
           f'tileheight="16" infinite="{int(infinite)}" nextlayerid="{len(layers) + 1}" '
           f'nextobjectid="1">']
    if properties:
        out.append(" <properties>")
        for name, kind, value in properties:
            out.append(f'  <property name="{name}" type="{kind}" value="{value}"/>')
        out.append(" </properties>")
    for firstgid, source in tilesets:
        out.append(f' <tileset firstgid="{firstgid}" source="{source}"/>')
    for i, (name, gids) in enumerate(layers):
        rows = [",".join(str(g) for g in gids[y * width:(y + 1) * width]) for y in range(height)]
        data = ",\n".join(rows)
        if infinite:
            data = (f'\n<chunk x="0" y="0" width="{width}" height="{height}">\n{data}\n</chunk>\n')
        out.append(f' <layer id="{i + 1}" name="{name}" width="{width}" height="{height}">')
        out.append(f'  <data encoding="csv">\n{data}\n</data>')
        out.append(" </layer>")
    out.append("</map>\n")
    return "\n".join(out)


def read_tmx(path):
    """(cells, properties, root) of a TMX that Tiled wrote: one CSV layer, cells
    as tile ids of the first tileset (None for an empty cell)."""
    root = ET.parse(path).getroot()
    layers = root.findall("layer")
    assert len(layers) == 1, f"{len(layers)} layers"
    data = layers[0].find("data")
    assert data.get("encoding") == "csv", data.attrib
    firstgid = int(root.find("tileset").get("firstgid"))
    gids = [int(v) for v in data.text.replace("\n", "").split(",")]
    cells = [None if g == 0 else g - firstgid for g in gids]
    props = {p.get("name"): (p.get("type"), p.get("value")) for p in root.iter("property")}
    return cells, props, root


class TiledCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tiledext.")
        self.addCleanup(shutil.rmtree, self.tmp)
        home = os.path.join(self.tmp, "home")
        config = os.path.join(self.tmp, "config")
        runtime = os.path.join(self.tmp, "runtime")
        extensions = os.path.join(config, "tiled", "extensions")
        os.makedirs(home)
        os.makedirs(extensions)
        os.makedirs(runtime, mode=0o700)
        shutil.copy(os.path.join(BUILD, "tiled", "varnholt-map.js"), extensions)
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home,
                        XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime)
        self.world = os.path.join(self.tmp, "world")
        os.makedirs(self.world)
        make_tileset(self.world)

    def path(self, name):
        return os.path.join(self.world, name)

    def write(self, name, content):
        mode = "wb" if isinstance(content, bytes) else "w"
        with open(self.path(name), mode) as f:
            f.write(content)
        return self.path(name)

    def tiled(self, *args):
        return subprocess.run(["tiled", *args], env=self.env, capture_output=True, text=True,
                              timeout=120)

    def export(self, fmt, source, target):
        return self.tiled("--export-map", fmt, self.path(source), self.path(target))

    def assertExported(self, result):
        self.assertEqual(result.returncode, 0, result.stderr)

    def assertRefused(self, fmt, source, target, message, old=None):
        """Exporting `source` to `target` fails, says `message`, leaves `target`
        as it was (absent, or holding `old`) and leaves no other file behind."""
        before = set(os.listdir(self.world))
        result = self.export(fmt, source, target)
        self.assertNotEqual(result.returncode, 0, result.stderr)
        self.assertIn(message, result.stderr)
        if old is None:
            self.assertFalse(os.path.exists(self.path(target)), f"{target} was written")
        else:
            with open(self.path(target), "rb") as f:
                self.assertEqual(f.read(), old, f"{target} was changed")
        self.assertEqual(set(os.listdir(self.world)), before, "files left beside the target")
        return result

    def read_bytes(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


class Opening(TiledCase):
    def test_the_format_is_listed(self):
        result = self.tiled("--export-formats")
        self.assertExported(result)
        self.assertIn("varnholt", result.stdout.split())

    def test_map_opens_with_every_cell_and_the_header_words(self):
        cells = asymmetric_cells()
        self.write("map.bsv", bsv(cells, segment=0x9000, offset=0x1234))
        self.assertExported(self.export("tmx", "map.bsv", "out.tmx"))
        got, props, root = read_tmx(self.path("out.tmx"))
        self.assertEqual((root.get("width"), root.get("height")), ("320", "200"))
        self.assertEqual((root.get("tilewidth"), root.get("tileheight")), ("16", "16"))
        self.assertEqual(root.get("orientation"), "orthogonal")
        self.assertEqual(root.get("infinite"), "0")
        self.assertEqual(got, cells)
        self.assertEqual(props["bsv-segment"], ("int", str(0x9000)))
        self.assertEqual(props["bsv-offset"], ("int", str(0x1234)))
        self.assertNotIn("bsv-id", props)

    def test_opened_and_saved_unchanged_is_byte_identical(self):
        # The engine ignores the first byte: another than 0xFD opens with a
        # warning and travels as the property bsv-id.
        for first in (0xFD, 0x00):
            with self.subTest(first=first):
                original = bsv(asymmetric_cells(), segment=0xFFFF, offset=0x8001, first=first)
                self.write("map.bsv", original)
                # Saved straight from the opened map, and through a TMX and back.
                result = self.export("varnholt", "map.bsv", "same.bsv")
                self.assertExported(result)
                self.assertEqual(self.read_bytes("same.bsv"), original)
                self.assertEqual("byte 0 is 0x00, not 0xFD" in result.stderr, first == 0x00,
                                 result.stderr)
                self.assertExported(self.export("tmx", "map.bsv", "via.tmx"))
                _, props, _ = read_tmx(self.path("via.tmx"))
                self.assertEqual(props.get("bsv-id"), None if first == 0xFD else ("int", "0"))
                self.assertExported(self.export("varnholt", "via.tmx", "back.bsv"))
                self.assertEqual(self.read_bytes("back.bsv"), original)

    def test_cells_above_3_open_empty_with_a_warning(self):
        cells = asymmetric_cells()
        bad = {5 + 320 * 1: 4, 319 + 320 * 1: 255, 7 + 320 * 150: 200}
        for index, value in bad.items():
            cells[index] = value
        self.write("map.bsv", bsv(cells))
        result = self.export("tmx", "map.bsv", "out.tmx")
        self.assertExported(result)
        self.assertIn("3 cells hold values above 3", result.stderr)
        self.assertIn("cell (5, 1), value 4", result.stderr)
        got, _, _ = read_tmx(self.path("out.tmx"))
        self.assertEqual(got, [None if i in bad else c for i, c in enumerate(cells)])
        # ...and are saved as tile 0.
        self.assertExported(self.export("varnholt", "map.bsv", "back.bsv"))
        self.assertEqual(self.read_bytes("back.bsv"), bsv([0 if i in bad else c for i, c in
                                                           enumerate(cells)]))

    def test_length_field_other_than_64000(self):
        cells = asymmetric_cells()
        # A short length loads only that many cells, as the engine does; the rest are tile 0.
        self.write("short.bsv", bsv(cells[:1000], length=1000))
        result = self.export("varnholt", "short.bsv", "short-out.bsv")
        self.assertExported(result)
        self.assertIn("length field says 1000 data bytes", result.stderr)
        self.assertIn("cell (40, 3)", result.stderr)
        self.assertEqual(self.read_bytes("short-out.bsv"), bsv(cells[:1000] + [0] * (CELLS - 1000)))
        # Bytes after the cells are never read; saving drops them, with a warning.
        self.write("long.bsv", bsv(cells, tail=b"\x1a"))
        result = self.export("varnholt", "long.bsv", "long-out.bsv")
        self.assertExported(result)
        self.assertIn("1 bytes after the 64000 cells", result.stderr)
        self.assertEqual(self.read_bytes("long-out.bsv"), bsv(cells))

    def test_broken_maps_are_refused_and_nothing_is_written(self):
        cells = asymmetric_cells()
        cases = [
            ("empty file", b"", "holds 0 bytes, fewer than the 7-byte header"),
            ("six bytes", bsv([])[:6], "holds 6 bytes, fewer than the 7-byte header"),
            ("truncated", bsv(cells)[:7 + 1000],
             "the length field says 64000 data bytes, but only 1000 follow"),
        ]
        for name, content, message in cases:
            with self.subTest(name):
                self.write("bad.bsv", content)
                self.assertRefused("tmx", "bad.bsv", "out.tmx", message)
                self.assertRefused("varnholt", "bad.bsv", "out.bsv", message)
        # A FIFO is refused before Tiled opens it, which would wait for a writer.
        os.mkfifo(self.path("fifo.bsv"))
        self.assertRefused("tmx", "fifo.bsv", "out.tmx", "fifo.bsv: is not a regular file")

    def test_the_tileset_beside_the_map(self):
        self.write("map.bsv", bsv(asymmetric_cells()))
        # Several: the first by name is used, and the warning says which.
        make_tileset(self.world, "another")
        result = self.export("tmx", "map.bsv", "out.tmx")
        self.assertExported(result)
        self.assertIn("2 tilesets beside the map (another.tsx, world.tsx); using another.tsx",
                      result.stderr)
        tileset = ET.parse(self.path("out.tmx")).getroot().find("tileset")
        self.assertEqual(tileset.get("name"), "another")
        # One of too few tiles.
        os.remove(self.path("another.tsx"))
        make_tileset(self.world, "world", tiles=3)
        self.assertRefused("tmx", "map.bsv", "three.tmx", "the tileset has 3 tiles")
        # A collection of images without tile 3.
        os.remove(self.path("world.tsx"))
        tiles = "".join(f' <tile id="{i}"><image width="48" height="16" source="world.png"/>'
                        '</tile>\n' for i in (0, 1, 2, 5))
        self.write("world.tsx", '<?xml version="1.0" encoding="UTF-8"?>\n'
                   '<tileset version="1.8" name="pictures" tilewidth="48" tileheight="16" '
                   'tilecount="4" columns="0">\n <grid orientation="orthogonal" width="1" '
                   'height="1"/>\n' + tiles + '</tileset>\n')
        self.assertRefused("tmx", "map.bsv", "pictures.tmx",
                           "world.tsx: the tileset has no tile 3")
        # One whose picture is missing.
        make_tileset(self.world)
        os.remove(self.path("world.png"))
        self.assertRefused("tmx", "map.bsv", "nopicture.tmx",
                           "world.tsx: its picture " + self.path("world.png") + " is missing")
        # None: the message names the command that makes one.
        os.remove(self.path("world.tsx"))
        result = self.assertRefused("tmx", "map.bsv", "none.tmx",
                                    "no tileset (.tsx) beside the map")
        self.assertIn("make one with: varnholt-tool map-to-tiled", result.stderr)


class Saving(TiledCase):
    def test_tmx_saves_as_the_engine_map(self):
        cells = asymmetric_cells()
        gids = [c + 1 for c in cells]
        for empty in (0, 321, CELLS - 1):  # empty cells are tile 0
            gids[empty] = 0
            cells[empty] = 0
        self.write("world.tmx", tmx([("ground", gids)]))
        self.assertExported(self.export("varnholt", "world.tmx", "map.bsv"))
        self.assertEqual(self.read_bytes("map.bsv"), bsv(cells))
        # The header words come from the map's properties, as int or as text.
        self.write("props.tmx", tmx([("ground", gids)], properties=[
            ("bsv-segment", "int", 40960), ("bsv-offset", "string", "258")]))
        self.assertExported(self.export("varnholt", "props.tmx", "props.bsv"))
        self.assertEqual(self.read_bytes("props.bsv"), bsv(cells, segment=40960, offset=258))

    def test_maps_the_engine_cannot_hold_are_refused_and_the_old_file_kept(self):
        gids = [c + 1 for c in asymmetric_cells()]
        flipped = list(gids)
        flipped[17 + 320 * 9] |= FLIP_H
        flipped[18 + 320 * 9] |= FLIP_D
        rotated = list(gids)
        rotated[0 + 320 * 199] |= FLIP_D | FLIP_V
        foreign = list(gids)
        foreign[3 + 320 * 4] = 6
        make_tileset(self.world, "other")
        make_tileset(self.world, "big", tiles=8)
        beyond = list(gids)
        beyond[319 + 320 * 0] = 5
        tall = gids + [1] * WIDTH
        past_four = list(gids)
        past_four[7 + 320 * 3] = 5  # tile 4 of a tileset of four: no tile at all
        cases = [
            ("320 x 201", tmx([("ground", tall)], height=201),
             "the map is 320 x 201 cells; the engine's map is 320 x 200"),
            ("flipped cell", tmx([("ground", flipped)]),
             "cell (17, 9) is flipped horizontally; the engine draws tiles only as they are "
             "(and 1 more cells)"),
            ("rotated cell", tmx([("ground", rotated)]),
             "cell (0, 199) is flipped vertically and flipped anti-diagonally (rotated)"),
            ("cell of another tileset", tmx([("ground", foreign)],
                                            tilesets=((1, "world.tsx"), (5, "other.tsx"))),
             'cell (3, 4) holds a tile of the tileset "other"'),
            ("tile 4 of a bigger tileset", tmx([("ground", beyond)], tilesets=((1, "big.tsx"),)),
             "cell (319, 0) holds tile 4; the engine has tiles 0 to 3"),
            ("two tile layers", tmx([("ground", gids), ("trees", gids)]),
             'the map has 2 tile layers ("ground", "trees")'),
            ("infinite map", tmx([("ground", gids)], infinite=True), "the map is infinite"),
            ("header word out of range", tmx([("ground", gids)],
                                             properties=[("bsv-segment", "int", 65536)]),
             'the map property "bsv-segment" is 65536'),
            ("tile 4 of a tileset of four", tmx([("ground", past_four)]),
             "cell (7, 3) holds tile 4, which its tileset does not have"),
            ("the engine's tileset second", tmx([("ground", [g + 4 for g in gids])],
                                                tilesets=((1, "other.tsx"), (5, "world.tsx"))),
             'cell (0, 0) holds a tile of the tileset "world"; the map\'s tiles come from its '
             'first tileset, "other"'),
            # map-from-tiled takes the ids as they are and reads no tileset.
            ("missing tileset", tmx([("ground", gids)], tilesets=((1, "gone.tsx"),)),
             'the tileset "gone" has no tiles: its file or its picture is missing'),
        ]
        old = b"the map that was there before"
        self.write("map.bsv", old)
        for name, content, message in cases:
            with self.subTest(name):
                self.write("bad.tmx", content)
                self.assertRefused("varnholt", "bad.tmx", "map.bsv",
                                   "map.bsv: not saved: " + message, old=old)
                if name == "missing tileset":
                    continue
                # map-from-tiled refuses it too.
                tool = subprocess.run([os.path.join(BUILD, "varnholt-tool"), "map-from-tiled",
                                       self.path("bad.tmx"), "-o", self.path("map.bsv")],
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(tool.returncode, 1, tool.stderr)
                self.assertEqual(self.read_bytes("map.bsv"), old)

    def test_the_engine_walks_a_map_saved_by_tiled(self):
        demo = os.path.join(SOURCE, "world")
        with open(os.path.join(demo, "map.bsv"), "rb") as f:
            demo_map = f.read()
        header = demo_map[:7]
        # The demo world through Tiled, with the cells around the start
        # repainted with all four tiles.
        self.write("map.bsv", demo_map)
        self.assertExported(self.export("tmx", "map.bsv", "world.tmx"))
        cells, _, _ = read_tmx(self.path("world.tmx"))
        for y in range(90, 110):
            for x in range(150, 170):
                cells[x + WIDTH * y] = (x + y) % 4
        segment, offset = struct.unpack_from("<HH", header, 1)
        self.write("painted.tmx", tmx([("map", [c + 1 for c in cells])], properties=[
            ("bsv-segment", "int", segment), ("bsv-offset", "int", offset)]))
        walk = os.path.join(self.tmp, "walk")
        shutil.copytree(demo, walk)
        saved = os.path.join(walk, "map.bsv")
        result = self.tiled("--export-map", "varnholt", self.path("painted.tmx"), saved)
        self.assertExported(result)
        with open(saved, "rb") as f:
            self.assertEqual(f.read(), header + bytes(cells))
        # The engine writes nothing on a good run; a map it cannot load or
        # draw gives its one-line report on standard output. In the sanitizer
        # build leak checking is off for it, as in tests/e2e: the libraries
        # SDL loads and unloads leave allocations no suppression can name.
        asan = os.environ.get("ASAN_OPTIONS")
        run = subprocess.run([os.path.join(BUILD, "varnholt")], cwd=walk,
                             input=b" 66664444888822226\x1b", capture_output=True, timeout=60,
                             env=dict(self.env, SDL_VIDEODRIVER="dummy",
                                      ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0"))
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace"))
        self.assertEqual(run.stdout, b"")


class AgreesWithTheTool(TiledCase):
    """The extension and varnholt-tool's converters give the same maps."""

    def setUp(self):
        super().setUp()
        # A world of the demo's pictures and the asymmetric map, with header
        # words and cells above 3, its tileset made as a user makes it.
        self.demo = os.path.join(self.tmp, "demo")
        shutil.copytree(os.path.join(SOURCE, "world"), self.demo)
        self.cells = asymmetric_cells()
        for index, value in {0: 7, 5 + 320 * 1: 4, 160 + 320 * 100: 255}.items():
            self.cells[index] = value
        with open(os.path.join(self.demo, "map.bsv"), "wb") as f:
            f.write(bsv(self.cells, segment=0x9000, offset=0x0010))
        made = self.tool("map-to-tiled", self.demo, "-o", os.path.join(self.demo, "world.tmx"))
        self.assertEqual(made.returncode, 0, made.stderr)

    def tool(self, *args):
        return subprocess.run([os.path.join(BUILD, "varnholt-tool"), *args], env=self.env,
                              capture_output=True, text=True, timeout=120)

    def test_opening_gives_the_cells_of_map_to_tiled(self):
        result = self.tiled("--export-map", "tmx", os.path.join(self.demo, "map.bsv"),
                            os.path.join(self.demo, "opened.tmx"))
        self.assertExported(result)
        ours, our_props, _ = read_tmx(os.path.join(self.demo, "opened.tmx"))
        theirs, their_props, _ = read_tmx(os.path.join(self.demo, "world.tmx"))
        self.assertEqual(ours, theirs)
        self.assertEqual(ours[0], None)
        for name in ("bsv-segment", "bsv-offset"):
            self.assertEqual(our_props[name][1], their_props[name][1], name)

    def test_saving_gives_the_bytes_of_map_from_tiled(self):
        gids = [c + 1 for c in asymmetric_cells()]
        gids[3] = gids[320 * 7] = 0
        self.write("props.tmx", tmx([("ground", gids)], properties=[
            ("bsv-id", "int", 0), ("bsv-segment", "string", "41000"), ("bsv-offset", "int", 9)]))
        inputs = [os.path.join(self.demo, "world.tmx"), self.path("props.tmx")]
        for source in inputs:
            with self.subTest(os.path.basename(source)):
                ours, theirs = self.path("ours.bsv"), self.path("theirs.bsv")
                self.assertExported(self.tiled("--export-map", "varnholt", source, ours))
                made = self.tool("map-from-tiled", source, "-o", theirs)
                self.assertEqual(made.returncode, 0, made.stderr)
                self.assertEqual(self.read_bytes("ours.bsv"), self.read_bytes("theirs.bsv"))
        # map-to-tiled, then saving in Tiled, gives the map back but for the
        # cells without a tile.
        self.assertExported(self.tiled("--export-map", "varnholt", inputs[0],
                                       self.path("back.bsv")))
        self.assertEqual(self.read_bytes("back.bsv"),
                         bsv([c if c < 4 else 0 for c in self.cells], segment=0x9000,
                             offset=0x0010))


class OddWorlds(TiledCase):
    """The worlds of tests/worlds/odd_worlds.json, which the engine, check and every
    converter take too (tests/tool/odd_worlds_test.cpp): each map opens, with the
    cells the engine loads, and with a warning exactly when the table lists one for
    map.bsv. The pictures are no business of the extension's."""

    def test_every_map_opens_as_the_engine_loads_it(self):
        with open(os.path.join(SOURCE, "tests", "worlds", "odd_worlds.json")) as f:
            table = json.load(f)
        self.assertGreaterEqual(len(table["worlds"]), 8)
        for row in table["worlds"]:
            with self.subTest(row["name"]):
                shape = row.get("map", {"length": CELLS})
                length = shape["length"]
                data = shape.get("data", length)
                count = data + shape.get("trailing", 0)
                body = bytes(((i % WIDTH) * 3 + (i // WIDTH) * 5) % 4 for i in range(count))
                first = shape.get("first", 0xFD)
                self.write("map.bsv", struct.pack("<BHHH", first, 0x9000, 0, length) + body)
                result = self.export("tmx", "map.bsv", "out.tmx")
                self.assertExported(result)
                self.assertEqual("warning:" in result.stderr, "map.bsv" in row["warns"],
                                 result.stderr)
                loaded = min(length, CELLS)
                cells, _, _ = read_tmx(self.path("out.tmx"))
                self.assertEqual(cells, list(body[:loaded]) + [0] * (CELLS - loaded))


class InstallCommand(TiledCase):
    """varnholt-tool tiled-extension [--install]"""

    def tool(self, *args, env):
        return subprocess.run([os.path.join(BUILD, "varnholt-tool"), "tiled-extension", *args],
                              env=env, capture_output=True, text=True, timeout=60)

    def test_prints_the_extension_of_the_build(self):
        result = self.tool(env=self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), os.path.join(BUILD, "tiled", "varnholt-map.js"))
        # The build puts the engine's layout in.
        with open(result.stdout.strip()) as f:
            text = f.read()
        self.assertNotIn("@layout@", text)
        self.assertIn("  const kWidth = 320;\n", text)
        self.assertIn("  const kIdentifyingByte = 0xFD;\n", text)

    def test_installs_where_tiled_looks(self):
        with open(os.path.join(BUILD, "tiled", "varnholt-map.js"), "rb") as f:
            extension = f.read()
        home = os.path.join(self.tmp, "fresh-home")
        config = os.path.join(self.tmp, "fresh-config")
        os.makedirs(home)
        cases = [
            ("XDG_CONFIG_HOME", dict(self.env, HOME=home, XDG_CONFIG_HOME=config),
             os.path.join(config, "tiled", "extensions")),
            ("HOME only", {k: v for k, v in dict(self.env, HOME=home).items()
                           if k != "XDG_CONFIG_HOME"},
             os.path.join(home, ".config", "tiled", "extensions")),
        ]
        for name, env, folder in cases:
            with self.subTest(name):
                target = os.path.join(folder, "varnholt-map.js")
                os.makedirs(folder, exist_ok=True)
                with open(target, "wb") as f:
                    f.write(b"// an older extension\n")
                result = self.tool("--install", env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(target, result.stdout)
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), extension)
                self.assertEqual(os.listdir(folder), ["varnholt-map.js"])
                formats = subprocess.run(["tiled", "--export-formats"], env=env,
                                         capture_output=True, text=True, timeout=120)
                self.assertIn("varnholt", formats.stdout.split())

    def test_a_file_in_the_way_is_reported(self):
        config = os.path.join(self.tmp, "config-file")
        with open(config, "w") as f:
            f.write("not a folder")
        result = self.tool("--install", env=dict(self.env, XDG_CONFIG_HOME=config))
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot make Tiled's extensions folder", result.stderr)
        with open(config) as f:
            self.assertEqual(f.read(), "not a folder")


def main():
    global BUILD, SOURCE
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    BUILD, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if shutil.which("tiled") is None:
        print("tiled is not installed: skipped")
        return 77
    program = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
