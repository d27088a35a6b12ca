"""Writes the hostile suite's small files that cost much: each a few
megabytes at most, each built to make a careless reader take gigabytes of
memory or minutes of time. Writes into the current directory."""
import json
import struct
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, colour_type, rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    body = chunk(b"IHDR", header)
    if colour_type == 3:
        body += chunk(b"PLTE", bytes(3 * 256))
    body += extra
    body += chunk(b"IDAT", zlib.compress(b"\0" * rows)) + chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + body


# Headers that promise 30000 x 30000 pixels (900 million) in a few bytes.
open("bomb.png", "wb").write(png(30000, 30000, 3, 30001))
open("bomb-rgb.png", "wb").write(png(30000, 30000, 2, 90001))

# A 16 x 16 picture with 400 zTXt chunks of 8 MB each once inflated.
text = chunk(b"zTXt", b"comment\0\0" + zlib.compress(b"\0" * (8 << 20), 9))
open("text-bomb.png", "wb").write(png(16, 16, 2, 16 * 49, text * 400))

# A 16 x 16 picture whose one IDAT chunk inflates to 256 MB.
stream = zlib.compressobj(9)
block = bytes(1 << 20)
data = b"".join(stream.compress(block) for _ in range(256)) + stream.flush()
header = struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)
open("data-bomb.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                                  chunk(b"IDAT", data) + chunk(b"IEND", b""))

MAP = '<map version="1.8" orientation="orthogonal" width="320" height="200" tilewidth="16" tileheight="16" infinite="0">'

# 500,000 empty tile layers.
with open("layers.tmx", "w") as f:
    f.write(MAP + "\n")
    f.write("<layer/>\n" * 500_000)
    f.write("</map>\n")

# 300,000 groups, each in the one before.
with open("groups.tmx", "w") as f:
    f.write(MAP + "\n")
    f.write("<group>" * 300_000 + "<layer/>" + "</group>" * 300_000)
    f.write("</map>\n")

# 10,000 nested groups around 100,000 empty tile layers.
layer = '{"type":"tilelayer"}'
inner = "[" + ",".join([layer] * 100_000) + "]"
head = '{"type":"group","layers":'
with open("groups.tmj", "w") as f:
    f.write('{"type":"map","width":320,"height":200,"layers":')
    f.write((("[" + head) * 10_000) + inner + ("}]" * 10_000))
    f.write("}")

# 100,000 tile layers side by side.
with open("layers.tmj", "w") as f:
    f.write('{"type":"map","width":320,"height":200,"layers":' + inner + "}")

# Three million empty elements: more markup than any map has.
with open("markup.tmx", "w") as f:
    f.write(MAP + "<a/>" * 3_000_000 + "</map>\n")

# A number beyond a double's range.
with open("huge-number.tmj", "w") as f:
    f.write('{"type":"map","width":320,"height":200,\n"layers":[{"type":"tilelayer","x":1e400}]}')
