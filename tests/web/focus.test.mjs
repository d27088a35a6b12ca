// Where the focus goes: a click that starts the game keeps it on the screen,
// the black border does not take it, Alt+Enter is fullscreen, and a page
// embedded in another site's frame takes nothing until the visitor clicks
// into it, with the wheel scrolling the host page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, test } from 'node:test';

import * as web from './lib.mjs';

const session = web.demoSession();

async function expectFrame(page, keys, label) {
  const shot = await web.screenshotCanvas(page);
  assert.equal(web.differences(shot, web.referenceFrame(web.demoWorld, keys), label), null);
}

async function focused(page) {
  return page.evaluate(() => document.activeElement && document.activeElement.id);
}

test('a click that starts the game keeps the focus on the screen; the border does not take it', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.settled(page);
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await web.settled(page);
  assert.equal(await focused(page), 'screen', 'after the click on the title page');
  await web.press(page, 'Digit6');
  await web.press(page, 'Digit6');
  await expectFrame(page, '66', 'the two keys after the click');
  // The black border beside the screen: the game stays undimmed.
  await page.mouse.click(5, 5);
  await web.settled(page);
  assert.equal(await focused(page), 'screen', 'after a click on the border');
  assert.equal(await page.$eval('#focus', (e) => getComputedStyle(e).display), 'none');
  // Lost and clicked back through the note over the screen.
  await page.evaluate(() => document.getElementById('screen').blur());
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await web.settled(page);
  assert.equal(await focused(page), 'screen', 'after a click on "click to play"');
  await web.press(page, 'Digit2');
  await expectFrame(page, '662', 'the key after the focus came back');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Alt+Enter enters and leaves fullscreen; the program sees no Enter', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.press(page, 'Space');
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
  };
  const frames = (await web.stats(page)).frames;
  await altEnter();
  await web.waitFor(page, () => Module.varnholtStats.fullscreen);
  await altEnter();
  await web.waitFor(page, () => !Module.varnholtStats.fullscreen);
  await web.settled(page);
  assert.equal(await focused(page), 'screen');
  // Only the fullscreen changes redrew the same picture, if anything.
  await expectFrame(page, '', 'after Alt+Enter twice');
  assert.ok((await web.stats(page)).frames - frames <= 2);
  await page.close();
});

// --- Embedded: the host page on one origin, the game on another ------------

let servers = [];
async function serveHostPage() {
  const serve = (files) => new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const body = files[new URL(request.url, 'http://x').pathname];
      if (body === undefined) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(body);
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
    servers.push(server);
  });
  const game = await serve({ '/demo.html': fs.readFileSync(session.demoPage) });
  const gameUrl = `http://127.0.0.1:${game.address().port}/demo.html`;
  const host = await serve({
    '/': '<!doctype html><body style="margin:0"><textarea id="notes"></textarea>' +
      '<div style="height:200px"></div>' +
      `<iframe id="game" src="${gameUrl}" width="1336" height="800" allow="fullscreen" style="border:0"></iframe>` +
      `<iframe id="bare" src="${gameUrl}" width="320" height="200"></iframe>` +
      '<div style="height:3000px"></div>' +
      '<script>document.getElementById("notes").focus();</script></body>',
  });
  return `http://127.0.0.1:${host.address().port}/`;
}
after(() => {
  for (const server of servers) server.close();
  servers = [];
});

async function gameFrames(page) {
  const frames = {};
  for (const id of ['game', 'bare']) frames[id] = await (await page.$(`#${id}`)).contentFrame();
  return frames;
}

test('embedded on another origin: the host keeps its typing, focus and scroll; the wheel scrolls it', async () => {
  const page = await web.openPage(session.browser, await serveHostPage(), {
    ready: false, viewport: { width: 1400, height: 900 },
  });
  // Typed while the games load: every character stays in the host's box.
  await page.keyboard.type('hello ', { delay: 20 });
  const { game, bare } = await gameFrames(page);
  for (const frame of [game, bare]) {
    await frame.waitForFunction(() => Module.varnholtStats && Module.varnholtStats.frames > 0, { timeout: 10000 });
  }
  await web.sleep(200);
  await page.keyboard.type('world');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('notes').value,
    document.activeElement.id, scrollY]), ['hello world', 'notes', 0]);
  assert.equal(await game.evaluate(() => document.hasFocus()), false);
  // The note asks for the click; fullscreen only where the frame allows it.
  assert.equal(await game.$eval('#focus', (e) => getComputedStyle(e).display), 'flex');
  assert.equal(await game.$eval('#fullscreen', (e) => e.hidden), false);
  assert.equal(await bare.$eval('#fullscreen', (e) => e.hidden), true);
  // The README's frame: a whole factor beside the button's corner.
  assert.deepEqual(await game.evaluate(() => Module.varnholtStats.placed),
    { left: 0, top: 0, width: 1280, height: 800, ratio: 1, exact: true });

  // The wheel over the game scrolls the host page.
  const box = await (await page.$('#game')).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel({ deltaY: 150 });
  await page.waitForFunction(() => scrollY > 0, { timeout: 5000 });

  // The visitor's click takes the focus, and is the title page's key.
  const moved = await (await page.$('#game')).boundingBox();
  await page.mouse.click(moved.x + moved.width / 2, moved.y + moved.height / 2);
  await game.waitForFunction(() => document.activeElement.id === 'screen' &&
    Module.varnholtStats.waiting && !Module.varnholtStats.anyKey, { timeout: 5000 });
  const frames = await game.evaluate(() => Module.varnholtStats.frames);
  await page.keyboard.press('Digit6');
  await game.waitForFunction((n) => Module.varnholtStats.frames > n && Module.varnholtStats.waiting,
    { timeout: 5000 }, frames);
  assert.equal(await page.evaluate(() => document.getElementById('notes').value), 'hello world');
  assert.deepEqual(page.errors, []);
  await page.close();
});
