// node installed_page.mjs PAGE WORLD: the page an installed varnholt-tool
// wrote opens in headless Chromium and shows the frames the scripted host
// draws for the world: the title page, then the walk.
import assert from 'node:assert/strict';

import * as web from '../web/lib.mjs';

const [file, world] = process.argv.slice(2);
const browser = await web.launch();
try {
  // The page as it ships has no probes to say when it is done: the
  // loading note goes with the first frame, and a key's frame comes within
  // a display refresh, so a pause suffices.
  const page = await web.openPage(browser, file, { ready: false });
  await web.waitFor(page, () => getComputedStyle(document.getElementById('loading')).display === 'none');
  const frames = [['--title', null], ['', 'Space'], ['6', 'Digit6'], ['62', 'Digit2']];
  for (const [keys, code] of frames) {
    if (code) await page.keyboard.press(code);
    await web.sleep(300);
    const shot = await web.screenshotCanvas(page);
    assert.equal(web.differences(shot, web.referenceFrame(world, keys), `keys ${keys}`), null);
  }
  assert.deepEqual(page.errors, []);
} finally {
  await browser.close();
}
console.log('installed page: the title and the walk as the scripted host draws them');
