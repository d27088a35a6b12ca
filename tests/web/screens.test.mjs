// The page on every screen: a phone's touch pad, exact scaling at the
// usual pixel ratios, small windows, gamepads, fullscreen, the browser's
// shortcuts and other keyboard layouts. Every picture is compared with the
// frame tools/framedump draws on the scripted host.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import * as web from './lib.mjs';

// The browser, a scratch folder and the demo world's page, for every test.
const session = web.demoSession();

// The screen as the page shows it, in device pixels, against the reference
// frame after `keys` ('--title' for the title page): each emulated pixel a
// block of whole device pixels where the page shows a whole factor, else
// every device pixel within one emulated pixel exactly its colour.
async function expectPlaced(page, keys, label) {
  const s = await web.stats(page);
  const shot = web.crop(await web.screenshotDevice(page), s.placed);
  const reference = web.referenceFrame(web.demoWorld, keys);
  const plane = keys !== '--title';
  const name = `${label} at ratio ${s.placed.ratio}`;
  if (s.placed.exact) {
    assert.equal(web.differences(shot, web.placedFrame(reference, s.placed, { plane }), name), null);
  } else {
    assert.equal(web.sharpDifferences(shot, plane ? web.halve(reference) : reference, name), null);
  }
  if (s.devicePixels) assert.deepEqual(s.devicePixels, [s.placed.width, s.placed.height]);
  return s.placed;
}

// Every control shown, a thumb's size, inside the viewport and off the
// screen; returns the boxes by name, the screen's as 'screen'.
const controlNames = ['Up', 'Down', 'Left', 'Right', 'Space', 'Esc', 'Fullscreen'];
async function controlBoxes(page, viewport) {
  const boxes = { screen: await (await page.$('#screen')).boundingBox() };
  const screen = boxes.screen;
  const size = `${viewport.width} x ${viewport.height}`;
  for (const name of controlNames) {
    const box = await (await page.$(`button[aria-label="${name}"]`)).boundingBox();
    assert.ok(box, `${name} is shown at ${size}`);
    assert.ok(box.width >= 48 && box.height >= 48, `${name} is ${box.width} x ${box.height} at ${size}`);
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.01 &&
      box.y + box.height <= viewport.height + 0.01, `${name} inside the viewport at ${size}`);
    const apart = box.x >= screen.x + screen.width - 0.01 || box.x + box.width <= screen.x + 0.01 ||
      box.y >= screen.y + screen.height - 0.01 || box.y + box.height <= screen.y + 0.01;
    assert.ok(apart, `${name} is not over the screen at ${size}`);
    boxes[name] = box;
  }
  return boxes;
}

