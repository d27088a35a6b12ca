// The page around the program: the world's files into the in-memory file
// system before main, the canvas and its exact scaling, the key and focus
// events, the touch pad, the gamepads, fullscreen, the waits' wake-ups and
// the end. Included before the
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
    anyKey: false,      // the wait is for any key (title page, prompt)
    placed: null,       // the screen's place in device pixels
    devicePixels: null, // its size as the browser reports it
    fullscreen: false,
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

  // --- The monitor ------------------------------------------------------------
  // The screen is placed in device pixels so that every emulated pixel is
  // the same whole block of them at any pixel ratio: the largest whole
  // factor that fits, of the plane's 320 x 200 in the graphics mode (its
  // pixels are the unit there) and of the text page's 640 x 400 glyph
  // pixels otherwise. A window too small for one factor gets the screen
  // scaled down whole, never cut.
  var stage = document.getElementById('stage');
  var frameBox = document.getElementById('frame');
  var scaledNote = document.getElementById('scaled');
  var loadingNote = document.getElementById('loading');
  var shownWidth = kWidth;
  var shownHeight = kHeight;
  var kNoteCssPx = 18;
  function fit() {
    var wide = padShown && window.innerWidth > window.innerHeight;
    document.body.classList.toggle('wide', wide);
    var ratio = window.devicePixelRatio || 1;
    var box = stage.getBoundingClientRect();
    var availWidth = Math.floor(box.width * ratio + 1e-3);
    var availHeight = Math.floor(box.height * ratio + 1e-3);
    var factor = Math.floor(Math.min(availWidth / shownWidth, availHeight / shownHeight));
    var width, height;
    var smaller = factor < 1;
    if (smaller) {
      availHeight = Math.max(1, availHeight - Math.ceil(kNoteCssPx * ratio));
      var scale = Math.min(availWidth / kWidth, availHeight / kHeight);
      width = Math.max(1, Math.floor(kWidth * scale));
      height = Math.max(1, Math.floor(kHeight * scale));
    } else {
      width = shownWidth * factor;
      height = shownHeight * factor;
    }
    var left = Math.floor((availWidth - width) / 2);
    var top = Math.floor((availHeight - height) / 2);
    frameBox.style.left = (left / ratio) + 'px';
    frameBox.style.top = (top / ratio) + 'px';
    frameBox.style.width = (width / ratio) + 'px';
    frameBox.style.height = (height / ratio) + 'px';
    canvas.classList.toggle('smooth', smaller);
    scaledNote.style.display = smaller ? 'block' : 'none';
    stats.placed = { left: left, top: top, width: width, height: height, ratio: ratio };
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

  var lastBlitAt = -1e9;
  var shownPending = [];
  var frameWidth = kWidth;
  var frameHeight = kHeight;
  function blit() {
    framePending = false;
    if (canvas.width !== frameWidth || canvas.height !== frameHeight) {
      canvas.width = frameWidth;
      canvas.height = frameHeight;
    }
    if (shownWidth !== frameWidth) {
      shownWidth = frameWidth;
      shownHeight = frameHeight;
      fit();
    }
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, framePointer, frameWidth * frameHeight * 4);
    context.putImageData(new ImageData(pixels, frameWidth, frameHeight), 0, 0);
    var now = lastBlitAt = performance.now();
    if (stats.frames++ === 0) {
      stats.firstFrameAt = now;
      loadingNote.style.display = 'none';
    }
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
    if (stats.waits.length < kWaitsKept) stats.waits.push(wait);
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

  // A key going down or up to the program; true when it is a PC key.
  function sendKey(down, code, modifierBits, repeat, character) {
    if (ended || !Module.calledRun) return false;
    if (down) keysSinceFrame.push(performance.now());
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
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
           (event.altKey || event.getModifierState('AltGraph') ? 4 : 0) |
           (capsLock(event) ? 8 : 0) | (numLock(event) ? 16 : 0);
  }
  // The character the user's layout types with the key, as its keyboard
  // driver would store it: none with Ctrl or Alt (those keep the PC's
  // codes), but AltGr's characters are the layout's.
  function layoutCharacter(event) {
    if (event.key.length !== 1 || event.metaKey) return 0;
    if ((event.ctrlKey || event.altKey) && !event.getModifierState('AltGraph')) return 0;
    return event.key.charCodeAt(0);
  }
  // The browser's own shortcuts, which the program has no use for: reload,
  // fullscreen, the developer tools, the address bar, tabs and windows,
  // zoom, and everything with Cmd. They still reach the program; the
  // browser acts on them too.
  var kCtrlShortcuts = /^(KeyR|KeyL|KeyT|KeyW|KeyN|Equal|Minus|Digit0|NumpadAdd|NumpadSubtract|Numpad0)$/;
  function browserShortcut(event) {
    if (event.metaKey) return true;
    if (event.code === 'F5' || event.code === 'F11' || event.code === 'F12') return true;
    return event.ctrlKey && !event.altKey &&
           (kCtrlShortcuts.test(event.code) || /^[-+=0]$/.test(event.key));
  }
  function onKey(down, event) {
    if (ended || !Module.calledRun) return;
    var known = sendKey(down, event.code, modifiers(event), event.repeat,
                        down ? layoutCharacter(event) : 0);
    // The PC's keys are the program's: no scrolling, no moving the focus.
    if (known && !browserShortcut(event)) event.preventDefault();
  }
  canvas.addEventListener('keydown', function (event) { onKey(true, event); });
  canvas.addEventListener('keyup', function (event) { onKey(false, event); });

  // --- Held keys: the typematic repeat of the pad and the gamepads ----------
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
  var padShown = false;
  var controls = document.getElementById('controls');
  var fullscreenButton = document.getElementById('fullscreen');
  function showPad() {
    if (padShown) return;
    padShown = true;
    document.body.classList.add('touch');
    document.getElementById('keys').appendChild(fullscreenButton);
    fit();
  }
  Array.prototype.forEach.call(controls.querySelectorAll('button[data-code]'), function (button) {
    var code = button.getAttribute('data-code');
    var releases = {};
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();  // the focus stays on the screen
      if (releases[event.pointerId]) return;
      try { button.setPointerCapture(event.pointerId); } catch (e) { /* not capturable */ }
      button.classList.add('held');
      releases[event.pointerId] = holdKey(code);
    });
    function up(event) {
      var release = releases[event.pointerId];
      if (!release) return;
      delete releases[event.pointerId];
      release();
      if (Object.keys(releases).length === 0) button.classList.remove('held');
    }
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('lostpointercapture', up);
    button.addEventListener('mousedown', function (event) { event.preventDefault(); });
    // A screen reader's or the keyboard's activation presses it once.
    button.addEventListener('click', function (event) {
      if (event.detail === 0) typeKey(code);
    });
    button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showPad();
  window.addEventListener('touchstart', showPad, { passive: true });

  // --- Fullscreen ---------------------------------------------------------------
  function toggleFullscreen() {
    var root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(function () {});
    }
  }
  fullscreenButton.addEventListener('click', function () {
    toggleFullscreen();
    canvas.focus();
  });
  fullscreenButton.addEventListener('mousedown', function (event) { event.preventDefault(); });
  // Over the screen's corner on a desktop, it shows while the mouse moves.
  var pointingTimer = null;
  window.addEventListener('mousemove', function () {
    document.body.classList.add('pointing');
    if (pointingTimer !== null) clearTimeout(pointingTimer);
    pointingTimer = setTimeout(function () {
      pointingTimer = null;
      document.body.classList.remove('pointing');
    }, 2500);
  });
  document.addEventListener('fullscreenchange', function () {
    stats.fullscreen = !!document.fullscreenElement;
    fit();
  });

  // --- The screen under a finger or the mouse: the focus, a key where any
  // key will do, and a double tap for fullscreen.
  var lastTap = { at: -1e9, x: 0, y: 0 };
  var kDoubleTapMs = 350;
  var kDoubleTapCssPx = 40;
  function onScreenDown(event) {
    if (ended) return;
    canvas.focus();
    if (stats.anyKey && event.button === 0) typeKey('Space');
  }
  function onScreenUp(event) {
    if (event.pointerType !== 'touch') return;
    var near = Math.abs(event.clientX - lastTap.x) < kDoubleTapCssPx &&
               Math.abs(event.clientY - lastTap.y) < kDoubleTapCssPx;
    if (event.timeStamp - lastTap.at < kDoubleTapMs && near) {
      lastTap.at = -1e9;
      toggleFullscreen();
    } else {
      lastTap = { at: event.timeStamp, x: event.clientX, y: event.clientY };
    }
  }
  [canvas, focusNote].forEach(function (element) {
    element.addEventListener('pointerdown', onScreenDown);
    element.addEventListener('pointerup', onScreenUp);
  });

  // --- Gamepads: read while one is connected ----------------------------------
  // The standard mapping: the d-pad (12 to 15) and the left stick walk, the
  // south button (0) is Space, Back (8) or Start (9) is Esc. Read on a timer,
  // not with the animation frames, which would keep the page drawing: often
  // while a pad is in use, seldom once it has lain untouched for a while.
  var kDeadZone = 0.5;
  var kPollMs = 16;
  var kRestingPollMs = 100;
  var kRestAfterMs = 2000;
  var lastPadUse = 0;
  var padStates = {};  // gamepad index -> the last state read, as text
  var padHeld = {};  // gamepad index -> { code: release }
  var polling = false;
  function padCodes(pad) {
    function pressed(n) { return !!(pad.buttons[n] && pad.buttons[n].pressed); }
    var x = pad.axes[0] || 0;
    var y = pad.axes[1] || 0;
    var codes = {};
    if (pressed(12) || y < -kDeadZone) codes.Digit8 = true;
    if (pressed(13) || y > kDeadZone) codes.Digit2 = true;
    if (pressed(14) || x < -kDeadZone) codes.Digit4 = true;
    if (pressed(15) || x > kDeadZone) codes.Digit6 = true;
    if (pressed(0)) codes.Space = true;
    if (pressed(8) || pressed(9)) codes.Escape = true;
    return codes;
  }
  function releasePad(index) {
    var held = padHeld[index];
    if (!held) return;
    delete padHeld[index];
    Object.keys(held).forEach(function (code) { held[code](); });
  }
  function pollPads() {
    var pads = [];
    try {
      pads = navigator.getGamepads() || [];
    } catch (e) {
      pads = [];
    }
    var seen = {};
    var connected = false;
    for (var i = 0; i < pads.length; ++i) {
      var pad = pads[i];
      if (!pad || pad.connected === false || !pad.buttons || !pad.axes) continue;
      connected = true;
      seen[pad.index] = true;
      var want = padCodes(pad);
      var state = Object.keys(want).join();
      if (state !== padStates[pad.index]) {
        padStates[pad.index] = state;
        lastPadUse = performance.now();
      }
      var held = padHeld[pad.index] || (padHeld[pad.index] = {});
      Object.keys(held).forEach(function (code) {
        if (!want[code]) {
          held[code]();
          delete held[code];
        }
      });
      Object.keys(want).forEach(function (code) {
        if (!held[code]) held[code] = holdKey(code);
      });
    }
    Object.keys(padHeld).forEach(function (index) { if (!seen[index]) releasePad(index); });
    Object.keys(padStates).forEach(function (index) { if (!seen[index]) delete padStates[index]; });
    polling = connected && !ended;
    if (polling) {
      var resting = performance.now() - lastPadUse > kRestAfterMs;
      setTimeout(pollPads, resting ? kRestingPollMs : kPollMs);
    }
  }
  window.addEventListener('gamepadconnected', function () {
    if (polling || !navigator.getGamepads) return;
    polling = true;
    lastPadUse = performance.now();
    setTimeout(pollPads, 0);
  });
  window.addEventListener('gamepaddisconnected', function (event) {
    if (event.gamepad) releasePad(event.gamepad.index);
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
  focusNote.addEventListener('click', function () { canvas.focus(); });
  fit();
  canvas.focus();
  showFocus();

  // --- The end ----------------------------------------------------------------
  var againButton = document.getElementById('again');
  Module.varnholtEnded = function (code) {
    ended = true;
    stats.ended = true;
    stats.code = code;
    Object.keys(padHeld).forEach(releasePad);
    focusNote.style.display = 'none';
    loadingNote.style.display = 'none';
    endedNote.style.display = 'flex';
    againButton.focus();
  };
  againButton.addEventListener('click', function () {
    location.reload();
  });

  // Whatever goes wrong in the page itself is said once, in the page.
  Module.onAbort = function (what) {
    ended = true;
    endedNote.firstChild.textContent = 'The page failed: ' + what;
    loadingNote.style.display = 'none';
    endedNote.style.display = 'flex';
  };
  Module.print = function () {};
  Module.printErr = function () {};
})();
