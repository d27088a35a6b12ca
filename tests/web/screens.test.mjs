// The page on every screen: a phone's touch pad, exact scaling at the
// usual pixel ratios, small windows, gamepads, fullscreen, the browser's
// shortcuts and other keyboard layouts. Every picture is compared with the
// frame tools/framedump draws on the scripted host.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import * as web from './lib.mjs';

// The browser, a scratch folder and the demo world's page, for every test.
const session = web.demoSession();

// The screen as the page shows it, in device pixels, against the reference
// frame after `keys` ('--title' for the title page).
async function expectPlaced(page, keys, label) {
  const s = await web.stats(page);
  const shot = web.crop(await web.screenshotDevice(page), s.placed);
  const expected = web.placedFrame(web.referenceFrame(web.demoWorld, keys), s.placed,
    { plane: keys !== '--title' });
  assert.equal(web.differences(shot, expected, `${label} at ratio ${s.placed.ratio}`), null);
  if (s.devicePixels) assert.deepEqual(s.devicePixels, [s.placed.width, s.placed.height]);
  return s.placed;
}

async function centre(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

async function tap(page, selector) {
  const [x, y] = await centre(page, selector);
  await page.touchscreen.tap(x, y);
  await web.settled(page);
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

for (const ratio of [2, 3]) {
  test(`a phone at ratio ${ratio}: the pad walks the demo world, frame for frame`, () => withRatio(ratio, async (phoneBrowser) => {
    const page = await web.openPage(phoneBrowser, session.demoPage, { viewport: phone });
    await web.settled(page);
    // The pad: six named buttons, each a thumb's size, none over the screen.
    const screen = await (await page.$('#screen')).boundingBox();
    for (const name of ['Up', 'Down', 'Left', 'Right', 'Space', 'Esc', 'Fullscreen']) {
      const box = await (await page.$(`button[aria-label="${name}"]`)).boundingBox();
      assert.ok(box, `${name} is shown`);
      assert.ok(box.width >= 48 && box.height >= 48, `${name} is ${box.width} x ${box.height}`);
      const apart = box.x >= screen.x + screen.width || box.x + box.width <= screen.x ||
        box.y >= screen.y + screen.height || box.y + box.height <= screen.y;
      assert.ok(apart, `${name} is not over the screen`);
    }
    await expectPlaced(page, '--title', 'title');
    // A tap on the screen is the title page's key.
    await tap(page, '#screen');
    const placed = await expectPlaced(page, '', 'first view');
    assert.equal(placed.width / ratio, 320, 'the plane 320 CSS pixels wide');
    let keys = '';
    for (const [name, key] of [['Right', '6'], ['Down', '2'], ['Left', '4'], ['Up', '8'], ['Space', ' ']]) {
      await tap(page, `button[aria-label="${name}"]`);
      keys += key;
      await expectPlaced(page, keys, `after ${name}`);
    }
    // Held: one key at once, the repeats after half a second, ten a second.
    const [x, y] = await centre(page, 'button[aria-label="Right"]');
    const before = (await web.stats(page)).frames;
    const touch = await page.touchscreen.touchStart(x, y);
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
    // Esc ends the program; the focus goes to "Start again".
    await tap(page, 'button[aria-label="Esc"]');
    assert.equal((await web.stats(page)).ended, true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
    assert.deepEqual(page.errors, []);
    await page.close();
  }));
}

test('a phone held sideways: the pad beside the screen, the screen exact', () => withRatio(2, async (phoneBrowser) => {
  const page = await web.openPage(phoneBrowser, session.demoPage, {
    viewport: { ...phone, width: 667, height: 375 },
  });
  await web.settled(page);
  await tap(page, '#screen');
  const screen = await (await page.$('#screen')).boundingBox();
  for (const name of ['Up', 'Down', 'Left', 'Right', 'Space', 'Esc']) {
    const box = await (await page.$(`button[aria-label="${name}"]`)).boundingBox();
    assert.ok(box.x >= screen.x + screen.width, `${name} is beside the screen`);
    assert.ok(box.y + box.height <= 375, `${name} is on the page`);
  }
  await tap(page, 'button[aria-label="Right"]');
  await expectPlaced(page, '6', 'sideways, after Right');
  await page.close();
}));

test('swipes over the page leave it where it was; a double tap on the screen is fullscreen', () => withRatio(2, async (phoneBrowser) => {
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
    // Centred within a device pixel, the rest of the page black.
    for (const placed of [title, plane]) {
      assert.ok(Math.abs(2 * placed.left + placed.width - Math.floor(800 * ratio)) <= 1);
    }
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

test('the session.browser keeps its shortcuts; the PC keys stay the program\'s', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.press(page, 'Space');
  await page.evaluate(() => {
    window.prevented = [];
    window.addEventListener('keydown', (e) => window.prevented.push([e.code, e.defaultPrevented]));
    // The reload itself is not what is tested: the page stays.
    window.addEventListener('beforeunload', (e) => e.preventDefault());
  });
  const client = await page.createCDPSession();
  const send = async (code, key, modifiers, keyCode) => {
    await client.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code, key, modifiers, windowsVirtualKeyCode: keyCode });
    await client.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key, modifiers, windowsVirtualKeyCode: keyCode });
  };
  await send('KeyR', 'r', 2, 82);
  await send('F5', 'F5', 0, 116);
  await send('Equal', '=', 2, 187);
  await send('KeyL', 'l', 4, 76);  // Cmd+L
  await send('Digit8', '8', 0, 56);
  await send('ArrowUp', 'ArrowUp', 0, 38);
  await client.detach();
  assert.deepEqual(await page.evaluate(() => window.prevented), [
    ['KeyR', false], ['F5', false], ['Equal', false], ['KeyL', false], ['Digit8', true], ['ArrowUp', true],
  ]);
  await page.close();
});

test('on AZERTY, Shift with the 6 key types 6 and walks right; the US layout is unchanged', async () => {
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

test('the shipped page has no test probes; the pages\' titles and descriptions', async () => {
  const shipped = web.makePage(web.demoWorld, path.join(session.dir, 'shipped.html'), {
    page: web.shippedPage, args: ['--title', 'A <walk> & "more"', '--description', 'Walk the fields'],
  });
  const page = await web.openPage(session.browser, shipped);
  assert.equal(await page.evaluate(() => typeof Module._varnholt_transcript), 'undefined');
  assert.equal(await page.evaluate(() => typeof Module._varnholt_bench_redraw), 'undefined');
  assert.equal(await page.title(), 'A <walk> & "more"');
  assert.equal(await page.$eval('meta[name="description"]', (e) => e.content), 'Walk the fields');
  assert.match(await page.$eval('link[rel="icon"]', (e) => e.href), /^data:image\/png;base64,/);
  assert.equal(await page.$eval('#loading', (e) => getComputedStyle(e).display), 'none');
  await page.close();
  const plain = await web.openPage(session.browser, session.demoPage);
  assert.equal(await plain.title(), path.basename(web.demoWorld));
  await plain.close();
});
