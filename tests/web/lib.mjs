// What the page's tests share: the browser, the pages they build with
// varnholt-tool, the reference frames of tools/framedump, and pictures.
//
// Paths come from the environment, with the usual build directories as
// defaults: VARNHOLT_BUILD (the native build with varnholt-tool and
// framedump), VARNHOLT_WEB_PAGE (the built page with the tests' probes,
// build-web/varnholt-web-probes.html) and VARNHOLT_SHIPPED_PAGE (the page as
// it ships, build-web/varnholt-web.html).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import puppeteer, { PredefinedNetworkConditions } from 'puppeteer-core';

// Chromium's Slow 4G, for the benchmarks (bench/ cannot reach the module).
export const slowLink = PredefinedNetworkConditions['Slow 4G'];

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = process.env.VARNHOLT_BUILD || path.join(sourceDir, 'build');
export const webPage =
  process.env.VARNHOLT_WEB_PAGE || path.join(sourceDir, 'build-web', 'varnholt-web-probes.html');
export const shippedPage =
  process.env.VARNHOLT_SHIPPED_PAGE || path.join(sourceDir, 'build-web', 'varnholt-web.html');
export const demoWorld = path.join(sourceDir, 'world');
// The browser the tests drive: VARNHOLT_BROWSER=chromium (the default) or
// firefox (Debian's firefox-esr, over WebDriver BiDi).
export const engine = process.env.VARNHOLT_BROWSER || 'chromium';
export const firefox = engine === 'firefox';
// A test that needs what only Chromium's DevTools protocol gives (raw key
// events with any code and key, touch input, the renderer's metrics) is
// skipped in Firefox with the reason: test(name, web.chromiumOnly('why'), fn).
export function chromiumOnly(reason) {
  return firefox ? { skip: `Firefox over WebDriver BiDi: ${reason}` } : {};
}
export const width = 640;
export const height = 400;