async function centre(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

// A finger on the page. Firefox over WebDriver BiDi cannot touch: there the
// mouse stands in for it, through the same pointer events.
async function tap(page, selector) {
  const [x, y] = await centre(page, selector);
  if (web.firefox) await page.mouse.click(x, y);
  else await page.touchscreen.tap(x, y);
  await web.settled(page);
}
async function fingerDown(page, x, y) {
  if (!web.firefox) return page.touchscreen.touchStart(x, y);
  await page.mouse.move(x, y);
  await page.mouse.down();
  return { move: (tx, ty) => page.mouse.move(tx, ty), end: () => page.mouse.up() };
}
// A phone's page: a touch screen in Chromium; in Firefox, whose pointer is
// a mouse, the page is told of a touch as a touch screen's first would.
async function openPhone(browser, viewport) {
  const page = await web.openPage(browser, session.demoPage, { viewport });
  if (web.firefox) await page.evaluate(() => window.dispatchEvent(new Event('touchstart')));
  await web.settled(page);
  return page;
}

// A browser whose screen has the given pixel ratio, for `use`; its pages
// take the screen's ratio (deviceScaleFactor 0: no emulated one).
async function withRatio(ratio, use) {
  const own = await web.launch({ ratio });
  try {
    await use(own);
  } finally {
    await own.close();
  }
}
const phone = { width: 375, height: 667, deviceScaleFactor: 0, isMobile: true, hasTouch: true };

const touchOnly = web.chromiumOnly('no touch input (swipes, a double tap)');

for (const ratio of [2, 3]) {
  test(`a phone at ratio ${ratio}: the title across its width, the pad walks the demo world`, () => withRatio(ratio, async (phoneBrowser) => {
    const page = await openPhone(phoneBrowser, phone);
    // The pad below the screen: directions on the left, the keys on the right.
    const boxes = await controlBoxes(page, phone);
    for (const name of ['Up', 'Down', 'Left', 'Right', 'Space', 'Esc', 'Fullscreen']) {
      assert.ok(boxes[name].y >= boxes.screen.y + boxes.screen.height, `${name} below the screen`);
    }
    assert.ok(boxes.Right.x + boxes.Right.width <= boxes.Space.x, 'the directions left of the keys');
    // The title page as wide as the phone, with the hint outside it.
    const title = await expectPlaced(page, '--title', 'title');
    assert.ok(title.width / ratio >= 0.9 * phone.width, `the title page ${title.width / ratio} CSS px wide`);
    const hint = await page.$eval('#hint', (e) => [getComputedStyle(e).display, e.textContent]);
    assert.deepEqual(hint, ['block', 'Tap to begin']);
    const hintBox = await (await page.$('#hint')).boundingBox();
    assert.ok(hintBox.y >= boxes.screen.y + boxes.screen.height - 0.01 &&
      hintBox.y + hintBox.height <= boxes.Up.y + 0.01, 'the hint between the screen and the pad');
    // A tap on the screen is the title page's key.
    await tap(page, '#screen');
    assert.equal(await page.$eval('#hint', (e) => getComputedStyle(e).display), 'none');
    const placed = await expectPlaced(page, '', 'first view');
    assert.deepEqual([placed.width, placed.height], [title.width, title.height], 'the same box');
    let keys = '';
    for (const [name, key] of [['Right', '6'], ['Down', '2'], ['Left', '4'], ['Up', '8'], ['Space', ' ']]) {
      await tap(page, `button[aria-label="${name}"]`);
      keys += key;
      await expectPlaced(page, keys, `after ${name}`);
    }
    // Held: one key at once, the repeats after half a second, ten a second.
    const [x, y] = await centre(page, 'button[aria-label="Right"]');
    const before = (await web.stats(page)).frames;
    const touch = await fingerDown(page, x, y);
    await web.sleep(300);
    assert.equal((await web.stats(page)).frames - before, 1, 'no repeat within the delay');
    await web.sleep(700);
    await touch.end();
    await web.settled(page);
    const moves = (await web.stats(page)).frames - before;
    assert.ok(moves >= 5 && moves <= 8, `${moves} moves in a second's hold`);
    await web.sleep(300);
    assert.equal((await web.stats(page)).frames - before, moves, 'nothing after the release');
    keys += '6'.repeat(moves);
    await expectPlaced(page, keys, 'after the hold');
    // A finger that slides from Right onto Down walks down from there on.
    const down = await centre(page, 'button[aria-label="Down"]');
    const slide = await fingerDown(page, x, y);
    await web.settled(page);
    await slide.move(down[0], down[1]);
    await web.settled(page);
    assert.equal(await page.$eval('button[aria-label="Right"]', (e) => e.classList.contains('held')), false);
    assert.equal(await page.$eval('button[aria-label="Down"]', (e) => e.classList.contains('held')), true);
    await slide.end();
    await web.settled(page);
    keys += '62';
    await expectPlaced(page, keys, 'after the slide from Right to Down');
    // Esc ends the program; the focus goes to "Start again".
    await tap(page, 'button[aria-label="Esc"]');
    assert.equal((await web.stats(page)).ended, true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
    assert.deepEqual(page.errors, []);
    await page.close();
  }));
}

// The layout only: an emulated ratio scales the screenshot, not the page.
test('phones held sideways: the directions left of the screen, the keys right of it', async () => {
  for (const [width, height] of [[640, 360], [658, 320], [740, 360], [800, 330], [844, 390]]) {
    const viewport = { ...phone, width, height, deviceScaleFactor: 1 };
    const page = await openPhone(session.browser, viewport);
    const boxes = await controlBoxes(page, viewport);
    const { screen } = boxes;
    for (const name of ['Up', 'Down', 'Left', 'Right']) {
      assert.ok(boxes[name].x + boxes[name].width <= screen.x + 0.01, `${name} left of the screen at ${width} x ${height}`);
    }
    for (const name of ['Space', 'Esc', 'Fullscreen']) {
      assert.ok(boxes[name].x >= screen.x + screen.width - 0.01, `${name} right of the screen at ${width} x ${height}`);
    }
    if (width === 844) {
      await tap(page, '#screen');
      await tap(page, 'button[aria-label="Right"]');
      await expectPlaced(page, '6', 'sideways, after Right');
    }
    await page.close();
  }
});

test('swipes over the page leave it where it was; a double tap on the screen is fullscreen', touchOnly, () => withRatio(2, async (phoneBrowser) => {
  const page = await web.openPage(phoneBrowser, session.demoPage, { viewport: phone });
  await web.settled(page);
  await tap(page, '#screen');
  const where = async () => page.evaluate(() => [location.href, scrollX, scrollY, visualViewport.scale]);
  const start = await where();
  const screen = await (await page.$('#screen')).boundingBox();
  const stage = await (await page.$('#stage')).boundingBox();
  const mid = screen.y + screen.height / 2;
  const client = await page.createCDPSession();
  // Across the screen both ways, from the page's edges, and down and up the
  // margin above and below it.
  for (const [from, to] of [[[2, mid], [370, mid]], [[372, mid], [3, mid]],
    [[screen.x + 20, stage.y + 5], [screen.x + 20, stage.y + stage.height - 5]],
    [[screen.x + 20, stage.y + stage.height - 5], [screen.x + 20, stage.y + 2]]]) {
    await client.send('Input.synthesizeScrollGesture', {
      x: from[0], y: from[1], xDistance: to[0] - from[0], yDistance: to[1] - from[1],
      gestureSourceType: 'touch', speed: 2000,
    });
  }
  await web.settled(page);
  assert.deepEqual(await where(), start);
  await expectPlaced(page, '', 'after the swipes');
  await page.touchscreen.tap(screen.x + screen.width / 2, mid);
  await page.touchscreen.tap(screen.x + screen.width / 2, mid);
  await web.waitFor(page, () => Module.varnholtStats.fullscreen);
  assert.equal((await where())[3], 1, 'no zoom');
  await client.detach();
  assert.deepEqual(page.errors, []);
  await page.close();
}));

test('every emulated pixel is a block of whole device pixels at each ratio', async () => {
  for (const ratio of [1, 1.25, 1.5, 2, 2.625, 3]) {
    await withRatio(ratio, async (own) => {
    const page = await web.openPage(own, session.demoPage, { viewport: { width: 800, height: 500, deviceScaleFactor: 0 } });
    await web.settled(page);
    const title = await expectPlaced(page, '--title', 'title');
    await web.press(page, 'Space');
    await web.press(page, 'Digit6');
    const plane = await expectPlaced(page, '6', 'the graphics screen');
    assert.ok(title.exact, `a whole factor at ratio ${ratio}`);
    assert.deepEqual(plane, title, 'both screens in the same box');
    // Centred, or moved out of the fullscreen button's corner.
    await page.mouse.move(400, 250);
    const button = await (await page.$('#fullscreen')).boundingBox();
    const right = (title.left + title.width) / ratio;
    const bottom = (title.top + title.height) / ratio;
    assert.ok(Math.abs(2 * title.left + title.width - Math.floor(800 * ratio)) <= 1 ||
      right <= button.x || bottom <= button.y, `the screen clear of the button at ratio ${ratio}`);
    await page.close();
    });
  }
});

// The text page has no whole factor in 500 x 300; the graphics screen has
// the plane's own.
test('a window smaller than the screen shows all of it, scaled down', async () => {
  const page = await web.openPage(session.browser, session.demoPage, { viewport: { width: 500, height: 300 } });
  await web.settled(page);
  const box = await (await page.$('#screen')).boundingBox();
  assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= 500 && box.y + box.height <= 300,
    `the screen at ${JSON.stringify(box)}`);
  assert.ok(box.width >= 440, 'as large as it fits');
  assert.ok(Math.abs(box.width / box.height - 1.6) < 0.01);
  assert.equal(await page.$eval('#scaled', (e) => getComputedStyle(e).display), 'block');
  const note = await (await page.$('#scaled')).boundingBox();
  assert.ok(note.y >= box.y + box.height - 1, 'the note is below the screen');
  await web.press(page, 'Space');
  await expectPlaced(page, '', 'the graphics screen, whole');
  assert.equal(await page.$eval('#scaled', (e) => getComputedStyle(e).display), 'none');
  await page.close();
});

// A gamepad of the standard mapping, as navigator.getGamepads() returns it.
async function mockGamepad(page) {
  await page.evaluate(() => {
    const pad = {
      index: 0, id: 'test pad', connected: true, mapping: 'standard',
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })), axes: [0, 0, 0, 0],
    };
    window.testPad = pad;
    window.testPads = [pad];
    Object.defineProperty(navigator, 'getGamepads', { value: () => window.testPads, configurable: true });
    window.dispatchEvent(new Event('gamepadconnected'));
  });
}
// The page reads a pad at least every 100 ms.
async function padSet(page, change) {
  await page.evaluate(change);
  await web.sleep(150);
  await web.settled(page);
}

