"""The side-by-side runs of bench/peer/run-peer-table (which installs, builds the frame counter and
calls this with its work folder and our program). One case is one program at one size; each round
runs every case once, in turn, so that a machine growing busier weighs on all alike."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

work, ours = sys.argv[1], os.path.abspath(sys.argv[2])
# --launch: only our launches (to the main menu and into a level), five rounds unless told.
launch_only = "--launch" in sys.argv[3:]
cores = os.environ.get("PD_BENCH_CORES", "0,1")
xcore = os.environ.get("PD_BENCH_XCORE", "")
# Ours is measured over the same stretch of the endless course as bench/render/run-window-bench
# measures it (from PD_BENCH_SETTLE seconds after the first frame, for PD_BENCH_SECONDS): the course
# has light and heavy stretches, so windows of different lengths or starts tell different frame rates.
seconds = float(os.environ.get("PD_BENCH_SECONDS", "20"))
settle_ours = float(os.environ.get("PD_BENCH_SETTLE", "8"))
rounds = int(os.environ.get("PD_BENCH_ROUNDS", "5" if launch_only else "3"))
peer = shutil.which("etr") or "/usr/games/etr"
gears = shutil.which("glxgears") or "/usr/bin/glxgears"
bare = f"{work}/baregl"
tick = os.sysconf("SC_CLK_TCK")
shots = os.environ.get("PD_BENCH_FRAME_TIMES_DIR", "")
# The virtual display has no sound card. Each program gets one that plays into nothing but pulls
# and mixes as a real one does (SDL's dummy driver for ours, OpenAL's null one for the peer): without
# it the peer's music stream retries a failed device in a loop that stalls its frames, and ours
# would skip the mix a phone does.
SOUND_CARD = {"SDL_AUDIODRIVER": "dummy", "ALSOFT_DRIVERS": "null"}


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick  # utime, stime


def resident_mib(pid, key="VmRSS:"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1]) / 1024.0
    return 0.0


def swaps(log):
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [(float(t), int(n)) for t, n in (line.split() for line in f if line.strip())]


def stop(p):
    """Ends a program started in its own session, and whatever it started."""
    os.killpg(p.pid, signal.SIGTERM)
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()


def run(name, argv, display, settle, keys=(), shot=None):
    """Starts argv, presses `keys` (seconds after launch), waits `settle` seconds after its first
    frame, then measures for `seconds`. Returns the figures, or None if it showed no frames."""
    log = f"{work}/{name}.swaps"
    if os.path.exists(log):
        os.remove(log)
    home = f"{work}/home-{name.split('-')[0]}"
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, DISPLAY=display, HOME=home, PD_SWAP_LOG=log, LD_PRELOAD=f"{work}/swapcount.so", **SOUND_CARD)
    if shot:
        env["PD_SWAP_SHOT"] = shot
    start = time.monotonic()
    p = subprocess.Popen(["taskset", "-c", cores] + argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    try:
        for at, key in keys:
            time.sleep(max(0.0, start + at - time.monotonic()))
            subprocess.run(["xdotool", "key", key], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = start + 60
        while not swaps(log) and time.monotonic() < deadline and p.poll() is None:
            time.sleep(0.05)
        first = swaps(log)
        if not first:
            return None
        launch = first[0][0] - start
        begin = max(first[0][0] + settle, time.monotonic())
        time.sleep(max(0.0, begin - time.monotonic()))
        cpu0, t0 = cpu_seconds(p.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, t1, rss, anon = cpu_seconds(p.pid), time.monotonic(), resident_mib(p.pid), resident_mib(p.pid, "RssAnon:")
    finally:
        stop(p)
    s = [(t, n) for t, n in swaps(log) if t0 - 1.1 <= t <= t1]
    if len(s) < 2:
        return None
    frames, span = s[-1][1] - s[0][1], s[-1][0] - s[0][0]
    worst = min((b[1] - a[1]) / (b[0] - a[0]) for a, b in zip(s, s[1:]))
    return {"fps": frames / span, "worst": worst, "cpu_ms": (cpu1 - cpu0) * 1000.0 / max(1.0, frames * (t1 - t0) / span),
            "rss": rss, "anon": anon, "launch_ms": launch * 1000.0}


def timeline(path):
    """Our launch phases from the debug line of the log (ms from the application's start), and the
    steady-clock second the application started at."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        for line in f:
            if line.startswith("[debug] Launch timeline"):
                head, marks = line.split("):", 1)
                began = float(head.rsplit(" ", 2)[-2])
                return began, [(name, float(ms)) for name, ms in (m.strip().rsplit(" ", 1) for m in marks.split(","))]
    return None


def launch(name, argv, display):
    """Starts ours on a fresh data folder and waits for the launch's timeline (written at the first
    frame that takes input). Returns the phases as ms from exec, or None."""
    data = f"{work}/data-{name}"
    shutil.rmtree(data, ignore_errors=True)
    env = dict(os.environ, DISPLAY=display, HOME=f"{work}/home-ours", **SOUND_CARD)
    os.makedirs(env["HOME"], exist_ok=True)
    start = time.monotonic()
    p = subprocess.Popen(["taskset", "-c", cores] + argv + ["--data-dir", data], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        deadline = start + 30
        got = None
        while got is None and time.monotonic() < deadline and p.poll() is None:
            time.sleep(0.02)
            got = timeline(f"{data}/powderdash.log")
        if got is None:
            got = timeline(f"{data}/powderdash.log")
    finally:
        stop(p)
    if got is None:
        return None
    began, marks = got
    at_main = (began - start) * 1000.0
    return [("exec-to-main", at_main)] + [(n, at_main + ms) for n, ms in marks]


launch_cases = [("menu", [ours, "--size", "540x960"]), ("level", [ours, "--scene", "Endless", "--size", "540x960"])]
# PD_BENCH_COMPARE_EXE: another build of ours launched in the same rounds, in turn (before and after a change).
other = os.environ.get("PD_BENCH_COMPARE_EXE", "")
if other:
    launch_cases += [(name + "-compared", [os.path.abspath(other)] + argv[1:]) for name, argv in launch_cases]
launches = {}

# The peer's menus: player, main menu, practice, course, start; then it races.
peer_keys = tuple((3.0 + 1.2 * i, "Return") for i in range(7))
cases = []
for size in () if launch_only else ("540x960", "1080x1920"):
    w, h = size.split("x")
    game = [ours, "--scene", "Endless", "--autopilot", "--frames", "100000", "--size", size]
    cases += [
        # Past the countdown, and past the music being rendered beside the start on a worker.
        (size, "ours cap 60", game + ["--data-dir", f"{work}/data-ours"], settle_ours, ()),
        (size, "ours uncapped", game + ["--uncapped", "--data-dir", f"{work}/data-ours"], settle_ours, ()),
        (size, "peer cap 60", [peer], 10.0, peer_keys),
        (size, "gears", [gears, "-geometry", f"{w}x{h}"], 2.0, ()),
        (size, "bare GL", [bare, w, h], 2.0, ()),
    ]

results = {}
displays = {}
try:
    for size in ("540x960", "1080x1920"):
        d = f":{200 + os.getpid() % 300 + len(displays)}"
        xvfb = (["taskset", "-c", xcore] if xcore else []) + ["Xvfb", d, "-screen", "0", f"{size}x24", "-nolisten", "tcp"]
        displays[size] = (d, subprocess.Popen(xvfb, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    time.sleep(1.5)
    # The peer's first launch in a fresh home writes its settings and is slow: once, unmeasured.
    for size in () if launch_only else displays:
        run("peer-warmup", [peer], displays[size][0], 10.0, peer_keys)
    # The first launch fills the GL driver's shader cache: once, unmeasured, as for the peer.
    launch("warmup", launch_cases[0][1], displays["540x960"][0])
    for r in range(rounds):
        for name, argv in launch_cases:
            got = launch(name, argv, displays["540x960"][0])
            if got:
                launches.setdefault(name, []).append(got)
        for size, name, argv, settle, keys in cases:
            shutil.rmtree(f"{work}/data-ours", ignore_errors=True)
            # What each program showed in the first round, to look at (PPM, in the results folder).
            shot = f"{int((settle + seconds / 2) * 30)}:{shots}/{name.split()[0]}-{size}.ppm" if r == 0 and shots else None
            got = run(name.split()[0] + f"-{size}-{r}", argv, displays[size][0], settle, keys, shot)
            if got:
                results.setdefault((size, name), []).append(got)
finally:
    for d, x in displays.values():
        x.terminate()
        x.wait()


def med(size, name, key):
    runs = results.get((size, name), [])
    return statistics.median(r[key] for r in runs) if runs else None


def fmt(v, spec="%.1f"):
    return "—" if v is None else spec % v


def launch_phases(name):
    """Medians, over the rounds, of each phase's end (ms from exec), in the order of the first run."""
    runs = launches.get(name, [])
    if not runs:
        return []
    order = [n for n, _ in runs[0]]
    return [(n, statistics.median(dict(r)[n] for r in runs if n in dict(r))) for n in order]


def launch_end(name):
    phases = dict(launch_phases(name))
    return phases.get("interactive")


def launch_table(suffix, exe):
    print(f"\nLaunch of {exe} in a window, 540 × 960, cores {cores}, Xvfb on {xcore or 'any core'}, medians of {rounds} (ms from "
          "exec; the step is the phase's own share of the main thread's path; phases end in this order, -beside on a worker):\n")
    print("| phase ends | menu: ms from exec | step | level (--scene Endless): ms from exec | step |\n|---|---|---|---|---|")
    menu, level = launch_phases("menu" + suffix), launch_phases("level" + suffix)
    names = [n for n, _ in menu] + [n for n, _ in level if n not in dict(menu)]
    previous = {"menu": 0.0, "level": 0.0}
    for n in names:
        cells = []
        for key, phases in (("menu", dict(menu)), ("level", dict(level))):
            v = phases.get(n)
            # A worker's end ("-beside") is off the main thread's path: it has no step of its own.
            beside = n.endswith("-beside")
            cells += [fmt(v, "%.0f"), "beside" if beside and v is not None else fmt(None if v is None else v - previous[key], "%.0f")]
            if v is not None and not beside:
                previous[key] = v
        print(f"| {n} | " + " | ".join(cells) + " |")
    print(f"\nLaunch to the interactive main menu: {fmt(launch_end('menu' + suffix), '%.0f')} ms (budget 300); to a playing level: "
          f"{fmt(launch_end('level' + suffix), '%.0f')} ms (budget 400)")


launch_table("", ours)
if other:
    launch_table("-compared", other)
if launch_only:
    sys.exit(0 if launch_end("menu") is not None and launch_end("level") is not None else 1)

print(f"\nPowder Dash beside the peer: medians of {rounds} interleaved rounds, {seconds:g} s each, cores {cores}, load average "
      + " ".join("%.1f" % v for v in os.getloadavg()))
print("\n| figure | ours | peer | GL floor (gears) | GL floor (SDL + one GLSL program) |\n|---|---|---|---|---|")
for size in ("540x960", "1080x1920"):
    label = size.replace("x", " × ")
    print(f"| {label}, cap 60: fps (worst second) / CPU ms per frame | {fmt(med(size, 'ours cap 60', 'fps'))} ({fmt(med(size, 'ours cap 60', 'worst'))}) / "
          f"{fmt(med(size, 'ours cap 60', 'cpu_ms'))} | {fmt(med(size, 'peer cap 60', 'fps'))} ({fmt(med(size, 'peer cap 60', 'worst'))}) / "
          f"{fmt(med(size, 'peer cap 60', 'cpu_ms'))} | — / {fmt(med(size, 'gears', 'cpu_ms'), '%.2f')} | — / {fmt(med(size, 'bare GL', 'cpu_ms'), '%.2f')} |")
    print(f"| {label}, uncapped: fps (worst second) | {fmt(med(size, 'ours uncapped', 'fps'))} ({fmt(med(size, 'ours uncapped', 'worst'))}) | — | "
          f"{fmt(med(size, 'gears', 'fps'), '%.0f')} | {fmt(med(size, 'bare GL', 'fps'), '%.0f')} |")
floors = ("ours cap 60", "peer cap 60", "gears", "bare GL")
for key, what in (("rss", "resident memory while playing"), ("anon", "of which anonymous (heaps, driver buffers)")):
    print(f"| {what}, 540 × 960 / 1080 × 1920 (MiB) | "
          + " | ".join(f"{fmt(med('540x960', n, key), '%.0f')} / {fmt(med('1080x1920', n, key), '%.0f')}" for n in floors) + " |")
print("| launch to first frame shown, 540 × 960 (ms) | " + " | ".join(fmt(med("540x960", n, "launch_ms"), "%.0f") for n in floors) + " |")
print(f"| launch to the interactive main menu / a playing level, 540 × 960 (ms) | {fmt(launch_end('menu'), '%.0f')} / "
      f"{fmt(launch_end('level'), '%.0f')} | — | — | — |")
ours_rss = [med(s, "ours cap 60", "rss") for s in ("540x960", "1080x1920")]
for floor in ("gears", "bare GL"):
    got = [med(s, floor, "rss") for s in ("540x960", "1080x1920")]
    if all(v is not None for v in ours_rss + got):
        print("Resident above the floor (%s): %.0f MiB at 540 × 960, %.0f MiB at 1080 × 1920 (target at most 30)"
              % (floor, ours_rss[0] - got[0], ours_rss[1] - got[1]))
ours_cpu = [med(s, "ours cap 60", "cpu_ms") for s in ("540x960", "1080x1920")]
peer_cpu = [med(s, "peer cap 60", "cpu_ms") for s in ("540x960", "1080x1920")]
if all(v is not None for v in ours_cpu + peer_cpu):
    print("\nCPU per frame, ours / peer: %.2f at 540 × 960, %.2f at 1080 × 1920 (target at most 0.5)"
          % (ours_cpu[0] / peer_cpu[0], ours_cpu[1] / peer_cpu[1]))
missing = [f"{s} {n}" for s, n, *_ in cases if (s, n) not in results] + [f"launch to the {n}" for n, _ in launch_cases if n not in launches]
if missing:
    print("no frames measured for: " + ", ".join(missing))
    sys.exit(1)
