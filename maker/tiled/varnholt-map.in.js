// Tiled extension: opens and saves varnholt's world map, map.bsv, in Tiled.
//
// map.bsv is a memory image: a 7-byte header (0xFD, two little-endian words
// the engine ignores, the little-endian data length 64,000), then one byte per
// cell of the 320 x 200 world, row by row, each a tile number 0 to 3. The
// tiles are drawn from the .tsx tileset beside the map, the one that
// `varnholt-tool map-to-tiled` writes. The two ignored header words become the
// map properties "bsv-segment" and "bsv-offset", as map-to-tiled names them,
// and an identifying byte other than 0xFD, which the engine ignores too,
// becomes "bsv-id", so a map opened and saved unchanged is the same file
// byte for byte.
//
// The build makes build/tiled/varnholt-map.js from maker/tiled/varnholt-map.in.js,
// putting the layout's constants in from the engine's own
// (tools/tiled/make_tiled_extension.cpp). Install: run
// `varnholt-tool tiled-extension --install`, or copy build/tiled/varnholt-map.js
// into Tiled's extensions folder ($XDG_CONFIG_HOME/tiled/extensions, by
// default ~/.config/tiled/extensions).

(function () {
  "use strict";

  // @layout@
  const kLayerName = "map";
  const kMakeTileset = "varnholt-tool map-to-tiled DIR -o DIR/world.tmx";
  const kTiles = `tiles 0 to ${kTileCount - 1}`;
  const kSize = `${kWidth} x ${kHeight}`;
  // The engine's buffer holds kBufferBytes: a longer length field loads only
  // that much, so the file must hold at least that much after the header.
  // A first byte other than 0xFD the engine ignores; map-to-tiled keeps it
  // in the property kIdProperty, and so does the extension.

  function cellName(index) {
    return `cell (${index % kWidth}, ${Math.floor(index / kWidth)})`;
  }

  function hex(byte) {
    return "0x" + byte.toString(16).toUpperCase().padStart(2, "0");
  }

  // Tiled's Issues panel shows tiled.warn; headless runs (tiled --export-map)
  // show only the console, on standard error.
  function warn(message) {
    tiled.warn(message);
    console.warn("warning: " + message);
  }

  // ------------------------------------------------------------------ read

  // Tiled opens files blocking: a FIFO without a writer would hang it. Its
  // listings name only regular files (and links to them) under File.Files,
  // so a file not among them is refused before it is opened. They list a
  // link to a FIFO as a file, so links are followed first.
  function checkRegularFile(fileName) {
    if (!File.exists(fileName)) throw new Error(`${fileName}: there is no such file`);
    const real = FileInfo.canonicalPath(fileName);
    const dir = FileInfo.path(real);
    const name = FileInfo.fileName(real);
    const regular = File.directoryEntries(dir, File.Files | File.Hidden, File.Name);
    if (regular.indexOf(name) < 0) {
      throw new Error(`${fileName}: is not a regular file (a directory, a FIFO or a device); ` +
                      `the map must be a file`);
    }
  }

  // The header and as much data as the engine's buffer takes, and the size
  // of the whole file; the rest is never read.
  function readBytes(fileName) {
    checkRegularFile(fileName);
    let file;
    try {
      file = new BinaryFile(fileName, BinaryFile.ReadOnly);
    } catch (e) {
      throw new Error(`${fileName}: cannot be read (${e.message})`);
    }
    try {
      const size = file.size;
      return {bytes: new Uint8Array(file.read(kHeaderBytes + kBufferBytes)), size: size};
    } catch (e) {
      throw new Error(`${fileName}: cannot be read (${e.message})`);
    } finally {
      file.close();
    }
  }

  // The checks of the engine's loader, which stops with "Bad file mode" on a
  // short file. The engine does not look at the identifying byte: another
  // one opens with a warning and is kept for saving.
  function checkHeader(fileName, bytes, size) {
    if (size < kHeaderBytes) {
      throw new Error(`${fileName}: the file holds ${size} bytes, fewer than the ` +
                      `${kHeaderBytes}-byte header (the engine stops with "Bad file mode")`);
    }
    const length = bytes[5] | (bytes[6] << 8);
    const loaded = Math.min(length, kBufferBytes);
    const held = size - kHeaderBytes;
    if (held < loaded) {
      throw new Error(`${fileName}: the length field says ${length} data bytes, but only ` +
                      `${held} follow the header (the engine stops with "Bad file mode")`);
    }
    if (bytes[0] !== kIdentifyingByte) {
      warn(`${fileName}: byte 0 is ${hex(bytes[0])}, not ${hex(kIdentifyingByte)}: the ` +
           `engine loads the map all the same; the byte is kept as the map property ` +
           `${kIdProperty} and saved back`);
    }
    if (length < kCells) {
      warn(`${fileName}: the length field says ${length} data bytes, not ${kCells}: the cells ` +
           `from ${cellName(length)} on are tile 0, as in the engine; saving writes all ` +
           `${kCells}`);
    } else if (held > kCells) {
      warn(`${fileName}: ${held - kCells} bytes after the ${kCells} cells are never used by the ` +
           `engine; saving drops them`);
    }
    return length;
  }

  function tilesetBeside(fileName) {
    const dir = FileInfo.path(fileName);
    const names = File.directoryEntries(dir, File.Files, File.Name)
                      .filter((name) => /\.tsx$/i.test(name));
    if (names.length === 0) {
      throw new Error(`${fileName}: no tileset (.tsx) beside the map in ${dir}; make one ` +
                      `with: ${kMakeTileset}`);
    }
    const chosen = FileInfo.joinPaths(dir, names[0]);
    if (names.length > 1) {
      warn(`${fileName}: ${names.length} tilesets beside the map (${names.join(", ")}); ` +
           `using ${names[0]}`);
    }
    return chosen;
  }

  function readTileset(tsx) {
    checkRegularFile(tsx);
    let tileset;
    try {
      tileset = tiled.tilesetFormat("tsx").read(tsx);
    } catch (e) {
      throw new Error(`${tsx}: cannot be read as a tileset (${e.message}); make one ` +
                      `with: ${kMakeTileset}`);
    }
    if (tileset.tileCount < kTileCount) {
      // Tiled counts the tiles of an image tileset in its picture.
      if (tileset.image && !File.exists(tileset.image)) {
        throw new Error(`${tsx}: its picture ${tileset.image} is missing; make both ` +
                        `with: ${kMakeTileset}`);
      }
      throw new Error(`${tsx}: the tileset has ${tileset.tileCount} tiles; the map needs ` +
                      `${kTiles}`);
    }
    return tileset;
  }

  // Tiles 0 to 3. A collection of images may skip ids, and Tiled throws for
  // a missing one.
  function tilesOf(tileset, tsx) {
    const tiles = [];
    for (let t = 0; t < kTileCount; ++t) {
      let tile = null;
      try {
        tile = tileset.tile(t);
      } catch (e) {
        tile = null;
      }
      if (!tile) {
        throw new Error(`${tsx}: the tileset has no tile ${t}; the map needs ${kTiles}`);
      }
      tiles.push(tile);
    }
    return tiles;
  }

  function readMap(fileName) {
    const {bytes, size} = readBytes(fileName);
    const length = checkHeader(fileName, bytes, size);
    const tilesetFile = tilesetBeside(fileName);
    const tileset = readTileset(tilesetFile);
    const tiles = tilesOf(tileset, tilesetFile);

    const map = new TileMap();
    map.setSize(kWidth, kHeight);
    map.setTileSize(kTileSide, kTileSide);
    map.orientation = TileMap.Orthogonal;
    map.layerDataFormat = TileMap.CSV;
    map.addTileset(tileset);
    map.setProperty(kSegmentProperty, bytes[1] | (bytes[2] << 8));
    map.setProperty(kOffsetProperty, bytes[3] | (bytes[4] << 8));
    if (bytes[0] !== kIdentifyingByte) map.setProperty(kIdProperty, bytes[0]);

    const layer = new TileLayer(kLayerName);
    layer.resize(Qt.size(kWidth, kHeight));
    const edit = layer.edit();
    let noTile = 0;
    let firstNoTile = -1;
    const cells = Math.min(length, kCells);
    for (let i = 0; i < cells; ++i) {
      const value = bytes[kHeaderBytes + i];
      if (value < kTileCount) {
        edit.setTile(i % kWidth, Math.floor(i / kWidth), tiles[value]);
      } else {
        if (noTile === 0) firstNoTile = i;
        ++noTile;
      }
    }
    // Cells past a short length field hold 0 in the engine's buffer.
    for (let i = cells; i < kCells; ++i) {
      edit.setTile(i % kWidth, Math.floor(i / kWidth), tiles[0]);
    }
    edit.apply();
    map.addLayer(layer);

    if (noTile > 0) {
      warn(`${fileName}: ${noTile} cells hold values above ${kTileCount - 1}, which name no tile; they load ` +
           `as empty cells (the first is ${cellName(firstNoTile)}, value ` +
           `${bytes[kHeaderBytes + firstNoTile]}) and are saved as 0`);
    }
    return map;
  }

  // ----------------------------------------------------------------- write

  function tileLayersOf(container, found) {
    for (let i = 0; i < container.layerCount; ++i) {
      const layer = container.layerAt(i);
      if (layer.isTileLayer) found.push(layer);
      else if (layer.isGroupLayer) tileLayersOf(layer, found);
    }
    return found;
  }

  // A header field from a map property: absent is `missing` (a new map),
  // otherwise a whole number 0 to `highest`, typed as int or written as text
  // in decimal, as map-from-tiled reads it.
  function headerField(map, name, missing, highest) {
    const value = map.property(name);
    if (value === undefined || value === null) return missing;
    let number = NaN;
    if (typeof value === "number") number = value;
    else if (typeof value === "string" && /^-?\d+$/.test(value)) number = Number(value);
    if (!Number.isInteger(number) || number < 0 || number > highest) {
      throw new Error(`the map property "${name}" is ${JSON.stringify(value)}; it must be a ` +
                      `whole number from 0 to ${highest} (it goes into the header of map.bsv)`);
    }
    return number;
  }

  function flipName(cell) {
    const flips = [];
    if (cell.flippedHorizontally) flips.push("flipped horizontally");
    if (cell.flippedVertically) flips.push("flipped vertically");
    if (cell.flippedAntiDiagonally) flips.push("flipped anti-diagonally (rotated)");
    if (cell.rotatedHexagonal120) flips.push("rotated by 120 degrees");
    return flips.join(" and ");
  }

  // Every problem of one kind is counted and the first is named, so the
  // author sees the place and the size of the job.
  function Problems() {
    this.first = null;
    this.count = 0;
  }
  Problems.prototype.add = function (describe) {
    if (this.count === 0) this.first = describe();
    ++this.count;
  };
  Problems.prototype.message = function () {
    if (this.count === 0) return null;
    return this.count === 1 ? this.first : `${this.first} (and ${this.count - 1} more cells)`;
  };

  // A test of whether a cell's tileset is the map's first one. Tiled does not
  // always hand out the same wrapper object for one tileset (tile.tileset of
  // a map made by a script can differ from map.tilesets[0]), so identity
  // decides only when the map uses another tileset too, and then a tileset
  // that matches the first in every respect counts as the first unless one
  // of the others matches it as well.
  function firstTilesetTest(map) {
    if (map.tilesets.length === 0) return () => false;
    const first = map.tilesets[0];
    const others = map.usedTilesets().filter((t) => t !== first);
    if (others.length === 0) return () => true;
    const key = (t) => !t ? "" : [t.name, t.fileName, t.image, t.tileCount, t.tileWidth, t.tileHeight,
                        t.margin, t.tileSpacing].join("\n");
    const firstKey = key(first);
    if (others.some((t) => key(t) === firstKey)) return (t) => t === first;
    return (t) => t === first || key(t) === firstKey;
  }

  // Every tileset of the map must have been read: one whose file or picture
  // is missing has no tiles, and its cells would be saved as empty.
  function checkTilesets(map) {
    if (map.tilesets.length === 0) {
      throw new Error(`the map has no tileset; the engine's tiles are ${kTiles} of its ` +
                      `first tileset`);
    }
    for (const tileset of map.tilesets) {
      if (!tileset) throw new Error("one of the map's tilesets cannot be read");
      const file = tileset.fileName ? ` (${tileset.fileName})` : "";
      if (tileset.tileCount === 0) {
        throw new Error(`the tileset "${tileset.name}"${file} has no tiles: its file or its ` +
                        `picture is missing or cannot be read`);
      }
      if (tileset.image && !File.exists(tileset.image)) {
        throw new Error(`the tileset "${tileset.name}"${file}: its picture ${tileset.image} ` +
                        `is missing`);
      }
    }
  }

  // The whole file, or an Error that says what stops the map from being one.
  function encodeMap(map) {
    if (map.infinite) {
      throw new Error(`the map is infinite; the engine's map is a fixed ${kSize} cells ` +
                      `(Map > Map Properties > Infinite off)`);
    }
    if (map.width !== kWidth || map.height !== kHeight) {
      throw new Error(`the map is ${map.width} x ${map.height} cells; the engine's map is ` +
                      `${kSize} (Map > Resize Map)`);
    }
    const layers = tileLayersOf(map, []);
    if (layers.length !== 1) {
      const names = layers.map((l) => `"${l.name}"`).join(", ");
      throw new Error(layers.length === 0
                          ? "the map has no tile layer"
                          : `the map has ${layers.length} tile layers (${names}); the ` +
                            `engine's map is one: merge them or remove all but one`);
    }
    const layer = layers[0];
    if (layer.width !== kWidth || layer.height !== kHeight) {
      throw new Error(`the tile layer "${layer.name}" is ${layer.width} x ${layer.height} ` +
                      `cells; the engine's map is ${kSize}`);
    }

    checkTilesets(map);
    const id = headerField(map, kIdProperty, kIdentifyingByte, 0xff);
    const segment = headerField(map, kSegmentProperty, 0, 0xffff);
    const offset = headerField(map, kOffsetProperty, 0, 0xffff);
    const fromFirstTileset = firstTilesetTest(map);
    const others = map.usedTilesets().filter((t) => t && !fromFirstTileset(t));
    const onlyFirst = others.length === 0;

    const bytes = new Uint8Array(kHeaderBytes + kCells);
    bytes.set([id, segment & 0xff, segment >> 8, offset & 0xff, offset >> 8,
               kCells & 0xff, kCells >> 8]);
    const flipped = new Problems();
    const foreign = new Problems();
    const beyond = new Problems();
    const unknown = new Problems();
    for (let y = 0; y < kHeight; ++y) {
      for (let x = 0; x < kWidth; ++x) {
        const cell = layer.cellAt(x, y);
        const tile = layer.tileAt(x, y);
        const where = `cell (${x}, ${y})`;
        if (tile === null) {
          // An id that no tile has (tile 4 of a tileset of four, a tileset
          // whose file is gone) is not an empty cell.
          if (cell.tileId >= 0) {
            unknown.add(() => `${where} holds tile ${cell.tileId}, which its tileset does not ` +
                              `have; the engine has ${kTiles}`);
          }
          continue;  // an empty cell is tile 0, as the buffer starts
        }
        const flips = flipName(cell);
        if (flips !== "") flipped.add(() => `${where} is ${flips}; the engine draws tiles ` +
                                             `only as they are`);
        // Tiled does not always give a tile its tileset: such a tile is one of
        // the first tileset's when the map uses no other.
        const tileset = tile.tileset;
        if (tileset ? !fromFirstTileset(tileset) : !onlyFirst) {
          if (tileset) {
            foreign.add(() => `${where} holds a tile of the tileset "${tileset.name}"; ` +
                              `the map's tiles come from its first tileset, ` +
                              `"${map.tilesets[0].name}"`);
          }
        } else if (tile.id >= kTileCount) {
          beyond.add(() => `${where} holds tile ${tile.id}; the engine has ${kTiles}`);
        } else {
          bytes[kHeaderBytes + x + kWidth * y] = tile.id;
        }
      }
    }
    const mixed = onlyFirst ? null
                            : `the map uses tiles of the tileset "${others[0].name}"; the ` +
                              `map's tiles come from its first tileset, "${map.tilesets[0].name}"`;
    const problem = flipped.message() || unknown.message() || foreign.message() || mixed ||
                    beyond.message();
    if (problem !== null) throw new Error(problem);
    return bytes;
  }

  function writeMap(map, fileName) {
    let bytes;
    try {
      bytes = encodeMap(map);
    } catch (e) {
      const message = `${fileName}: not saved: ${e.message}`;
      console.error(message);  // headless runs show no returned message
      return message;
    }
    // BinaryFile writes to a temporary file and renames it over the target on
    // commit, so a failed save leaves the old map whole.
    try {
      const file = new BinaryFile(fileName, BinaryFile.WriteOnly);
      file.write(bytes.buffer);
      file.commit();
    } catch (e) {
      const message = `${fileName}: not saved: ${e.message}`;
      console.error(message);
      return message;
    }
    return undefined;
  }

  tiled.registerMapFormat("varnholt", {
    name: "Varnholt map",
    extension: "bsv",
    read: readMap,
    write: writeMap,
  });
})();