test('a gamepad walks: the south button, the d-pad, the stick, Start; unplugged mid-walk it stops', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.settled(page);
  await mockGamepad(page);
  await padSet(page, () => { testPad.buttons[0].pressed = true; });
  await padSet(page, () => { testPad.buttons[0].pressed = false; });
  await expectPlaced(page, '', 'the south button at the title page');
  await padSet(page, () => { testPad.buttons[15].pressed = true; });
  await padSet(page, () => { testPad.buttons[15].pressed = false; });
  await expectPlaced(page, '6', 'd-pad right');
  await padSet(page, () => { testPad.axes[1] = 0.3; });
  await expectPlaced(page, '6', 'the stick within its dead zone');
  await padSet(page, () => { testPad.axes[1] = 0.9; });
  await padSet(page, () => { testPad.axes[1] = 0; });
  await expectPlaced(page, '62', 'the stick down');
  // Held, then unplugged: the repeat stops with it.
  await padSet(page, () => { testPad.buttons[14].pressed = true; });
  await padSet(page, () => { testPads = []; window.dispatchEvent(new Event('gamepaddisconnected')); });
  const frames = (await web.stats(page)).frames;
  await web.sleep(900);
  assert.equal((await web.stats(page)).frames, frames, 'no repeat after the pad is gone');
  await expectPlaced(page, '624', 'd-pad left, then unplugged');
  await mockGamepad(page);
  await padSet(page, () => { testPad.buttons[9].pressed = true; });
  assert.equal((await web.stats(page)).ended, true, 'Start is Esc');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a held gamepad direction repeats after the delay and stops when let go', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.settled(page);
  await mockGamepad(page);
  await padSet(page, () => { testPad.buttons[0].pressed = true; });
  await padSet(page, () => { testPad.buttons[0].pressed = false; });
  const before = (await web.stats(page)).frames;
  await padSet(page, () => { testPad.axes[1] = 1; });
  assert.equal((await web.stats(page)).frames, before + 1, 'one step, the repeat waits');
  // Two repeats: after half a second, then a tenth of one.
  await page.waitForFunction((from) => Module.varnholtStats.frames >= from + 3, { timeout: 5000, polling: 20 }, before);
  await padSet(page, () => { testPad.axes[1] = 0; });
  const frames = (await web.stats(page)).frames;
  await web.sleep(600);
  assert.equal((await web.stats(page)).frames, frames, 'no repeat once let go');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('one controller listed as two gamepads walks once; on the end screen south starts again', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.settled(page);
  await mockGamepad(page);
  // The same controller twice: one id, one state.
  await page.evaluate(() => { testPads = [testPad, { ...testPad, index: 1 }]; });
  await padSet(page, () => { testPad.buttons[0].pressed = true; });
  await padSet(page, () => { testPad.buttons[0].pressed = false; });
  await padSet(page, () => { testPad.buttons[15].pressed = true; });
  await padSet(page, () => { testPad.buttons[15].pressed = false; });
  await expectPlaced(page, '6', 'd-pad right on the doubled pad');
  // Start ends the program; held on, it does not start it again.
  await padSet(page, () => { testPad.buttons[9].pressed = true; });
  assert.equal((await web.stats(page)).ended, true);
  await page.evaluate(() => { window.notReloaded = true; });
  await web.sleep(300);
  assert.equal(await page.evaluate(() => window.notReloaded), true, 'the held Start does nothing');
  await padSet(page, () => { testPad.buttons[9].pressed = false; });
  await Promise.all([page.waitForNavigation(), page.evaluate(() => { testPad.buttons[0].pressed = true; })]);
  await web.waitFor(page, () => Module.varnholtStats && Module.varnholtStats.frames > 0);
  await web.settled(page);
  await expectPlaced(page, '--title', 'the title page after south on the end screen');
  await page.close();
});