function tool(name) {
  for (const candidate of [path.join(buildDir, name), path.join(buildDir, 'tools', name, name)]) {
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error(`${name} is not built in ${buildDir}`);
}

// One browser, a scratch folder and a page of the demo world, made before
// a file's tests and removed after them.
export function demoSession() {
  const session = {};
  before(async () => {
    session.browser = await launch();
    session.dir = scratchDir();
    session.demoPage = makePage(demoWorld, path.join(session.dir, 'demo.html'));
  });
  after(async () => {
    await session.browser?.close();
    if (session.dir) fs.rmSync(session.dir, { recursive: true, force: true });
  });
  return session;
}

export function scratchDir(prefix = 'varnholt-web-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// --- The browser ------------------------------------------------------------

function browserPath(variable, command) {
  if (process.env[variable]) return process.env[variable];
  return execFileSync('sh', ['-c', `command -v ${command}`], { encoding: 'utf8' }).trim();
}
export function chromiumPath() { return browserPath('CHROMIUM', 'chromium'); }

// Debian's chromium, headless, with nothing of its own going to the network
// and a profile of its own that is removed afterwards.
// `ratio`: the screen's own device pixel ratio, which the browser renders
// at (an emulated ratio only scales the screenshot).
// Firefox, headless, with its profile of its own, renders at `ratio` by
// its own preference.
export async function launch({ ratio = null } = {}) {
  const profile = scratchDir(`varnholt-${engine}-`);
  const browser = firefox ? await launchFirefox(profile, ratio) : await launchChromium(profile, ratio);
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

async function launchFirefox(profile, ratio) {
  return puppeteer.launch({
    browser: 'firefox', executablePath: browserPath('FIREFOX', 'firefox-esr'), headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      ...(ratio ? { 'layout.css.devPixelsPerPx': String(ratio) } : {}),
      'network.proxy.type': 0, 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false,
    },
  });
}

async function launchChromium(profile, ratio) {
  const args = [
    ...(ratio ? [`--force-device-scale-factor=${ratio}`] : []),
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ['--headless=new'],
  });
}

// A page of the browser at a viewport of its own (a pixel ratio of 1 unless
// the viewport says otherwise, a phone's touch screen with `hasTouch`),
// failing the test on any JavaScript error in it.
// `ready`: false for a page that never shows a frame (no WebAssembly) or
// has no probes to tell (the shipped page): then the load is all.
export async function openPage(browser, file, { viewport = { width: 800, height: 500 }, ready = true,
  beforeLoad = null } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  const own = { deviceScaleFactor: 1, ...viewport };
  // Firefox has no "the screen's own ratio" (0): it keeps its own.
  if (firefox && own.deviceScaleFactor === 0) delete own.deviceScaleFactor;
  await page.setViewport(own);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(file.includes('://') ? file : 'file://' + file, { waitUntil: 'load' });
  if (ready) await waitFor(page, () => Module.varnholtStats && Module.varnholtStats.frames > 0);
  return page;
}

export async function waitFor(page, predicate, { timeout = 10000 } = {}) {
  await page.waitForFunction(predicate, { timeout, polling: 20 });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function stats(page) {
  return page.evaluate(() => Module.varnholtStats);
}

// Resolves when the program has waited again (it is idle or at a prompt)
// and the canvas holds every frame it presented before that.
export async function settled(page) {
  await sleep(50);
  await waitFor(page, () => {
    const s = Module.varnholtStats;
    return (s.ended || s.waiting) && !Module.varnholtFramePending();
  });
}

// --- Keys: real input events through the DevTools protocol -----------------

// Presses one key of puppeteer's US layout ("Digit6", "Escape", "KeyQ").
export async function press(page, code) {
  await page.keyboard.press(firefox && code === 'Space' ? ' ' : code);
  await settled(page);
}

// A keypad digit key with NumLock on or off: the browser reports the key as
// the digit or as the cursor key, as the host's keyboard gives it (a digit
// when NumLock is on, unless Shift is held).
const keypadOff = {
  Numpad8: ['ArrowUp', 38], Numpad2: ['ArrowDown', 40], Numpad4: ['ArrowLeft', 37],
  Numpad6: ['ArrowRight', 39], Numpad5: ['Clear', 12],
};
export async function pressKeypad(page, code, { numLock, modifiers = 0 }) {
  // Firefox's input has the keypad's keys with NumLock on, alone.
  if (firefox) {
    if (!numLock || modifiers) throw new Error('Firefox gives the keypad with NumLock on alone');
    await page.keyboard.press(code);
    await settled(page);
    return;
  }
  const digit = code.slice(-1);
  const shift = (modifiers & 8) !== 0;
  const typesDigit = numLock !== shift;
  const [key, keyCode] = typesDigit ? [digit, 96 + Number(digit)] : keypadOff[code];
  const client = await page.createCDPSession();
  const event = { code, key, windowsVirtualKeyCode: keyCode, location: 3, modifiers };
  await client.send('Input.dispatchKeyEvent', {
    type: typesDigit && !(modifiers & 1) ? 'keyDown' : 'rawKeyDown', ...event,
    ...(typesDigit && !(modifiers & 1) ? { text: digit } : {}),
  });
  await client.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  await client.detach();
  await settled(page);
}

// --- Pages and reference frames ---------------------------------------------

export function makePage(worldDir, outFile, { page = webPage, args = [] } = {}) {
  execFileSync(tool('varnholt-tool'), ['web', worldDir, '-o', outFile, '--page', page, ...args], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  return outFile;
}

// RGB bytes of a binary PPM.
export function readPpm(bytes) {
  let offset = 0;
  const fields = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(bytes[offset]))) offset++;
    let field = '';
    while (!/\s/.test(String.fromCharCode(bytes[offset]))) field += String.fromCharCode(bytes[offset++]);
    fields.push(field);
  }
  offset++;
  if (fields[0] !== 'P6' || fields[3] !== '255') throw new Error('not an 8-bit PPM');
  return { width: Number(fields[1]), height: Number(fields[2]), rgb: bytes.subarray(offset) };
}

// The frame tools/framedump draws on the scripted host: the title page
// (keys "--title"), the graphics screen after the title's key and `keys`,
// or the screen at the error prompt, with the program's standard output up
// to the prompt.
export function referenceFrame(worldDir, keys, { prompt = false } = {}) {
  const out = path.join(scratchDir(), 'frame.ppm');
  const stdout = execFileSync(tool('framedump'), [worldDir, out, keys, ...(prompt ? ['--prompt'] : [])], {
    stdio: ['ignore', 'pipe', 'inherit'], encoding: 'latin1',
  });
  const frame = readPpm(fs.readFileSync(out));
  frame.stdout = stdout;
  fs.rmSync(path.dirname(out), { recursive: true, force: true });
  return frame;
}

// The canvas as the screen shows it, as RGB.
export async function screenshotCanvas(page) {
  const canvas = await page.$('#screen');
  const png = await canvas.screenshot({ type: 'png' });
  const ppm = execFileSync('convert', ['png:-', '-depth', '8', 'ppm:-'], {
    input: png, maxBuffer: 1 << 28,
  });
  return readPpm(ppm);
}

// The whole page at device resolution, as RGB.
export async function screenshotDevice(page) {
  const png = await page.screenshot({ type: 'png' });
  const ppm = execFileSync('convert', ['png:-', '-depth', '8', 'ppm:-'], {
    input: png, maxBuffer: 1 << 28,
  });
  return readPpm(ppm);
}

