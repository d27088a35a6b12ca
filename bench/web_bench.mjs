// The web page's speed, in headless Chromium, each figure beside a floor
// measured in the same run (Markdown table on standard output; goals are
// reported, not asserted):
//   a. a redraw of the graphics screen in the page's wasm, every tile drawn,
//      against the same redraw natively (bench/redraw_bench,
//      BM_Redraw): within 1.5 x;
//   b. key event to canvas update, measured in the page: p99 under one
//      animation frame (16.7 ms);
//   c. the page ready (title page on the canvas) after navigation from
//      file://: within 1 s; floor: a page of the same size that only draws;
//   d. the idle page's cost: the renderer processes' CPU time while the page
//      waits on the graphics screen, against the same for a page that does
//      nothing at all; the same with a gamepad connected and untouched;
//   f. a tap on the touch pad to canvas update, on a phone's screen: p99
//      under one animation frame;
//   e. the page's size: the built page and the demo world's page;
//   g. the demo world's first frame over a slow link (Chromium's Slow 4G
//      and 4 x CPU slowdown), served over HTTP: within 3 s; floor: the same
//      for the page of the same size that only draws.
//
//   node bench/web_bench.mjs [--smoke] [--out FILE]
// Run by scripts/web --bench, which builds what it needs first.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import * as web from '../tests/web/lib.mjs';

const smoke = process.argv.includes('--smoke');
const outIndex = process.argv.indexOf('--out');
const outFile = outIndex > 0 ? process.argv[outIndex + 1] : null;
const redraws = smoke ? 5000 : 50000;
const latencyKeys = smoke ? 40 : 300;
const loads = smoke ? 3 : 15;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => quantile(values, 0.5);

const work = web.scratchDir('varnholt-web-bench-');
const demoPage = web.makePage(web.demoWorld, path.join(work, 'demo.html'));
const rows = [];

// a. The native redraw first, then the page's.
const nativeBench = path.join(web.buildDir, 'bench', 'redraw_bench');
const native = JSON.parse(execFileSync(nativeBench, [
  '--benchmark_filter=BM_Redraw$', '--benchmark_format=json',
  `--benchmark_min_time=${smoke ? 0.05 : 0.5}`,
], { encoding: 'utf8' })).benchmarks[0].figure_ns;

