// Small worlds written by the tests, and broken ones.
import fs from 'node:fs';
import path from 'node:path';

// A memory-image file of 320 x 200 cells.
export function mapFile(cell) {
  const bytes = Buffer.alloc(7 + 64000);
  bytes[0] = 0xfd;
  bytes.writeUInt16LE(64000, 5);
  for (let y = 0; y < 200; y++) {
    for (let x = 0; x < 320; x++) bytes[7 + x + 320 * y] = cell(x, y);
  }
  return bytes;
}

// A 16 x 16 picture file: three ignored numbers, the width in bits and the
// height, then two pixels a word, the left one in the low byte.
export function pictureFile(pixel) {
  const words = [];
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 16; x += 2) {
      const word = pixel(x, y) | (pixel(x + 1, y) << 8);
      words.push(word >= 0x8000 ? word - 0x10000 : word);
    }
  }
  const lines = ['0, 0, 0', '128, 16'];
  for (let i = 0; i < words.length; i += 8) lines.push(words.slice(i, i + 8).join(', '));
  return Buffer.from(lines.join('\r\n') + '\r\n');
}

// A world of stripes and checks with a diamond figure, its files named in
// capitals and mixed case, as a world copied from a DOS disk would be.
export function writeSmallWorld(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const files = {
    'MAP.BSV': mapFile((x, y) => ((x >> 2) + (y % 3 === 0 ? 1 : 0) + ((x * y) % 7 === 0 ? 2 : 0)) % 4),
    'T0.TIL': pictureFile((x, y) => ((x ^ y) & 4 ? 32 : 40)),
    'T1.til': pictureFile((x, y) => (y < 8 ? 1 : 9) + (x === 0 ? 5 : 0)),
    't2.TIL': pictureFile((x, y) => 56 + ((x + y) % 8)),
    'T3.til': pictureFile((x, y) => (x === y || x === 15 - y ? 15 : 104)),
    'Man.Chr': pictureFile((x, y) => (Math.abs(x - 7.5) + Math.abs(y - 7.5) < 7 ? 14 + (y & 1) * 28 : 0)),
    'MAN.MSK': pictureFile((x, y) => (Math.abs(x - 7.5) + Math.abs(y - 7.5) < 7 ? 0 : 255)),
  };
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  return dir;
}

export function copyWorld(from, to) {
  fs.mkdirSync(to, { recursive: true });
  for (const name of ['map.bsv', 't0.til', 't1.til', 't2.til', 't3.til', 'man.chr', 'man.msk']) {
    fs.copyFileSync(path.join(from, name), path.join(to, name));
  }
  return to;
}
