#!/usr/bin/env python3
"""Prints the benchmark table of bench/run as Markdown.

    report.py WHOLE_FILE BENCH_JSON...

WHOLE_FILE holds the whole-process figures of bench/run as "key value"
lines; each BENCH_JSON is a Google Benchmark JSON output. Goals are shown
and checked here; nothing fails on a goal that is not met.
"""
import json
import re
import sys


def load_benchmarks(paths):
    found = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for entry in data.get("benchmarks", []):
            if entry.get("error_occurred"):
                continue
            name = entry["name"]
            if entry.get("run_type") == "aggregate":
                if entry.get("aggregate_name") != "median":
                    continue
                name = entry.get("run_name", name)
            name = name.removesuffix("/real_time")
            name = re.sub(r"/iterations:[0-9]+$", "", name)
            found[name] = entry
    return found


def load_whole(path):
    values = {}
    with open(path) as f:
        for line in f:
            parts = line.split(None, 1)
            if len(parts) == 2:
                values[parts[0]] = parts[1].strip()
    return values


def num(value):
    try:
        return float(value)
    except (TypeError, ValueError):
        return None


def fmt_time(ns):
    if ns is None:
        return "n/a"
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} µs"
    return f"{ns:.1f} ns"


def fmt_ratio(r):
    return "—" if r is None else f"{r:.2f}x"


def met(ok):
    if ok is None:
        return "n/a"
    return "yes" if ok else "**no**"