const browser = await web.launch();
try {
  const page = await web.openPage(browser, demoPage);
  await web.press(page, 'Space');
  const samples = [];
  for (let i = 0; i < 5; i++) {
    // performance.now() is coarse in a page (0.1 ms): many redraws a sample.
    samples.push(await page.evaluate((n) => Module._varnholt_bench_redraw(n), redraws / 5));
  }
  const inPage = median(samples);
  if (!(inPage > 0)) throw new Error('the page could not time its redraw');
  rows.push(['redraw in the page (ns)', inPage, native, '<= 1.5 x native', inPage <= 1.5 * native]);

  // b. Keys at 20 ms spacing, alternately 6 and 4.
  await page.evaluate(() => {
    Module.varnholtStats.latencies = [];
    Module.varnholtStats.shownLatencies = [];
  });
  for (let i = 0; i < latencyKeys; i++) {
    await page.keyboard.press(i % 2 ? 'Digit4' : 'Digit6');
    await web.sleep(20);
  }
  await web.settled(page);
  const latencies = (await web.stats(page)).latencies;
  if (latencies.length < latencyKeys) throw new Error(`only ${latencies.length} key latencies`);
  const frameMs = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (t) => { times.push(t); if (times.length < 31) requestAnimationFrame(step); else resolve((times[30] - times[0]) / 30); };
    requestAnimationFrame(step);
  }));
  rows.push(['key to canvas p99 (ms)', quantile(latencies, 0.99), frameMs,
    '< 16.7 ms', quantile(latencies, 0.99) < 16.7]);
  rows.push(['key to canvas median (ms)', median(latencies), frameMs, '-', null]);
  const shown = (await web.stats(page)).shownLatencies;
  rows.push(['key to the frame showing it, p99 (ms)', quantile(shown, 0.99), frameMs, '-', null]);
  await page.close();

  // c. Page ready: navigation to the title on the canvas, against a page of
  // the same size whose script only fills the canvas once.
  const floorPage = path.join(work, 'floor.html');
  const size = fs.statSync(demoPage).size;
  fs.writeFileSync(floorPage, '<!doctype html><canvas id="screen" width="640" height="400"></canvas>' +
    `<script>/*${'x'.repeat(size)}*/var Module={varnholtStats:{frames:0}};` +
    'requestAnimationFrame(function(){var c=document.getElementById("screen").getContext("2d");' +
    'c.putImageData(new ImageData(640,400),0,0);Module.varnholtStats.frames=1;' +
    'Module.varnholtStats.firstFrameAt=performance.now();});</script>');
  const ready = async (file) => {
    const times = [];
    for (let i = 0; i < loads; i++) {
      const p = await web.openPage(browser, file);
      times.push((await web.stats(p)).firstFrameAt);
      await p.close();
    }
    return median(times);
  };
  const readyMs = await ready(demoPage);
  rows.push(['page ready from file:// (ms)', readyMs, await ready(floorPage), '< 1000 ms', readyMs < 1000]);

  // g. The first frame over a slow link, from a server of the run's own.
  const server = http.createServer((request, response) => {
    const file = request.url === '/floor.html' ? floorPage : demoPage;
    response.writeHead(200, { 'content-type': 'text/html' }).end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const slowFirstFrame = async (name) => {
    const times = [];
    for (let i = 0; i < (smoke ? 1 : 5); i++) {
      const p = await browser.newPage();
      await p.emulateNetworkConditions(web.slowLink);
      await p.emulateCPUThrottling(4);
      const start = Date.now();
      await p.goto(`http://127.0.0.1:${server.address().port}/${name}`, { waitUntil: 'domcontentloaded' });
      await web.waitFor(p, () => Module.varnholtStats && Module.varnholtStats.frames > 0, { timeout: 30000 });
      times.push(Date.now() - start);
      await p.close();
    }
    return median(times);
  };
  const slowMs = await slowFirstFrame('demo.html');
  rows.push(['first frame over Slow 4G, 4 x CPU slowdown (ms)', slowMs, await slowFirstFrame('floor.html'),
    '< 3000 ms', slowMs < 3000]);
  server.close();

  // d. Idle: CPU time of every renderer over the interval (DevTools'
  // process list), the page on the graphics screen against an empty page.
  const idleMs = smoke ? 3000 : 10000;
  const renderersCpu = async (file, enterGraphics, gamepad = false) => {
    const p = await web.openPage(browser, file);
    if (enterGraphics) await web.press(p, 'Space');
    if (gamepad) {
      await p.evaluate(() => {
        const pad = { index: 0, id: 'bench pad', connected: true, mapping: 'standard',
          buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })), axes: [0, 0, 0, 0] };
        Object.defineProperty(navigator, 'getGamepads', { value: () => [pad], configurable: true });
        window.dispatchEvent(new Event('gamepadconnected'));
      });
    }
    await web.sleep(500);
    const client = await browser.target().createCDPSession();
    const cpu = async () => (await client.send('SystemInfo.getProcessInfo')).processInfo
      .filter((info) => info.type === 'renderer').reduce((sum, info) => sum + info.cpuTime, 0);
    const before = await cpu();
    await web.sleep(idleMs);
    const used = (await cpu()) - before;
    await client.detach();
    await p.close();
    return (100 * used * 1000) / idleMs;
  };
  const emptyPage = path.join(work, 'empty.html');
  fs.writeFileSync(emptyPage, '<!doctype html><canvas id="screen"></canvas>' +
    '<script>var Module={varnholtStats:{frames:1}};</script>');
  const emptyCpu = await renderersCpu(emptyPage, false);
  rows.push(['idle page, renderers\' CPU (%)', await renderersCpu(demoPage, true),
    emptyCpu, 'near the empty page', null]);
  rows.push(['idle page with a gamepad connected, renderers\' CPU (%)',
    await renderersCpu(demoPage, true, true), emptyCpu, 'near 0 %', null]);

  // f. Taps on the pad's Right and Left of a phone-sized touch page.
  const phone = await web.openPage(browser, demoPage, {
    viewport: { width: 375, height: 667, isMobile: true, hasTouch: true },
  });
  await web.settled(phone);
  const padButton = async (name) => {
    const box = await (await phone.$(`button[aria-label="${name}"]`)).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  const tapAt = await padButton('Space');
  await phone.touchscreen.tap(...tapAt);
  await web.settled(phone);
  const [right, left] = [await padButton('Right'), await padButton('Left')];
  await phone.evaluate(() => { Module.varnholtStats.latencies = []; });
  for (let i = 0; i < latencyKeys; i++) {
    await phone.touchscreen.tap(...(i % 2 ? left : right));
    await web.sleep(20);
  }
  await web.settled(phone);
  const taps = (await web.stats(phone)).latencies;
  await phone.close();
  if (taps.length < latencyKeys) throw new Error(`only ${taps.length} tap latencies`);
  rows.push(['tap on the pad to canvas p99 (ms)', quantile(taps, 0.99), frameMs, '< 16.7 ms',
    quantile(taps, 0.99) < 16.7]);
} finally {
  await browser.close();
}

// e. Sizes.
const pageBytes = fs.statSync(web.shippedPage).size;
const demoBytes = fs.statSync(demoPage).size;
const worldBytes = ['map.bsv', 't0.til', 't1.til', 't2.til', 't3.til', 'man.chr', 'man.msk']
  .reduce((sum, name) => sum + fs.statSync(path.join(web.demoWorld, name)).size, 0);
rows.push(['built page (bytes)', pageBytes, null, 'reported', null]);
rows.push(['demo world page (bytes)', demoBytes, worldBytes, 'reported (floor: the world files)', null]);
fs.rmSync(work, { recursive: true, force: true });

const fmt = (v, bytes) => (v === null ? '-' : bytes ? String(v) : v.toFixed(2));
const lines = ['| Benchmark | Figure | Floor | Ratio | Goal | Met? |', '|---|---|---|---|---|---|'];
for (const [name, figure, floor, goal, met] of rows) {
  const ratio = floor ? (figure / floor).toFixed(2) : '-';
  const bytes = name.includes('(bytes)');
  lines.push(`| ${name} | ${fmt(figure, bytes)} | ${fmt(floor, bytes)} | ${ratio} | ${goal} | ${met === null ? '-' : met ? 'yes' : 'NO'} |`);
}
const table = lines.join('\n') + '\n';
process.stdout.write(table);
if (outFile) fs.writeFileSync(outFile, table);