// The rectangle { left, top, width, height } of a picture.
export function crop(frame, { left, top, width: w, height: h }) {
  const rgb = Buffer.alloc(w * h * 3);
  for (let y = 0; y < h; y++) {
    const from = ((top + y) * frame.width + left) * 3;
    frame.rgb.copy(rgb, y * w * 3, from, from + w * 3);
  }
  return { width: w, height: h, rgb };
}

// Every other pixel both ways: the plane of a 640 x 400 reference frame of
// the graphics screen.
export function halve(frame) {
  const w = frame.width / 2;
  const h = frame.height / 2;
  const rgb = Buffer.alloc(w * h * 3);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) frame.rgb.copy(rgb, (y * w + x) * 3, (2 * y * frame.width + 2 * x) * 3, (2 * y * frame.width + 2 * x) * 3 + 3);
  }
  return { width: w, height: h, rgb };
}

// The reference frame as the page must show it at `placed` (the screen's
// place in device pixels, Module.varnholtStats.placed): each emulated pixel
// a block of whole device pixels, the plane's in the graphics mode.
export function placedFrame(reference, placed, { plane = false } = {}) {
  const unit = plane ? halve(reference) : reference;
  const factor = placed.width / unit.width;
  if (!Number.isInteger(factor) || placed.height !== unit.height * factor) {
    throw new Error(`the screen is ${placed.width} x ${placed.height} device pixels, ` +
      `no whole factor of ${unit.width} x ${unit.height}`);
  }
  return scaleFrame(unit, factor);
}

// Each pixel repeated `factor` times both ways.
export function scaleFrame(frame, factor) {
  const w = frame.width * factor;
  const h = frame.height * factor;
  const rgb = Buffer.alloc(w * h * 3);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const from = ((Math.floor(y / factor) * frame.width) + Math.floor(x / factor)) * 3;
      const to = (y * w + x) * 3;
      rgb[to] = frame.rgb[from];
      rgb[to + 1] = frame.rgb[from + 1];
      rgb[to + 2] = frame.rgb[from + 2];
    }
  }
  return { width: w, height: h, rgb };
}

// Null when the pictures are equal, otherwise what differs (the pictures are
// kept in a directory named in the message).
export function differences(actual, expected, label = 'frame') {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return `${label}: ${actual.width} x ${actual.height}, expected ${expected.width} x ${expected.height}`;
  }
  let count = 0;
  let first = -1;
  for (let i = 0; i < expected.rgb.length; i += 3) {
    if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] ||
        actual.rgb[i + 2] !== expected.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      count++;
    }
  }
  if (count === 0) return null;
  const keep = scratchDir('varnholt-web-diff-');
  for (const [name, frame] of [['actual', actual], ['expected', expected]]) {
    const header = Buffer.from(`P6\n${frame.width} ${frame.height}\n255\n`);
    fs.writeFileSync(path.join(keep, `${label}-${name}.ppm`), Buffer.concat([header, frame.rgb]));
  }
  const x = first % expected.width;
  const y = Math.floor(first / expected.width);
  return `${label}: ${count} pixels differ, the first at (${x}, ${y}); pictures in ${keep}`;
}

// The screen scaled by a fraction (Module.varnholtStats.placed.exact is
// false): null when every device pixel that lies within one emulated pixel
// of `unit` has that pixel's colour, whatever those across an edge show.
export function sharpDifferences(actual, unit, label = 'frame') {
  const fx = actual.width / unit.width;
  const fy = actual.height / unit.height;
  const within = (n, f) => Math.floor(n / f + 1e-6) === Math.floor((n + 1) / f - 1e-6);
  let inside = 0;
  let count = 0;
  let first = null;
  for (let y = 0; y < actual.height; y++) {
    if (!within(y, fy)) continue;
    const row = Math.floor(y / fy + 1e-6) * unit.width;
    for (let x = 0; x < actual.width; x++) {
      if (!within(x, fx)) continue;
      inside++;
      const a = (y * actual.width + x) * 3;
      const e = (row + Math.floor(x / fx + 1e-6)) * 3;
      if (actual.rgb[a] !== unit.rgb[e] || actual.rgb[a + 1] !== unit.rgb[e + 1] ||
          actual.rgb[a + 2] !== unit.rgb[e + 2]) {
        if (first === null) first = [x, y];
        count++;
      }
    }
  }
  // At 1.17 device pixels an emulated pixel, about one in fifty.
  if (inside < (actual.width * actual.height) / 100) return `${label}: only ${inside} pixels within one emulated pixel`;
  return count === 0 ? null : `${label}: ${count} of ${inside} pixels within one emulated pixel differ, the first at (${first})`;
}