test('the fullscreen button enters and leaves fullscreen, the screen keeps the focus', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.settled(page);
  await page.mouse.move(400, 250);
  await page.click('button[aria-label="Fullscreen"]');
  await web.waitFor(page, () => document.fullscreenElement !== null && Module.varnholtStats.fullscreen);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await web.settled(page);
  await expectPlaced(page, '--title', 'title in fullscreen');
  await page.click('button[aria-label="Fullscreen"]');
  await web.waitFor(page, () => document.fullscreenElement === null && !Module.varnholtStats.fullscreen);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Which keys the program takes (the browser does nothing with them) and
// which the browser keeps (the program sees nothing of them): every plain
// key, Ctrl+[ as Esc and Alt with the keypad's digits are the program's;
// Tab, Shift+Tab, F5, F6 and the other combinations with Ctrl or Alt are
// the browser's.
const keyTable = [
  [[], 'Digit6', true], [[], 'KeyQ', true], [['Shift'], 'KeyQ', true], [[], 'ArrowUp', true],
  [[], 'F1', true], [[], 'Backspace', true],
  [[], 'Tab', false], [['Shift'], 'Tab', false], [[], 'F5', false], [[], 'F6', false],
  [['Control'], 'KeyF', false], [['Control'], 'KeyP', false], [['Control'], 'KeyS', false],
  [['Control'], 'KeyD', false], [['Control'], 'KeyR', false], [['Control'], 'Equal', false],
  [['Alt'], 'ArrowLeft', false], [['Alt'], 'KeyF', false], [['Control', 'Shift'], 'KeyI', false],
  [['Meta'], 'KeyL', false],
];

test('the program takes its keys; Tab and the browser\'s combinations stay the browser\'s', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.press(page, 'Space');
  await page.evaluate(() => {
    window.prevented = [];
    // After the page's own handler: what it decided, and then nothing for
    // the browser to act on (no find bar, no print dialog, no reload).
    window.addEventListener('keydown', (e) => {
      if (!/^(Shift|Control|Alt|Meta)/.test(e.code)) window.prevented.push(e.defaultPrevented);
      e.preventDefault();
    });
  });
  for (const [held, code, taken] of keyTable) {
    const name = [...held, code].join('+');
    await page.focus('#screen');
    const frames = (await web.stats(page)).frames;
    for (const key of held) await page.keyboard.down(key);
    await page.keyboard.press(code);
    for (const key of held.slice().reverse()) await page.keyboard.up(key);
    await web.settled(page);
    const [prevented] = await page.evaluate(() => window.prevented.splice(0));
    assert.equal(prevented, taken, `${name}: ${taken ? 'taken' : 'left to the browser'}`);
    assert.equal((await web.stats(page)).frames - frames, taken ? 1 : 0, `${name}: the program's redraws`);
  }
  // Ctrl+[ is the PC's Esc, and ends the program.
  await page.keyboard.down('Control');
  await page.keyboard.press('BracketLeft');
  await page.keyboard.up('Control');
  await web.waitFor(page, () => Module.varnholtStats.ended);
  assert.deepEqual(await page.evaluate(() => window.prevented), [true]);
  await page.close();
});

