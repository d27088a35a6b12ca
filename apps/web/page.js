// The page around the program: the world's files into the in-memory file
// system before main, the canvas and its scaling, the key and focus events,
// the touch pad, the gamepads, fullscreen, the waits' wake-ups and the end.
// Included before the program's own script (emcc --pre-js).
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  'use strict';
  var kWidth = 640;
  var kHeight = 400;
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var focusNote = document.getElementById('focus');
  var endedNote = document.getElementById('ended');
  var loadingNote = document.getElementById('loading');
  var ended = false;
  var keyDowns = 0;  // keys sent to the program so far
  var framePointer = 0;
  var framePending = false;
  var keysSinceFrame = [];

  // The page's own state. In the probe build (probes.js) it is
  // Module.varnholtStats, with the figures the tests and benchmarks read.
  var probing = !!Module.varnholtStats;
  var stats = Module.varnholtStats || {};
  stats.frames = 0;          // frames put on the canvas
  stats.firstFrameAt = -1;   // performance.now() of the first one
  stats.waiting = false;     // the program is in a wait now
  stats.anyKey = false;      // the wait is for any key (title page, prompt)
  stats.placed = null;       // the screen's place in device pixels
  stats.devicePixels = null; // its size as the browser reports it
  stats.fullscreen = false;
  stats.ended = false;
  stats.code = -1;

  // Inside another site's frame the page waits to be clicked before it
  // takes the focus, and leaves the wheel and the overscroll to the host.
  var embedded = true;
  try {
    embedded = window.self !== window.top;
  } catch (e) {
    embedded = true;  // a frame of another origin may not even ask
  }
  if (!embedded) document.documentElement.classList.add('top');

  var noWasm = typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function';
  if (noWasm) {
    ended = true;
    loadingNote.textContent =
      'This page needs a browser with WebAssembly: current Firefox, Chromium and Safari have it.';
  }

  // --- The world's files, embedded by `varnholt-tool web` as base64 ------
  // Handed to the program as bytes once its runtime is up, before main.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addOnPreMain(putWorldFiles);
  });
  function putWorldFiles() {
    var files = {};
    try {
      files = JSON.parse(document.getElementById('varnholt-world').textContent).files || {};
    } catch (e) {
      files = {};  // no world: the program reports its first missing file
    }
    // Only plain names; a file that is not base64 is left out, and the
    // program reports it missing.
    Object.keys(files).forEach(function (name) {
      if (!/^[A-Za-z0-9._-]{1,64}$/.test(name) || name === '.' || name === '..') return;
      var text;
      try {
        text = atob(String(files[name]));
      } catch (e) {
        return;
      }
      var at = Module.ccall('varnholt_world_file', 'number', ['string', 'number'],
                            [name, text.length]);
      if (!at) return;
      for (var i = 0; i < text.length; ++i) HEAPU8[at + i] = text.charCodeAt(i);
    });
  }

  // --- The monitor ------------------------------------------------------------
  // Both screens fill one box, as a monitor shows the text page and the
  // graphics mode at the same size: 640 x 400 text pixels or 320 x 200
  // plane pixels. Where a whole factor of the text page fits, the box is
  // that many device pixels per text pixel (two per plane pixel), every
  // emulated pixel the same whole block. Where none does, and on a phone
  // held upright where one would leave much of its width unused, the box
  // takes all the room and the picture is scaled with smoothing that
  // blends only where two emulated pixels meet (see draw).
  var stage = document.getElementById('stage');
  var frameBox = document.getElementById('frame');
  var scaledNote = document.getElementById('scaled');
  var hint = document.getElementById('hint');
  var fullscreenButton = document.getElementById('fullscreen');
  var kNoteCssPx = 18;
  var kHintCssPx = 24;
  var kUprightSpan = 0.9;
  var kCornerCssPx = 56;  // the fullscreen button and its margin
  var padShown = false;
  var hintShown = false;
  // The box in `availWidth` x `availHeight` device pixels. `span`: the
  // width is what counts (a phone held upright), and a whole factor is
  // taken only where it fills nine tenths of what the room allows.
  function placeIn(availWidth, availHeight, span) {
    var scale = Math.min(availWidth / kWidth, availHeight / kHeight);
    var factor = Math.floor(scale + 1e-9);
    if (factor >= 1 && (!span || factor >= kUprightSpan * scale)) {
      return { width: kWidth * factor, height: kHeight * factor, exact: true, scale: factor };
    }
    return { width: Math.max(1, Math.floor(kWidth * scale)),
      height: Math.max(1, Math.floor(kHeight * scale)), exact: false, scale: scale };
  }
  function fit() {
    var wide = padShown && window.innerWidth > window.innerHeight;
    document.body.classList.toggle('wide', wide);
    var ratio = window.devicePixelRatio || 1;
    var box = stage.getBoundingClientRect();
    var below = hintShown ? kHintCssPx : 0;
    // In device pixels of the viewport, the stage's corner on a whole one.
    var stageLeft = Math.ceil(box.left * ratio - 1e-3);
    var stageTop = Math.ceil(box.top * ratio - 1e-3);
    var room = function (right, bottom, span) {
      var w = Math.floor((box.right - right) * ratio + 1e-3) - stageLeft;
      var h = Math.floor((box.bottom - bottom - below) * ratio + 1e-3) - stageTop;
      var placed = placeIn(w, h, span);
      if (placed.scale < 1) {
        // Too small for the text page: it is scaled down, with a note.
        placed = placeIn(w, Math.max(1, h - Math.ceil(kNoteCssPx * ratio)), false);
      }
      placed.left = stageLeft + Math.floor((w - placed.width) / 2);
      placed.top = stageTop + Math.floor((h - placed.height) / 2);
      return placed;
    };
    var placed = room(0, 0, padShown && !wide);
    // On a desktop the fullscreen button sits in the page's corner; where
    // it would cover the screen, the screen moves out of its way, beside it
    // or above it, keeping its whole factor where it can, else filling the
    // room that is left.
    if (!padShown && !fullscreenButton.hidden) {
      var corner = kCornerCssPx * ratio;
      var over = placed.left + placed.width > box.right * ratio - corner &&
                 placed.top + placed.height > box.bottom * ratio - corner;
      if (over) {
        var whole = placed.scale;
        var beside = room(kCornerCssPx, 0, false);
        var above = room(0, kCornerCssPx, false);
        var best = beside.width >= above.width;
        placed = best ? beside : above;
        if (placed.scale < whole) placed = best ? room(kCornerCssPx, 0, true) : room(0, kCornerCssPx, true);
      }
    }
    frameBox.style.left = (placed.left / ratio - box.left) + 'px';
    frameBox.style.top = (placed.top / ratio - box.top) + 'px';
    frameBox.style.width = (placed.width / ratio) + 'px';
    frameBox.style.height = (placed.height / ratio) + 'px';
    var bottom = (placed.top + placed.height) / ratio - box.top;
    scaledNote.style.top = bottom + 'px';
    // Below the note's room where the text page is scaled down.
    hint.style.top = (bottom + (placed.width < kWidth ? kNoteCssPx : 0)) + 'px';
    hint.style.display = hintShown ? 'block' : 'none';
    stats.placed = { left: placed.left, top: placed.top, width: placed.width,
      height: placed.height, ratio: ratio, exact: placed.exact };
    if (stats.frames > 0) draw();
  }
  window.addEventListener('resize', fit);
  // The device pixels the browser gave the canvas, where it tells them.
  if (typeof ResizeObserver !== 'undefined') {
    try {
      new ResizeObserver(function (entries) {
        var size = entries[0].devicePixelContentBoxSize;
        if (size && size[0]) stats.devicePixels = [size[0].inlineSize, size[0].blockSize];
      }).observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) {
      // an older browser: the computed placement is all there is
    }
  }

  // The frame on the canvas. A whole factor: the canvas holds the frame
  // itself and the browser repeats its pixels. Otherwise the canvas holds
  // the box's device pixels: the frame's pixels repeated by the next whole
  // factor above the scale, then brought down by the fraction, less than
  // one pixel in two, with bilinear smoothing. A device pixel that lies
  // within one emulated pixel then has its colour exactly; only those
  // across an edge blend the two colours.
  var source = null;
  var repeated = null;
  function sized(target, w, h) {
    if (target.width !== w || target.height !== h) {
      target.width = w;
      target.height = h;
    }
    return target;
  }
  function draw() {
    var w = frameWidth;
    var h = frameHeight;
    var pixels = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, framePointer, w * h * 4), w, h);
    var placed = stats.placed;
    scaledNote.style.display = placed.width < w ? 'block' : 'none';
    if (placed.exact) {
      sized(canvas, w, h);
      context.putImageData(pixels, 0, 0);
      return;
    }
    source = sized(source || document.createElement('canvas'), w, h);
    source.getContext('2d').putImageData(pixels, 0, 0);
    var factor = Math.max(1, Math.ceil(placed.width / w - 1e-9));
    var from = source;
    if (factor > 1) {
      repeated = sized(repeated || document.createElement('canvas'), w * factor, h * factor);
      var repeating = repeated.getContext('2d');
      repeating.imageSmoothingEnabled = false;
      repeating.drawImage(source, 0, 0, w * factor, h * factor);
      from = repeated;
    }
    sized(canvas, placed.width, placed.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'low';  // bilinear, no mipmaps
    context.drawImage(from, 0, 0, placed.width, placed.height);
  }

  var lastBlitAt = -1e9;
  var shownPending = [];
  var frameWidth = kWidth;
  var frameHeight = kHeight;
  function blit() {
    framePending = false;
    draw();
    var now = lastBlitAt = performance.now();
    if (stats.frames++ === 0) {
      stats.firstFrameAt = now;
      loadingNote.style.display = 'none';
    }
    if (!probing) return;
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
  Module.varnholtShow = function (pointer, width, height) {
    framePointer = pointer;
    frameWidth = width;
    frameHeight = height;
    if (framePending) return;
    if (performance.now() - lastBlitAt >= kRefreshMs) {
      blit();
    } else {
      framePending = true;
      requestAnimationFrame(blit);
    }
  };

  // The program waits: resume it at the next event or after the time-out.
  // `anyKey`: it waits for any key at all (the title page, the prompt).
  Module.varnholtWake = null;
  var kWaitsKept = 256;
  Module.varnholtSleep = function (wakeUp, timeoutMs, anyKey) {
    var done = false;
    var timer = null;
    var wait = { start: performance.now(), timeout: timeoutMs, end: -1, byEvent: false };
    if (probing && stats.waits.length < kWaitsKept) stats.waits.push(wait);
    stats.waiting = true;
    stats.anyKey = !!anyKey;
    function resume(byEvent) {
      if (done) return;
      done = true;
      if (timer !== null) clearTimeout(timer);
      Module.varnholtWake = null;
      stats.waiting = false;
      stats.anyKey = false;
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

  // A key went down: the hint has done its work, the probes time the key.
  function keyWentDown() {
    ++keyDowns;
    if (probing) keysSinceFrame.push(performance.now());
    if (hintShown) {
      hintShown = false;
      fit();
    }
  }
  // A key going down or up to the program; true when it is a PC key.
  function sendKey(down, code, modifierBits, repeat, character) {
    if (ended || !Module.calledRun) return false;
    if (down) keyWentDown();
    var known = Module.ccall('varnholt_key', 'number',
                             ['number', 'string', 'number', 'number', 'number'],
                             [down ? 1 : 0, code, modifierBits, repeat ? 1 : 0, character]);
    wake();
    return known !== 0;
  }
  function typeKey(code) {
    sendKey(true, code, 0, false, 0);
    sendKey(false, code, 0, false, 0);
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
  function altGraph(event) {
    return event.getModifierState('AltGraph');
  }
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
           (event.altKey || altGraph(event) ? 4 : 0) |
           (capsLock(event) ? 8 : 0) | (numLock(event) ? 16 : 0);
  }
  // The character the user's layout types with the key, as its keyboard
  // driver would store it: none with Ctrl or Alt (those keep the PC's
  // codes), but AltGr's characters are the layout's.
  function layoutCharacter(event) {
    if (event.key.length !== 1 || event.metaKey) return 0;
    if ((event.ctrlKey || event.altKey) && !altGraph(event)) return 0;
    return event.key.charCodeAt(0);
  }
  // Which keys going down are the program's. Shift, Ctrl, Alt and the locks
  // always reach it and are never kept from the browser. Of the rest the
  // program takes every key alone or with Shift, Ctrl+[ (the PC's Esc) and
  // Alt with the keypad's digits (a character by its code); the browser
  // keeps Tab and Shift+Tab (the focus moves on), reload, the address bar,
  // fullscreen and the developer tools (F5, F6, F11, F12), and every other
  // combination with Ctrl, Alt or Meta (find, print, save, back, tabs,
  // zoom). AltGr is the layout's and types its characters.
  var kStateKeys = /^(Shift|Control|Alt|Meta|OS|CapsLock|NumLock|ScrollLock)/;
  var kBrowserKeys = /^(Tab|F5|F6|F11|F12)$/;
  function programKey(event) {
    if (event.metaKey) return false;
    var ctrl = event.ctrlKey && !altGraph(event);
    var alt = event.altKey && !altGraph(event);
    if (!ctrl && !alt) return !kBrowserKeys.test(event.code);
    if (ctrl && !alt) return event.code === 'BracketLeft';
    return !ctrl && /^Numpad[0-9]$/.test(event.code);
  }
  function onKey(down, event) {
    if (ended || !Module.calledRun) return;
    var state = kStateKeys.test(event.code);
    if (down && !state && event.altKey && !event.ctrlKey && !event.metaKey &&
        (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();  // Alt+Enter is the page's, as the window's host key
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (down && !state && !programKey(event)) return;
    var known = sendKey(down, event.code, modifiers(event), event.repeat,
                        down ? layoutCharacter(event) : 0);
    // The PC's keys are the program's: no scrolling, no typing elsewhere.
    if (known && down && !state) event.preventDefault();
  }
  canvas.addEventListener('keydown', function (event) { onKey(true, event); });
  canvas.addEventListener('keyup', function (event) { onKey(false, event); });

  // --- Held keys: the typematic repeat of the touch pad ----------------------
  // About 500 ms before the first repeat, then about 10 a second, as the
  // PC keyboard's default rate. Nothing runs while nothing is held.
  var kRepeatDelayMs = 500;
  var kRepeatMs = 100;
  function holdKey(code) {
    var timer = null;
    function repeat() {
      sendKey(true, code, 0, true, 0);
      timer = setTimeout(repeat, kRepeatMs);
    }
    sendKey(true, code, 0, false, 0);
    timer = setTimeout(repeat, kRepeatDelayMs);
    return function release() {
      if (timer === null) return;
      clearTimeout(timer);
      timer = null;
      sendKey(false, code, 0, false, 0);
    };
  }

  // --- The touch pad: real buttons beside or below the screen ---------------
  // A finger holds the key of the button it is over: sliding from one
  // button onto another lets go of the first and holds the second.
  var keysBox = document.getElementById('keys');
  function showPad() {
    if (padShown || noWasm) return;
    padShown = true;
    hintShown = !ended && keyDowns === 0;
    document.body.classList.add('touch');
    keysBox.appendChild(fullscreenButton);
    fit();
  }
  var fingers = {};  // pointer id -> { button, release }
  function buttonAt(x, y) {
    var element = document.elementFromPoint(x, y);
    var button = element && element.closest ? element.closest('button[data-code]') : null;
    return button && (button.parentNode.id === 'dirs' || button.parentNode === keysBox) ? button : null;
  }
  function heldButton(button, on) {
    var count = (Number(button.getAttribute('data-held')) || 0) + (on ? 1 : -1);
    button.setAttribute('data-held', String(count));
    button.classList.toggle('held', count > 0);
  }
  function fingerOn(id, button) {
    var finger = fingers[id];
    if (finger.button === button) return;
    if (finger.button) {
      finger.release();
      heldButton(finger.button, false);
    }
    finger.button = button;
    finger.release = null;
    if (button) {
      heldButton(button, true);
      finger.release = holdKey(button.getAttribute('data-code'));
    }
  }
  function fingerUp(event) {
    if (!fingers[event.pointerId]) return;
    fingerOn(event.pointerId, null);
    delete fingers[event.pointerId];
  }
  [document.getElementById('pad'), keysBox].forEach(function (box) {
    box.addEventListener('pointerdown', function (event) {
      var button = buttonAt(event.clientX, event.clientY);
      if (!button) return;
      event.preventDefault();  // the focus stays on the screen
      if (fingers[event.pointerId]) return;
      // The pointer's events come to the box wherever the finger goes.
      try { box.setPointerCapture(event.pointerId); } catch (e) { /* not capturable */ }
      fingers[event.pointerId] = { button: null, release: null };
      fingerOn(event.pointerId, button);
    });
    box.addEventListener('pointermove', function (event) {
      if (fingers[event.pointerId]) fingerOn(event.pointerId, buttonAt(event.clientX, event.clientY));
    });
    box.addEventListener('pointerup', fingerUp);
    box.addEventListener('pointercancel', fingerUp);
    box.addEventListener('lostpointercapture', fingerUp);
    box.addEventListener('mousedown', function (event) { event.preventDefault(); });
    box.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });
  // A screen reader's or the keyboard's activation presses a button once.
  Array.prototype.forEach.call(document.querySelectorAll('button[data-code]'), function (button) {
    button.addEventListener('click', function (event) {
      if (event.detail === 0) typeKey(button.getAttribute('data-code'));
    });
  });

  // --- Fullscreen, where the browser allows it (the standard API or the
  // prefixed one; not in a frame without allow="fullscreen") -------------------
  var root = document.documentElement;
  var fullscreen = document.fullscreenEnabled && root.requestFullscreen ? {
    element: function () { return document.fullscreenElement; },
    enter: function () { return root.requestFullscreen(); },
    exit: function () { return document.exitFullscreen(); },
    change: 'fullscreenchange',
  } : document.webkitFullscreenEnabled && root.webkitRequestFullscreen ? {
    element: function () { return document.webkitFullscreenElement; },
    enter: function () { return root.webkitRequestFullscreen(); },
    exit: function () { return document.webkitExitFullscreen(); },
    change: 'webkitfullscreenchange',
  } : null;
  function toggleFullscreen() {
    if (!fullscreen) return;
    var done = fullscreen.element() ? fullscreen.exit() : fullscreen.enter();
    if (done && done.catch) done.catch(function () {});
  }
  fullscreenButton.hidden = !fullscreen || noWasm;
  fullscreenButton.addEventListener('click', function () {
    toggleFullscreen();
    if (!ended) canvas.focus();
  });
  fullscreenButton.addEventListener('mousedown', function (event) { event.preventDefault(); });
  // On a desktop it shows while the mouse moves.
  var pointingTimer = null;
  window.addEventListener('mousemove', function () {
    document.body.classList.add('pointing');
    if (pointingTimer !== null) clearTimeout(pointingTimer);
    pointingTimer = setTimeout(function () {
      pointingTimer = null;
      document.body.classList.remove('pointing');
    }, 2500);
  });
  if (fullscreen) {
    document.addEventListener(fullscreen.change, function () {
      stats.fullscreen = !!fullscreen.element();
      fit();
    });
  }

  // --- The screen and its margin under a finger or the mouse: the focus, a
  // key where any key will do, and a double tap for fullscreen.
  var lastTap = { at: -1e9, x: 0, y: 0 };
  var kDoubleTapMs = 350;
  var kDoubleTapCssPx = 40;
  function onScreenDown(event) {
    if (ended) return;
    canvas.focus({ preventScroll: true });
    if (stats.anyKey && event.button === 0 && frameBox.contains(event.target)) typeKey('Space');
  }
  function onScreenUp(event) {
    if (event.pointerType !== 'touch' || !frameBox.contains(event.target)) return;
    var near = Math.abs(event.clientX - lastTap.x) < kDoubleTapCssPx &&
               Math.abs(event.clientY - lastTap.y) < kDoubleTapCssPx;
    if (event.timeStamp - lastTap.at < kDoubleTapMs && near) {
      lastTap.at = -1e9;
      toggleFullscreen();
    } else {
      lastTap = { at: event.timeStamp, x: event.clientX, y: event.clientY };
    }
  }
  stage.addEventListener('pointerdown', onScreenDown);
  stage.addEventListener('pointerup', onScreenUp);
  // The press itself would move the focus to the page (Firefox) or away.
  stage.addEventListener('mousedown', function (event) {
    if (!endedNote.contains(event.target)) event.preventDefault();
  });

  // --- Gamepads: read while one is connected ----------------------------------
  // The page reads them; the program makes keys of what it reads and
  // repeats them (varnholt_pad). Read on a timer, not with the animation
  // frames, which would keep the page drawing: often while a pad is in use,
  // seldom once it has lain untouched for a while, and when a held key's
  // next repeat falls due. One controller that the browser lists twice (the
  // same id) is one pad: its buttons are joined, and of each axis the one
  // farther out counts. After the end, the south button or Start, pressed
  // anew, starts again.
  var kPollMs = 16;
  var kRestingPollMs = 100;
  var kRestAfterMs = 2000;
  var kAgainButtons = 1 | 1 << 9;  // south, Start
  var lastPadUse = 0;
  var padNumbers = {};  // gamepad id -> the program's number for it
  var nextPadNumber = 0;
  var againHeld = {};  // gamepad id -> south or Start is down, after the end
  var polling = false;
  function padCall(name, args) {
    return Module.ccall(name, 'number', args.map(function () { return 'number'; }), args);
  }
  // The program took `downs` keys of the pads going down; `use`: the pads'
  // own (a repeat is none).
  function padKeys(downs, use) {
    if (downs <= 0) return;
    if (use) lastPadUse = performance.now();
    keyWentDown();
    wake();
  }
  function farther(a, b) { return Math.abs(b) > Math.abs(a) ? b : a; }
  function readPad(pad, state) {
    for (var n = 0; n < pad.buttons.length && n < 31; ++n) {
      if (pad.buttons[n] && pad.buttons[n].pressed) state.buttons |= 1 << n;
    }
    state.x = farther(state.x, Number(pad.axes[0]) || 0);
    state.y = farther(state.y, Number(pad.axes[1]) || 0);
  }
  function padGone(id) {
    if (!(id in padNumbers)) return;
    var number = padNumbers[id];
    delete padNumbers[id];
    delete againHeld[id];
    if (!ended && Module.calledRun) padCall('varnholt_pad_gone', [number]);
  }
  function pollPads() {
    var pads = [];
    try {
      pads = navigator.getGamepads() || [];
    } catch (e) {
      pads = [];
    }
    var states = {};  // id -> { buttons, x, y }
    for (var i = 0; i < pads.length; ++i) {
      var pad = pads[i];
      if (!pad || pad.connected === false || !pad.buttons || !pad.axes) continue;
      var id = String(pad.id);
      readPad(pad, states[id] || (states[id] = { buttons: 0, x: 0, y: 0 }));
    }
    Object.keys(padNumbers).forEach(function (id) { if (!states[id]) padGone(id); });
    var running = !ended && Module.calledRun;
    Object.keys(states).forEach(function (id) {
      var state = states[id];
      if (!(id in padNumbers)) padNumbers[id] = nextPadNumber++;
      var again = (state.buttons & kAgainButtons) !== 0;
      if (ended && again && againHeld[id] === false) location.reload();
      againHeld[id] = again;
      if (running) padKeys(padCall('varnholt_pad', [padNumbers[id], state.buttons, state.x, state.y]), true);
    });
    polling = Object.keys(states).length > 0 && !noWasm;
    if (!polling) return;
    var next = performance.now() - lastPadUse > kRestAfterMs ? kRestingPollMs : kPollMs;
    if (running) {
      padKeys(padCall('varnholt_pad_repeats', []), false);
      var repeat = padCall('varnholt_pad_next_ms', []);
      if (repeat >= 0) next = Math.min(next, repeat);
    }
    setTimeout(pollPads, next);
  }
  window.addEventListener('gamepadconnected', function () {
    if (polling || !navigator.getGamepads) return;
    polling = true;
    lastPadUse = performance.now();
    setTimeout(pollPads, 0);
  });
  window.addEventListener('gamepaddisconnected', function (event) {
    if (event.gamepad) padGone(String(event.gamepad.id));
  });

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
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showPad();
  window.addEventListener('touchstart', showPad, { passive: true });
  fit();
  if (!noWasm) {
    if (!embedded) canvas.focus();
    showFocus();
  }

  // --- The end ----------------------------------------------------------------
  var againButton = document.getElementById('again');
  Module.varnholtEnded = function (code) {
    ended = true;
    stats.ended = true;
    stats.code = code;
    focusNote.style.display = 'none';
    loadingNote.style.display = 'none';
    endedNote.style.display = 'flex';
    if (!embedded || document.hasFocus()) againButton.focus();
  };
  againButton.addEventListener('click', function () {
    location.reload();
  });

  // Whatever goes wrong in the page itself is said once, in the page.
  Module.onAbort = function (what) {
    ended = true;
    if (noWasm) return;  // the sentence above says it
    endedNote.firstChild.textContent = 'The page failed: ' + what;
    loadingNote.style.display = 'none';
    endedNote.style.display = 'flex';
  };
  Module.print = function () {};
  Module.printErr = function () {};
})();
