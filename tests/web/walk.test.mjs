// The pages of the demo world and of a small world of the test's own, walked
// with real key events and compared pixel for pixel with the frames that
// tools/framedump draws on the scripted host.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import * as web from './lib.mjs';
import { writeSmallWorld } from './worlds.mjs';

let browser;
let dir;
let demoPage;
let smallWorld;
let smallPage;

before(async () => {
  browser = await web.launch();
  dir = web.scratchDir();
  demoPage = web.makePage(web.demoWorld, path.join(dir, 'demo.html'));
  smallWorld = writeSmallWorld(path.join(dir, 'small'));
  smallPage = web.makePage(smallWorld, path.join(dir, 'small.html'));
});

after(async () => {
  await browser?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

async function expectFrame(page, world, keys, label, options) {
  const shot = await web.screenshotCanvas(page);
  assert.equal(web.differences(shot, web.referenceFrame(world, keys, options), label), null);
}

async function framesAfter(page, send) {
  const before = (await web.stats(page)).frames;
  await send();
  return (await web.stats(page)).frames - before;
}

// Each step: how the key is sent, and the key string the scripted host gets
// for it ('' when the program sees no key at all). Firefox takes the steps
// that its WebDriver BiDi input can send (no keypad with NumLock off or
// with Shift).
const keypad = ['keypad 6, NumLock off: an arrow key', 'keypad 8 with Shift, NumLock on: an arrow key'];
const walk = [
  ['main row 4 at the left edge', (p) => web.press(p, 'Digit4'), '4'],
  ['main row 6', (p) => web.press(p, 'Digit6'), '6'],
  ['main row 6 again', (p) => web.press(p, 'Digit6'), '6'],
  ['main row 2', (p) => web.press(p, 'Digit2'), '2'],
  ['keypad 6, NumLock on', (p) => web.pressKeypad(p, 'Numpad6', { numLock: true }), '6'],
  ['keypad 2, NumLock on', (p) => web.pressKeypad(p, 'Numpad2', { numLock: true }), '2'],
  ['keypad 6, NumLock off: an arrow key', (p) => web.pressKeypad(p, 'Numpad6', { numLock: false }), 'x'],
  ['keypad 8 with Shift, NumLock on: an arrow key',
    (p) => web.pressKeypad(p, 'Numpad8', { numLock: true, modifiers: 8 }), 'x'],
  ['grey arrow key', (p) => web.press(p, 'ArrowRight'), 'x'],
  ['a letter', (p) => web.press(p, 'KeyQ'), 'q'],
  ['main row 8', (p) => web.press(p, 'Digit8'), '8'],
].filter(([label]) => !web.firefox || !keypad.includes(label));

test('the demo world: title page, then every kind of key, frame for frame', async () => {
  const page = await web.openPage(browser, demoPage);
  await web.settled(page);
  await expectFrame(page, web.demoWorld, '--title', 'title');
  await web.press(page, 'Space');
  await expectFrame(page, web.demoWorld, '', 'first view');
  let keys = '';
  for (const [label, send, key] of walk) {
    const frames = await framesAfter(page, () => send(page));
    assert.equal(frames, 1, `${label}: one redraw`);
    keys += key;
    await expectFrame(page, web.demoWorld, keys, label);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

const rawKeys = web.chromiumOnly('no key events with a code and a key of the test\'s choosing');

// Firefox's input gives the keypad's keys by name, with NumLock on.
test('Alt with keypad digits types the composed character', async () => {
  const page = await web.openPage(browser, demoPage);
  await web.press(page, 'Space');
  if (web.firefox) {
    await page.keyboard.down('Alt');
    for (const code of ['Numpad5', 'Numpad4']) await page.keyboard.press(code);
    await web.settled(page);
    // Nothing happens until Alt goes up: then character 54, "6", moves right.
    await expectFrame(page, web.demoWorld, '', 'while Alt is held');
    await page.keyboard.up('Alt');
    await web.settled(page);
    await expectFrame(page, web.demoWorld, '6', 'after Alt 5 4');
    await page.close();
    return;
  }
  const client = await page.createCDPSession();
  await client.send('Input.dispatchKeyEvent', {
    type: 'rawKeyDown', code: 'AltLeft', key: 'Alt', windowsVirtualKeyCode: 18, modifiers: 1,
  });
  await web.pressKeypad(page, 'Numpad5', { numLock: true, modifiers: 1 });
  await web.pressKeypad(page, 'Numpad4', { numLock: true, modifiers: 1 });
  // Nothing happens until Alt goes up: then character 54, "6", moves right.
  await expectFrame(page, web.demoWorld, '', 'while Alt is held');
  await client.send('Input.dispatchKeyEvent', {
    type: 'keyUp', code: 'AltLeft', key: 'Alt', windowsVirtualKeyCode: 18, modifiers: 0,
  });
  await web.settled(page);
  await expectFrame(page, web.demoWorld, '6', 'after Alt 5 4');
  await page.close();
});

// Ctrl+NumLock is the PC's Pause: the system toggles its NumLock (the keypad
// now types digits), the PC's stays off until the canvas has the focus
// again. The key's auto-repeat toggles nothing more.
test('Ctrl+NumLock leaves the PC\'s NumLock alone until the focus comes back', rawKeys, async () => {
  const page = await web.openPage(browser, demoPage);
  await web.press(page, 'Space');
  const client = await page.createCDPSession();
  const numLock = { code: 'NumLock', key: 'NumLock', windowsVirtualKeyCode: 144, modifiers: 2 };
  await client.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...numLock });
  await client.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', autoRepeat: true, ...numLock });
  await client.send('Input.dispatchKeyEvent', { type: 'keyUp', ...numLock });
  await client.detach();
  await web.pressKeypad(page, 'Numpad6', { numLock: true });
  await expectFrame(page, web.demoWorld, 'x', 'keypad 6 after Ctrl+NumLock: an arrow key');
  await page.evaluate(() => document.getElementById('screen').blur());
  await page.click('#focus');
  await web.pressKeypad(page, 'Numpad6', { numLock: true });
  await expectFrame(page, web.demoWorld, 'x6', 'keypad 6 with the focus again: a digit');
  await page.close();
});

test('a key the PC keyboard lacks is not a key; Esc ends the walk', async () => {
  const page = await web.openPage(browser, demoPage);
  await web.press(page, 'Space');
  // (WebDriver BiDi has no name for that key.)
  if (!web.firefox) assert.equal(await framesAfter(page, () => web.press(page, 'AudioVolumeMute')), 0);
  await web.press(page, 'Digit6');
  await web.press(page, 'Escape');
  const s = await web.stats(page);
  assert.equal(s.ended, true);
  assert.equal(s.code, 0);
  // The display went back to the empty text screen; the page says so, on a
  // bar over the bottom of the screen.
  assert.equal(await page.$eval('#ended', (e) => getComputedStyle(e).display), 'flex');
  const barTop = await page.$eval('#ended', (e) => e.offsetTop);
  const shot = await web.screenshotCanvas(page);
  assert.ok(barTop > 300);
  assert.ok(shot.rgb.subarray(0, barTop * shot.width * 3).every((v) => v === 0),
    'the screen is black after the end');
  // Keys do nothing any more.
  await web.press(page, 'Digit6');
  // The focus is on "Start again": Enter loads the page afresh.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
  await web.waitFor(page, () => Module.varnholtStats && Module.varnholtStats.frames > 0);
  await web.settled(page);
  await expectFrame(page, web.demoWorld, '--title', 'title after starting again');
  await page.close();
});

test('a world of the test\'s own, with its names in capitals', async () => {
  const page = await web.openPage(browser, smallPage);
  await web.settled(page);
  await expectFrame(page, smallWorld, '--title', 'title');
  await web.press(page, 'Enter');
  let keys = '';
  for (const code of ['Digit6', 'Digit6', 'Digit6', 'Digit2', 'Digit2', 'Digit8', 'Digit4']) {
    await web.press(page, code);
    keys += code.slice(-1);
    await expectFrame(page, smallWorld, keys, `after ${keys}`);
  }
  await page.close();
});

// A whole factor where one fits clear of the fullscreen button's corner;
// where the screen would lose its factor to the corner, it fills the room
// beside the button instead.
test('the screen is scaled by whole factors where they fit', async () => {
  for (const [viewport, factor] of [
    [{ width: 1400, height: 900 }, 2],
    [{ width: 1279, height: 900 }, 1],
    [{ width: 2000, height: 1250 }, 3],
    [{ width: 1300, height: 820 }, null],
  ]) {
    const page = await web.openPage(browser, demoPage, { viewport });
    await web.settled(page);
    const shot = await web.screenshotCanvas(page);
    const title = web.referenceFrame(web.demoWorld, '--title');
    const label = `title at ${viewport.width} x ${viewport.height}`;
    const placed = (await web.stats(page)).placed;
    if (factor) {
      assert.equal(web.differences(shot, web.scaleFrame(title, factor), label), null);
    } else {
      assert.equal(placed.exact, false, label);
      assert.ok(placed.left + placed.width <= viewport.width - 56, `${label}: clear of the corner`);
      assert.ok(placed.width > 1200, `${label}: ${placed.width} px wide`);
      assert.equal(web.sharpDifferences(shot, title, label), null);
    }
    await page.close();
  }
});

test('keys reach the program only while the canvas has the focus', async () => {
  const page = await web.openPage(browser, demoPage);
  await web.press(page, 'Space');
  await page.evaluate(() => document.getElementById('screen').blur());
  assert.equal(await page.$eval('#focus', (e) => getComputedStyle(e).display), 'flex');
  assert.equal(await page.$eval('#focus', (e) => e.textContent), 'click to play');
  assert.equal(await framesAfter(page, () => web.press(page, 'Digit6')), 0);
  await page.click('#focus');
  assert.equal(await page.$eval('#focus', (e) => getComputedStyle(e).display), 'none');
  await web.press(page, 'Digit6');
  await expectFrame(page, web.demoWorld, '6', 'keys with the focus again');
  await page.close();
});
