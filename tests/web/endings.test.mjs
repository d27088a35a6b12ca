// The title page's pause, the error reports of broken worlds with their
// prompt on the emulated screen, and the idle page's cost.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import * as web from './lib.mjs';
import { copyWorld } from './worlds.mjs';

// The browser, a scratch folder and the demo world's page, for every test.
const session = web.demoSession();

async function expectFrame(page, world, keys, label, options) {
  const shot = await web.screenshotCanvas(page);
  const expected = web.referenceFrame(world, keys, options);
  assert.equal(web.differences(shot, expected, label), null);
  return expected;
}

async function transcript(page) {
  return page.evaluate(() => UTF8ToString(Module._varnholt_transcript()));
}

// The timed waits of the program, merged where one ran on after the other
// (a wait that wakes a little early waits again for the rest).
async function timedWaits(page) {
  return (await web.stats(page)).waits.filter((w) => w.timeout >= 0);
}

test('the title page waits five seconds, then for a key', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  const loaded = (await web.stats(page)).firstFrameAt;
  // Until the program waits without a time-out: the pause is over.
  await web.waitFor(page, () => {
    const s = Module.varnholtStats;
    return s.waiting && s.waits[s.waits.length - 1].timeout < 0;
  }, { timeout: 30000 });
  const waits = await timedWaits(page);
  assert.ok(waits.length >= 1, 'the pause is a timed wait');
  assert.ok(waits.every((w) => !w.byEvent && w.end >= 0));
  const start = waits[0].start;
  const end = waits[waits.length - 1].end;
  assert.ok(start - loaded < 300, 'the pause begins with the page');
  // 91 ticks from a moment within a tick: between 90 and 91 tick periods
  // of 54.9 ms (4943 to 4998 ms) from the program's reading of the clock,
  // less the present of the title page just before it waits; the pause
  // never ends sooner. (A loaded machine may run the page's timer late, so
  // the end has no upper bound here.)
  assert.ok(waits[0].timeout > 4850 && waits[0].timeout <= 4999, `time-out ${waits[0].timeout} ms`);
  assert.ok(end - start >= waits[0].timeout - 1, `the pause lasted ${end - start} ms`);
  const s = await web.stats(page);
  const last = s.waits[s.waits.length - 1];
  assert.ok(last.timeout < 0 && last.end < 0, 'then the program waits for a key, without a time-out');
  await expectFrame(page, web.demoWorld, '--title', 'title after the pause');
  await web.press(page, 'KeyN');
  await expectFrame(page, web.demoWorld, '', 'the key after the pause ends the page');
  await page.close();
});

test('a lone Shift ends the pause but not the page', async () => {
  const page = await web.openPage(session.browser, session.demoPage);
  await web.sleep(500);
  await web.press(page, 'ShiftLeft');
  const [pause] = await timedWaits(page);
  assert.ok(pause.byEvent, 'the key going down ended the pause');
  assert.ok(pause.end - pause.start < 4500, 'before the time-out');
  await expectFrame(page, web.demoWorld, '--title', 'title after Shift');
  await web.press(page, 'Digit6');  // ends the page; the main loop does not see it
  await expectFrame(page, web.demoWorld, '', 'the key that ends the page');
  await page.close();
});

// Broken worlds: the report and the prompt where the window shows them,
// then the key ends the program.
const broken = [
  {
    name: 'a map shorter than its header says',
    text: 'Bad file mode in module VARNHOLT at address 0011:',
    make: (world) => fs.truncateSync(path.join(world, 'map.bsv'), 1000),
  },
  {
    name: 'a tile with too few numbers',
    text: 'Input past end of file in module VARNHOLT at address ',
    make: (world) => fs.writeFileSync(path.join(world, 't2.til'), '0, 0, 0, 128, 16, 1, 2\r\n'),
  },
  {
    name: 'a cell above 3 in view',
    text: 'Subscript out of range in module VARNHOLT at address 0002:',
    make: (world) => {
      const map = fs.readFileSync(path.join(world, 'map.bsv'));
      map[7 + 12 + 320 * 3] = 4;
      fs.writeFileSync(path.join(world, 'map.bsv'), map);
    },
    onGraphics: true,
  },
];

