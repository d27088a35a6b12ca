// What the page's tests and benchmarks read, in the probe build of the page
// alone (varnholt-web-probes.html); page.js fills it in when it is there.
// Included before page.js (emcc --pre-js).
var Module = typeof Module !== 'undefined' ? Module : {};
Module.varnholtStats = {
  latencies: [],      // key event to canvas update, milliseconds
  shownLatencies: [], // key event to the animation frame that shows it
  waits: [],          // the program's first waits: start, time-out, end, ended by an event
};