test('on AZERTY, Shift with the 6 key types 6 and walks right; the US layout is unchanged',
  web.chromiumOnly('no key events with a code and a key of the test\'s choosing'), async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.press(page, 'Space');
  const client = await page.createCDPSession();
  const type = async (code, key, modifiers, keyCode) => {
    await client.send('Input.dispatchKeyEvent', { type: 'keyDown', code, key, text: key, modifiers, windowsVirtualKeyCode: keyCode });
    await client.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key, modifiers, windowsVirtualKeyCode: keyCode });
    await web.settled(page);
  };
  await type('Digit6', '6', 8, 54);    // AZERTY Shift+6
  await type('Digit6', '-', 0, 189);   // AZERTY 6 alone: a minus, no walk
  await type('KeyQ', 'a', 0, 65);      // AZERTY's A where US has Q
  await client.detach();
  await expectPlaced(page, '6-a', 'after AZERTY Shift+6, 6, A');
  await web.press(page, 'Digit6');     // puppeteer's US layout
  await expectPlaced(page, '6-a6', 'after US 6');
  await page.close();
});

test('the shipped page has no probes; its title, description and link preview', async () => {
  const shipped = web.makePage(web.demoWorld, path.join(session.dir, 'shipped.html'), {
    page: web.shippedPage, args: ['--title', 'A <walk> & "more"', '--description', 'Walk the fields'],
  });
  const page = await web.openPage(session.browser, shipped, { ready: false });
  await web.waitFor(page, () => getComputedStyle(document.getElementById('loading')).display === 'none');
  assert.deepEqual(await page.evaluate(() => [typeof Module.varnholtStats,
    typeof Module._varnholt_transcript, typeof Module._varnholt_bench_redraw]),
  ['undefined', 'undefined', 'undefined']);
  assert.equal(await page.title(), 'A <walk> & "more"');
  const meta = (selector) => page.$eval(selector, (e) => e.content);
  assert.equal(await meta('meta[name="description"]'), 'Walk the fields');
  assert.equal(await meta('meta[property="og:title"]'), 'A <walk> & "more"');
  assert.equal(await meta('meta[property="og:description"]'), 'Walk the fields');
  assert.equal(await meta('meta[property="og:type"]'), 'website');
  assert.equal(await meta('meta[name="twitter:card"]'), 'summary');
  assert.equal(await meta('meta[name="twitter:title"]'), 'A <walk> & "more"');
  assert.match(await meta('meta[name="theme-color"]'), /^#[0-9a-f]{6}$/);
  for (const rel of ['icon', 'apple-touch-icon']) {
    assert.match(await page.$eval(`link[rel="${rel}"]`, (e) => e.href), /^data:image\/png;base64,/);
  }
  // It runs: a key starts the walk.
  await page.focus('#screen');
  await page.keyboard.press(web.firefox ? ' ' : 'Space');
  await web.sleep(500);
  const shot = await web.screenshotCanvas(page);
  assert.equal(web.differences(shot, web.referenceFrame(web.demoWorld, ''), 'the shipped page'), null);
  assert.deepEqual(page.errors, []);
  await page.close();
  const plain = await web.openPage(session.browser, session.demoPage);
  assert.equal(await plain.title(), path.basename(web.demoWorld));
  assert.equal(await plain.$('meta[property="og:description"]'), null);
  await plain.close();
});

test('without WebAssembly the page says so in one sentence and shows no controls', async () => {
  const page = await web.openPage(session.browser, session.demoPage, {
    ready: false, viewport: { width: 800, height: 500 },
    beforeLoad: () => { delete window.WebAssembly; },
  });
  await web.sleep(300);
  assert.equal(await page.$eval('#loading', (e) => [getComputedStyle(e).display, e.textContent].join(': ')),
    'flex: This page needs a browser with WebAssembly: current Firefox, Chromium and Safari have it.');
  const shown = await page.$$eval('button', (all) => all.filter((b) => b.getClientRects().length > 0 &&
    getComputedStyle(b).display !== 'none').map((b) => b.getAttribute('aria-label') || b.id));
  assert.deepEqual(shown, []);
  assert.equal(await page.$eval('#focus', (e) => getComputedStyle(e).display), 'none');
  await page.close();
});

test('without JavaScript the page says so instead of loading for ever',
  web.chromiumOnly('no switch for JavaScript'), async () => {
  const page = await session.browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto('file://' + session.demoPage, { waitUntil: 'load' });
  const shown = await page.$eval('#loading', (e) => e.innerText.trim());
  assert.match(shown, /^This page runs its program with JavaScript/);
  assert.doesNotMatch(shown, /Loading/);
  await page.close();
});

// Every character the page's controls and notes show is drawn by a font
// the system has (the pad's and fullscreen's icons are drawn, not typed).
test('every character the page shows is in an installed font', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  const [text, drawn] = await page.evaluate(() => [['#loading span', '#focus', '#ended', '#scaled',
    '#hint', '#pad', '#keys', '#fullscreen'].map((s) => document.querySelector(s).textContent).join(''),
  document.querySelectorAll('#pad button svg, #keys button[aria-label="Space"] svg, #fullscreen svg').length]);
  await page.close();
  assert.equal(drawn, 6, 'the four directions, Space and fullscreen are drawn');
  const characters = [...new Set(text.replace(/\s/g, ''))];
  assert.ok(characters.length > 10);
  const missing = characters.filter((c) => execFileSync('fc-list', [`:charset=${c.codePointAt(0).toString(16)}`],
    { encoding: 'utf8' }).trim() === '');
  assert.deepEqual(missing, []);
});