for (const world of broken) {
  test(`a broken world: ${world.name}`, async () => {
    const worldDir = copyWorld(web.demoWorld, path.join(session.dir, world.name.replace(/\W+/g, '-')));
    world.make(worldDir);
    // The tool refuses to share it by mistake.
    assert.throws(() => web.makePage(worldDir, worldDir + '.html'), (error) => error.status === 1);
    assert.equal(fs.existsSync(worldDir + '.html'), false);
    const shared = web.makePage(worldDir, worldDir + '.html', { args: ['--allow-broken'] });
    const page = await web.openPage(session.browser, shared);
    if (world.onGraphics) await web.press(page, 'Space');  // the title's key
    await web.settled(page);
    const expected = await expectFrame(page, worldDir, '', 'report and prompt', { prompt: true });
    assert.ok(expected.stdout.startsWith('\r\n' + world.text), expected.stdout);
    assert.equal(await transcript(page), expected.stdout);
    assert.equal((await web.stats(page)).ended, false, 'the prompt waits for a key');
    // Any key answers the prompt, and so does a click or a tap on the screen.
    if (world.onGraphics) {
      await web.press(page, 'KeyA');
    } else {
      await page.click('#screen');
      await web.settled(page);
    }
    // On the DOS screen a line end follows the key.
    if (!world.onGraphics) assert.equal(await transcript(page), expected.stdout + '\r\n');
    const s = await web.stats(page);
    assert.equal(s.ended, true);
    assert.equal(s.code, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('a page whose world block lacks a file, or is no world at all', async () => {
  const good = fs.readFileSync(session.demoPage, 'utf8');
  const block = /(<script type="application\/json" id="varnholt-world">)(.*?)(<\/script>)/s;
  const withoutMask = JSON.parse(good.match(block)[2]);
  delete withoutMask.files['man.msk'];
  const noMaskDir = copyWorld(web.demoWorld, path.join(session.dir, 'no-mask'));
  fs.rmSync(path.join(noMaskDir, 'man.msk'));
  const emptyDir = path.join(session.dir, 'empty');
  fs.mkdirSync(emptyDir);
  for (const [name, content, world] of [
    ['no-mask.html', JSON.stringify(withoutMask), noMaskDir],
    ['garbage.html', '{"files": not json', emptyDir],
    ['paths.html', '{"files":{"../map.bsv":"AAAA","/etc/x":"AAAA","map.bsv/":"AA"}}', emptyDir],
    ['not-base64.html', '{"files":{"map.bsv":"!!not base64!!"}}', emptyDir],
    ['null.html', 'null', emptyDir],
  ]) {
    const file = path.join(session.dir, name);
    fs.writeFileSync(file, good.replace(block, (_, open, __, close) => open + content + close));
    const page = await web.openPage(session.browser, file);
    await web.settled(page);
    const expected = await expectFrame(page, world, '', name, { prompt: true });
    assert.match(expected.stdout, /^\r\nFile not found in module VARNHOLT at address /);
    assert.equal(await transcript(page), expected.stdout);
    assert.deepEqual(page.errors, [], name);
    await page.close();
  }
});

// At rest the page runs nothing: no timer, no animation frame; in Chromium
// also next to no time on the page's thread by the renderer's own count.
test('an idle page costs next to nothing', async () => {
  const page = await web.openPage(session.browser, session.demoPage, {
    beforeLoad: () => {
      window.scheduled = 0;
      for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
        const own = window[name].bind(window);
        window[name] = (...args) => { window.scheduled++; return own(...args); };
      }
    },
  });
  await web.press(page, 'Space');
  await web.sleep(500);
  const scheduled = await page.evaluate(() => window.scheduled);
  const client = web.firefox ? null : await page.createCDPSession();
  const taskTime = async () => {
    const { metrics } = await client.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  if (client) await client.send('Performance.enable');
  const before = client ? await taskTime() : 0;
  await web.sleep(web.firefox ? 3000 : 10000);
  assert.equal(await page.evaluate(() => window.scheduled), scheduled, 'no timer and no frame asked for');
  if (client) {
    const busy = (await taskTime()) - before;
    // Under 1 % of the page's thread over ten seconds.
    assert.ok(busy < 0.1, `the idle page was busy ${(busy * 1000).toFixed(1)} ms in 10 s`);
    await client.detach();
  }
  await page.close();
});
