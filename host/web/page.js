// The page around the program: the world's files into the in-memory file
// system before main, the canvas and its whole-factor scaling, the key and
// focus events, the waits' wake-ups and the end. Included before the
// program's own script (emcc --pre-js).
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  'use strict';
  var kWidth = 640;
  var kHeight = 400;
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var focusNote = document.getElementById('focus');
  var endedNote = document.getElementById('ended');
  var ended = false;
  var framePointer = 0;
  var framePending = false;
  var keysSinceFrame = [];

  // Figures for the page's tests and benchmarks.
  var stats = Module.varnholtStats = {
    frames: 0,          // frames put on the canvas
    firstFrameAt: -1,   // performance.now() of the first one
    latencies: [],      // key event to canvas update, milliseconds
    shownLatencies: [], // key event to the animation frame that shows it
    waits: [],          // the program's first waits: start, time-out, end, ended by an event
    waiting: false,     // the program is in a wait now
    ended: false,
    code: -1,
  };

  // --- The world's files, embedded by `varnholt-tool web` as base64 ------
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/world');
    var files = {};
    try {
      files = JSON.parse(document.getElementById('varnholt-world').textContent).files || {};
    } catch (e) {
      files = {};  // no world: the program reports its first missing file
    }
    // Only plain names, in /world alone; a file that is not base64 is left
    // out, and the program reports it missing.
    Object.keys(files).forEach(function (name) {
      if (!/^[A-Za-z0-9._-]{1,64}$/.test(name) || name === '.' || name === '..') return;
      var text;
      try {
        text = atob(String(files[name]));
      } catch (e) {
        return;
      }
      var bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      FS.writeFile('/world/' + name, bytes);
    });
  });

  // --- The monitor: the largest whole factor of 640 x 400 device pixels
  // that fits the window.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var factor = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / kWidth,
                                                 window.innerHeight * ratio / kHeight)));
    canvas.style.width = (kWidth * factor / ratio) + 'px';
    canvas.style.height = (kHeight * factor / ratio) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  var lastBlitAt = -1e9;
  var shownPending = [];
  function blit() {
    framePending = false;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, framePointer, kWidth * kHeight * 4);
    context.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0);
    var now = lastBlitAt = performance.now();
    if (stats.frames++ === 0) stats.firstFrameAt = now;
    for (var i = 0; i < keysSinceFrame.length; ++i) stats.latencies.push(now - keysSinceFrame[i]);
    // The frame that shows the picture begins with the next animation frame.
    if (shownPending.length === 0 && keysSinceFrame.length > 0) {
      requestAnimationFrame(function (time) {
        for (var j = 0; j < shownPending.length; ++j) stats.shownLatencies.push(time - shownPending[j]);
        shownPending = [];
      });
    }
    shownPending = shownPending.concat(keysSinceFrame);
    keysSinceFrame = [];
  }

  Module.varnholtFramePending = function () { return framePending; };

  // The program presented a new picture. The canvas takes it at once when
  // it has taken none within the last display refresh, otherwise at the next
  // animation frame; either way the browser shows it with its next frame,
  // and a flood of presents costs one picture a frame.
  var kRefreshMs = 1000 / 60;
  Module.varnholtShow = function (pointer) {
    framePointer = pointer;
    if (framePending) return;
    if (performance.now() - lastBlitAt >= kRefreshMs) {
      blit();
    } else {
      framePending = true;
      requestAnimationFrame(blit);
    }
  };

  // The program waits: resume it at the next event or after the time-out.
  Module.varnholtWake = null;
  var kWaitsKept = 256;
  Module.varnholtSleep = function (wakeUp, timeoutMs) {
    var done = false;
    var timer = null;
    var wait = { start: performance.now(), timeout: timeoutMs, end: -1, byEvent: false };
    if (stats.waits.length < kWaitsKept) stats.waits.push(wait);
    stats.waiting = true;
    function resume(byEvent) {
      if (done) return;
      done = true;
      if (timer !== null) clearTimeout(timer);
      Module.varnholtWake = null;
      stats.waiting = false;
      wait.end = performance.now();
      wait.byEvent = byEvent;
      wakeUp();
    }
    Module.varnholtWake = function () { resume(true); };
    if (timeoutMs >= 0) timer = setTimeout(function () { resume(false); }, timeoutMs);
  };
  function wake() {
    if (Module.varnholtWake) Module.varnholtWake();
  }

  // --- The keyboard: the canvas's key events, by physical key ---------------
  // The lock states. A page cannot read them reliably on every system, but
  // the browser has already applied them to event.key: a keypad digit key
  // that gives a digit has NumLock on (Shift inverts it, as on the PC), a
  // letter that comes out in capitals without Shift has CapsLock on.
  var kKeypadLocked = /^Numpad[0-9]$|^NumpadDecimal$/;
  function numLock(event) {
    if (kKeypadLocked.test(event.code) && event.key !== 'Unidentified') {
      return /^[0-9.,]$/.test(event.key) !== event.shiftKey;
    }
    return event.getModifierState('NumLock');
  }
  function capsLock(event) {
    if (/^Key[A-Z]$/.test(event.code) && /^[A-Za-z]$/.test(event.key) &&
        !event.ctrlKey && !event.altKey) {
      return (event.key !== event.key.toLowerCase()) !== event.shiftKey;
    }
    return event.getModifierState('CapsLock');
  }
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
           (event.altKey || event.getModifierState('AltGraph') ? 4 : 0) |
           (capsLock(event) ? 8 : 0) | (numLock(event) ? 16 : 0);
  }
  function onKey(down, event) {
    if (ended || !Module.calledRun) return;
    if (down) keysSinceFrame.push(performance.now());
    var known = Module.ccall('varnholt_key', 'number', ['number', 'string', 'number', 'number'],
                             [down ? 1 : 0, event.code, modifiers(event), event.repeat ? 1 : 0]);
    // The PC's keys are the program's: no scrolling, no moving the focus.
    if (known) event.preventDefault();
    wake();
  }
  canvas.addEventListener('keydown', function (event) { onKey(true, event); });
  canvas.addEventListener('keyup', function (event) { onKey(false, event); });

  // --- Focus: keys reach the program only while the canvas has the focus ----
  function showFocus() {
    focusNote.style.display = !ended && document.activeElement !== canvas ? 'flex' : 'none';
  }
  canvas.addEventListener('focus', function () {
    if (Module.calledRun && !ended) Module.ccall('varnholt_focus_gained', null, [], []);
    showFocus();
  });
  canvas.addEventListener('blur', function () {
    if (Module.calledRun && !ended) Module.ccall('varnholt_focus_lost', null, [], []);
    showFocus();
  });
  focusNote.addEventListener('click', function () { canvas.focus(); });
  canvas.focus();
  showFocus();

  // --- The end ----------------------------------------------------------------
  Module.varnholtEnded = function (code) {
    ended = true;
    stats.ended = true;
    stats.code = code;
    focusNote.style.display = 'none';
    endedNote.style.display = 'flex';
  };
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });

  // Whatever goes wrong in the page itself is said once, in the page.
  Module.onAbort = function (what) {
    ended = true;
    endedNote.firstChild.textContent = 'The page failed: ' + what;
    endedNote.style.display = 'flex';
  };
  Module.print = function () {};
  Module.printErr = function () {};
})();