def main():
    whole = load_whole(sys.argv[1])
    bench = load_benchmarks(sys.argv[2:])
    rows = []

    def counter(name, key):
        entry = bench.get(name)
        return None if entry is None else num(entry.get(key))

    def row(name, figure, floor, ratio, goal="—", ok=None):
        rows.append((name, figure, floor, fmt_ratio(ratio), goal, "—" if goal == "—" else met(ok)))

    # BM_Redraw walks 6, 4, 6, 4 ... and draws all 143 tiles every time.
    redraw_ns = counter("BM_Redraw", "figure_ns")
    ratio = counter("BM_Redraw", "ratio")
    memcpy_ns = counter("BM_Redraw", "memcpy_ns")
    row("Redraw: DrawView + DrawMan, a walk of 6, 4, 6, 4 …, every tile drawn", fmt_time(redraw_ns),
        f"the window's 2,288 16-byte stores: {fmt_time(counter('BM_Redraw', 'floor_ns'))}",
        ratio, "≤ 1.3x", None if ratio is None else ratio <= 1.3)
    row("… against a memcpy of its 37,280 B", fmt_time(redraw_ns),
        f"memcpy: {fmt_time(memcpy_ns)}",
        None if redraw_ns is None or not memcpy_ns else redraw_ns / memcpy_ns)
    allocs = counter("BM_Redraw", "allocs_per_redraw")
    row("Allocations per redraw", "n/a" if allocs is None else f"{allocs:g}", "0",
        None, "0", None if allocs is None else allocs == 0)
    for index, action in enumerate(["Or", "And", "Invert", "Copy", "Xor"]):
        name = f"BM_PutImage/{index}"
        row(f"PutImage 16×16, {action}", fmt_time(counter(name, "figure_ns")),
            f"16 row memcpys: {fmt_time(counter(name, 'floor_ns'))}", counter(name, "ratio"))

    px = counter("BM_ConvertPlane", "ns_per_pixel")
    floor_px = counter("BM_ConvertPlane", "floor_ns_per_pixel")
    ratio = counter("BM_ConvertPlane", "ratio")
    row("ConvertPlane 320×200 (per pixel)", "n/a" if px is None else f"{px:.3f} ns",
        "n/a" if floor_px is None else f"SDL_BlitSurface 8→32 bit: {floor_px:.3f} ns", ratio,
        "≤ 0.5 ns, ≤ 1x", None if px is None or ratio is None else px <= 0.5 and ratio <= 1.0)
    row("RenderTextPage 640×400", fmt_time(counter("BM_RenderTextPage", "figure_ns")),
        f"fill of 640×400: {fmt_time(counter('BM_RenderTextPage', 'floor_ns'))}",
        counter("BM_RenderTextPage", "ratio"))

    # The libretro core: a frame of retro_run with a key (the program's
    # turn on its own stack, its redraw, the changed squares of its 320 x 200
    # picture) against the window's redraw and whole conversion of the same
    # step, as its renderer's present does it.
    frame = counter("BM_LibretroFrameWalking", "figure_ns")
    ratio = counter("BM_LibretroFrameWalking", "ratio")
    row("libretro core: a retro_run frame while walking "
        "(key, turn, redraw, the changed squares into 320×200 XRGB8888)",
        fmt_time(frame),
        "the window's redraw + its present's ConvertPlane 320×200: "
        f"{fmt_time(counter('BM_LibretroFrameWalking', 'floor_ns'))}",
        ratio, "≤ 1x", None if ratio is None else ratio <= 1.0)
    conversion = counter("BM_LibretroFrameWalking", "conversion_ns")
    conversion_floor = counter("BM_LibretroFrameWalking", "conversion_floor_ns")
    row("libretro core: the plane into 320×200 XRGB8888 (ConvertPlane)",
        fmt_time(conversion), f"a fill of the 320×200 picture: {fmt_time(conversion_floor)}",
        None if conversion is None or not conversion_floor else conversion / conversion_floor)
    row("libretro core: the program's turn given and taken back (stack switch)",
        fmt_time(counter("BM_TurnHandOver", "real_time")), "—", None)
    row("libretro core: an idle retro_run frame (no turn, no conversion)",
        fmt_time(counter("BM_LibretroFrameWalking", "idle_frame_ns")), "—", None)

    for mode in ("plane", "text"):
        name = f"BM_Present/{mode}"
        label = bench.get(name, {}).get("label", "") or "no display"
        lock = counter(name, "figure_ns")
        update = counter(name, "update_ns")
        floor_ns = counter(name, "floor_ns")
        row(f"Present, {mode}: convert + SDL_LockTexture + copy + present ({label})",
            fmt_time(lock), f"copy + present only: {fmt_time(floor_ns)}", counter(name, "ratio"))
        row(f"Present, {mode}: convert + SDL_UpdateTexture + copy + present",
            fmt_time(update), f"copy + present only: {fmt_time(floor_ns)}",
            None if update is None or not floor_ns else update / floor_ns)
        ratio = counter(name, "lock_vs_update")
        row(f"Present, {mode}: Lock against Update", fmt_time(lock), f"Update: {fmt_time(update)}",
            ratio, "the host's Lock no slower (±5 %)", None if ratio is None else ratio <= 1.05)
    for scale_name, args in (("plane 4x", "13/scale:4"), ("plane 6x", "13/scale:6"),
                             ("text 4x", "0/scale:4"), ("text 6x", "0/scale:6")):
        name = f"BM_ScaleNearest/mode:{args}"
        row(f"Our nearest scaling, {scale_name} (fullscreen size)",
            fmt_time(counter(name, "figure_ns")),
            f"memset of the target: {fmt_time(counter(name, 'floor_ns'))}", counter(name, "ratio"))
    for route, label in (("opengl", "SDL's OpenGL renderer"), ("opengles2", "SDL's OpenGL ES 2 renderer"),
                         ("software", "SDL's software renderer"),
                         ("surface_shm", "window surface, our scaling, SDL_FRAMEBUFFER_ACCELERATION=0"),
                         ("surface_gl", "window surface, our scaling, SDL_FRAMEBUFFER_ACCELERATION=1")):
        for mode in ("plane", "text"):
            name = f"BM_Route/{route}/{mode}"
            row(f"Route: {label}, {mode}: convert + scale or upload + present",
                fmt_time(counter(name, "figure_ns")),
                f"its bare present: {fmt_time(counter(name, 'floor_ns'))}", counter(name, "ratio"))
    for mode, what in (("plane", "a step of the walk"), ("text", "the title page"),
                       ("plane_after_20ms", "a step, each after 20 ms idle"),
                       ("square_after_20ms", "one changed 4 x 4 square, each after 20 ms idle")):
        name = f"BM_HostPresent/{mode}"
        label = bench.get(name, {}).get("label", "") or "no display"
        row(f"The host's Present of {what} ({label})", fmt_time(counter(name, "figure_ns")),
            f"the route's bare present: {fmt_time(counter(name, 'floor_ns'))}", counter(name, "ratio"))

    load = counter("BM_LoadWorld", "figure_ns")
    row("Start-up loading: LoadMap, LoadTiles, LoadMan", fmt_time(load),
        f"the 7 files read whole: {fmt_time(counter('BM_LoadWorld', 'floor_ns'))}",
        counter("BM_LoadWorld", "ratio"), "< 2 ms", None if load is None else load < 2e6)
    items = counter("BM_ReadNumber", "items_per_s")
    floor_items = counter("BM_ReadNumber", "floor_items_per_s")
    row("ReadNumber, items per second", "n/a" if items is None else f"{items / 1e6:.2f} M/s",
        "n/a" if floor_items is None else f"from_chars in memory: {floor_items / 1e6:.2f} M/s",
        counter("BM_ReadNumber", "ratio"))

    ratio = counter("BM_MapFromTiledCsv", "ratio")
    row("map-from-tiled, the demo world as a CSV TMX (to the map file's bytes)",
        fmt_time(counter("BM_MapFromTiledCsv", "figure_ns")),
        f"pugixml parsing the same file: {fmt_time(counter('BM_MapFromTiledCsv', 'floor_ns'))}",
        ratio)  # bound by the process and fsync: no goal
    row("map-from-tiled with its atomic write (fsync, rename)",
        fmt_time(counter("BM_MapFromTiledCsvWritten", "figure_ns")),
        f"pugixml parsing the same file: "
        f"{fmt_time(counter('BM_MapFromTiledCsvWritten', 'floor_ns'))}",
        counter("BM_MapFromTiledCsvWritten", "ratio"))
    ratio = counter("BM_CheckDemoWorld", "ratio")
    row("varnholt-tool check of the demo world",
        fmt_time(counter("BM_CheckDemoWorld", "figure_ns")),
        "the engine's start-up to the end of its loaders: "
        f"{fmt_time(counter('BM_CheckDemoWorld', 'floor_ns'))}",
        ratio)  # bound by the process: no goal
    ratio = counter("BM_WorldPng", "ratio")
    row("varnholt-tool world-png of the demo world (load, compose, encode, atomic write)",
        fmt_time(counter("BM_WorldPng", "figure_ns")),
        f"libpng writing the same image: {fmt_time(counter('BM_WorldPng', 'floor_ns'))}",
        ratio, "≤ 1.5x", None if ratio is None else ratio <= 1.5)

    rate = num(whole.get("redraws_per_s"))
    bench_rate = None if redraw_ns is None else 1e9 / redraw_ns
    row(f"Redraws per second, {whole.get('keys', '?')} keys on standard input",
        "n/a" if rate is None else f"{rate:,.0f}/s",
        "n/a" if bench_rate is None else f"the same walk redrawn alone (BM_Redraw): {bench_rate:,.0f}/s",
        None if rate is None or bench_rate is None else rate / bench_rate,
        "≥ 600,000/s and ≥ 0.7x",
        None if rate is None or bench_rate is None else rate >= 600000 and rate >= 0.7 * bench_rate)
    hwm = num(whole.get("engine_hwm_kb"))
    floor_hwm = num(whole.get("minimal_hwm_kb"))
    surface_hwm = num(whole.get("minimal_surface_hwm_kb"))
    row("Peak memory (VmHWM)", "n/a" if hwm is None else f"{hwm / 1024:.1f} MiB",
        "n/a" if floor_hwm is None else f"minimal SDL window, OpenGL renderer: {floor_hwm / 1024:.1f} MiB",
        None if hwm is None or not floor_hwm else hwm / floor_hwm)
    row("Peak memory against the surface route's minimal window",
        "n/a" if hwm is None else f"{hwm / 1024:.1f} MiB",
        "n/a" if surface_hwm is None else f"minimal SDL window, window surface: {surface_hwm / 1024:.1f} MiB",
        None if hwm is None or not surface_hwm else hwm / surface_hwm)
    row("Engine's memory beyond the surface route's minimal window",
        "n/a" if hwm is None or surface_hwm is None else f"{(hwm - surface_hwm) / 1024:.1f} MiB",
        "—", None)
    textures_hwm = num(whole.get("minimal_textures_hwm_kb"))
    row("… of which SDL's two streaming textures",
        "n/a" if textures_hwm is None or floor_hwm is None
        else f"{(textures_hwm - floor_hwm) / 1024:.1f} MiB",
        "—", None)

    # The floor of the key's way to the screen: a minimal SDL program that
    # fills a rectangle and presents on each key, the same keys sent the
    # same way, by the faster of its two routes on this machine.
    floors = {r: num(whole.get(f"latency_floor_{r}_p50_ns")) for r in ("renderer", "surface")}
    known = {r: v for r, v in floors.items() if v}
    floor_route = min(known, key=known.get) if known else None
    key_floor = known.get(floor_route) if floor_route else None
    floor_name = {"renderer": "SDL's renderer", "surface": "window surface"}.get(floor_route, "?")
    for p in ("p50", "p99"):
        value = num(whole.get(f"latency_{p}_ns"))
        ratio = None if value is None or not key_floor else value / key_floor
        if p == "p50":
            goal, ok = "≤ 1.1x the minimal program", None if ratio is None else ratio <= 1.1
        else:
            goal, ok = "≤ 1.0 ms", None if value is None else value <= 1e6
        row(f"Key to present returned, {p} ({whole.get('latency_keys', '?')} keys)",
            fmt_time(value), f"minimal SDL program's key to present, p50 ({floor_name}): "
            f"{fmt_time(key_floor)}", ratio, goal, ok)
    for r in ("renderer", "surface"):
        value = num(whole.get(f"latency_floor_{r}_p99_ns"))
        row(f"Minimal SDL program's key to present, p50 and p99, {r}",
            f"{fmt_time(floors[r])}, {fmt_time(value)}", "—", None)
    # The older floor: the chosen route's bare present of a full window, as
    # the host's Present benchmark measures it.
    present_floor = counter("BM_HostPresent/plane", "floor_ns")
    route = bench.get("BM_HostPresent/plane", {}).get("label", "") or "?"
    value = num(whole.get("latency_p50_ns"))
    row("Key to present returned, p50, against the bare present", fmt_time(value),
        f"bare present ({route}): {fmt_time(present_floor)}",
        None if value is None or not present_floor else value / present_floor)
    # The same keys against the bare present after 20 ms idle, as the keys
    # come: the X server and the caches are cold for both.
    cold_floor = counter("BM_HostPresent/plane_after_20ms", "floor_ns")
    value = num(whole.get("latency_p50_ns"))
    row("Key to present returned, p50, against a bare present after 20 ms idle", fmt_time(value),
        f"bare present after 20 ms ({route}): {fmt_time(cold_floor)}",
        None if value is None or not cold_floor else value / cold_floor)
    # ... and against the least a present costs at that cadence: one changed
    # square, found, drawn, sent and waited for, after 20 ms idle (mostly the
    # X server's wake-up and its reply).
    square_floor = counter("BM_HostPresent/square_after_20ms", "figure_ns")
    row("Key to present returned, p50, against a one-square present after 20 ms idle",
        fmt_time(value), f"one-square present after 20 ms ({route}): {fmt_time(square_floor)}",
        None if value is None or not square_floor else value / square_floor)

    def idle_cpu_row(name, cpu):
        floor_cpu = num(whole.get("idle_minimal_cpu_percent"))
        row(name, "n/a" if cpu is None else f"{cpu:.3f} %",
            "n/a" if floor_cpu is None else f"minimal SDL window: {floor_cpu:.3f} %",
            None if cpu is None or not floor_cpu else cpu / floor_cpu, "≤ 0.1 %",
            None if cpu is None else cpu <= 0.1)

    seconds = whole.get("idle_seconds", "?")
    for screen in ("graphics", "title"):
        wakes = num(whole.get(f"idle_{screen}_wakeups_per_s"))
        floor_wakes = num(whole.get("idle_minimal_wakeups_per_s"))
        idle_cpu_row(f"Idle CPU, {screen} screen ({seconds} s)",
                     num(whole.get(f"idle_{screen}_cpu_percent")))
        row(f"Idle wake-ups, {screen} screen",
            "n/a" if wakes is None else f"{wakes:.2f}/s",
            "n/a" if floor_wakes is None else f"minimal SDL window: {floor_wakes:.2f}/s",
            None if wakes is None or not floor_wakes else wakes / floor_wakes, "≤ 2/s",
            None if wakes is None else wakes <= 2)

    start = num(whole.get("startup_engine_ns"))
    floor_start = num(whole.get("startup_minimal_ns"))
    ratio = None if start is None or not floor_start else start / floor_start
    row(f"Start-up to the title page's present (median of {whole.get('startup_runs', '?')})",
        fmt_time(start), f"minimal SDL window, OpenGL renderer: {fmt_time(floor_start)}", ratio,
        "≤ 0.7x", None if ratio is None else ratio <= 0.7)
    surface_start = num(whole.get("startup_minimal_surface_ns"))
    row("Start-up against the minimal window of the surface route", fmt_time(start),
        f"minimal SDL window, window surface: {fmt_time(surface_start)}",
        None if start is None or not surface_start else start / surface_start)

    # The preview: a save of the map (check, load, redraw, present) against
    # a key's road to the screen in the same run.
    key_p50 = num(whole.get("latency_p50_ns"))
    for q in ("p50", "p99"):
        value = num(whole.get(f"play_save_{q}_ns"))
        row(f"play --watch: map saved to present returned, {q} ({whole.get('play_saves', '?')} "
            "saves)", fmt_time(value), f"key to present returned, p50: {fmt_time(key_p50)}",
            None if value is None or not key_p50 else value / key_p50, "< 50 ms",
            None if value is None else value < 50e6)
    for q in ("p50", "p99"):
        value = num(whole.get(f"play_source_save_{q}_ns"))
        row(f"play --watch: the world's Tiled map saved, built, to present returned, {q} "
            f"({whole.get('play_source_saves', '?')} saves)", fmt_time(value),
            f"key to present returned, p50: {fmt_time(key_p50)}",
            None if value is None or not key_p50 else value / key_p50, "< 100 ms",
            None if value is None else value < 100e6)
    idle_cpu_row(f"Idle CPU, play --watch ({whole.get('play_idle_seconds', '?')} s)",
                 num(whole.get("play_idle_cpu_percent")))

    header = ("Benchmark", "Figure", "Floor", "Ratio", "Goal", "Met?")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
