#!/usr/bin/env python3
"""Runs the program (and conky, when installed) under Xvfb with steady loopback traffic and
prints the per-second costs in one table. Started by bench/measure.sh, which builds first."""

import argparse
import datetime
import os
import re
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

MARKER = b"Meterlyn running"
LOOPBACK_KEY = "00-00-00-00-00-00"
RECORD = struct.Struct("<dQQ")  # day number (days since 30 Dec 1899), bytes in, bytes out


def seconds(name, default):
    return float(os.environ.get(name, default))


SHORT = seconds("SHORT_SECONDS", 10)
LONG = seconds("LONG_SECONDS", 30)
RSS_SECONDS = seconds("RSS_SECONDS", 20)
STRACE_SECONDS = seconds("STRACE_SECONDS", 100)
STARTUP_RUNS = int(os.environ.get("STARTUP_RUNS", "3"))
REPEATS = max(1, int(os.environ.get("REPEATS", "3")))


# ---------------------------------------------------------------------------------------------
# Surroundings: an X server, loopback traffic, a fresh data folder


class Xvfb:
    def __init__(self):
        self.display = None
        self.process = None

    def __enter__(self):
        for number in range(90, 200):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.process = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    self.display = f":{number}"
                    return self
                if self.process.poll() is not None:
                    break
                time.sleep(0.05)
            self.stop()
        raise RuntimeError("no Xvfb display could be started")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait()

    def __exit__(self, *exc):
        self.stop()


class LoopbackTraffic:
    """A steady stream of UDP datagrams on 127.0.0.1: `rate` bytes per second."""

    def __init__(self, rate=100_000, size=1000):
        self.rate = rate
        self.size = size
        self.stopping = threading.Event()

    def __enter__(self):
        self.receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.receiver.bind(("127.0.0.1", 0))
        self.receiver.settimeout(0.2)
        self.sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.threads = [threading.Thread(target=self.send, daemon=True),
                        threading.Thread(target=self.receive, daemon=True)]
        for t in self.threads:
            t.start()
        return self

    def send(self):
        payload = b"x" * self.size
        target = self.receiver.getsockname()
        interval = self.size / self.rate
        next_time = time.monotonic()
        while not self.stopping.is_set():
            self.sender.sendto(payload, target)
            next_time += interval
            delay = next_time - time.monotonic()
            if delay > 0:
                time.sleep(delay)

    def receive(self):
        while not self.stopping.is_set():
            try:
                self.receiver.recv(65536)
            except socket.timeout:
                pass

    def __exit__(self, *exc):
        self.stopping.set()
        for t in self.threads:
            t.join()
        self.sender.close()
        self.receiver.close()


def make_data_folder(parent, years_of_log=0):
    folder = tempfile.mkdtemp(prefix="meterlyn-data-", dir=parent)
    with open(os.path.join(folder, "config.ini"), "w") as ini:
        ini.write("[settings]\nlogsmigrated=1\nlogsmigrated2=1\nautocheck=0\nmonthoffset=0\n"
                  f"activeadapter={LOOPBACK_KEY}\n")
    if years_of_log:
        days = round(years_of_log * 365.25)
        logs = os.path.join(folder, "Logs")
        os.makedirs(logs)
        today = (datetime.date.today() - datetime.date(1899, 12, 30)).days
        with open(os.path.join(logs, LOOPBACK_KEY + ".dat"), "wb") as log:
            for n in range(days):
                day = today - days + 1 + n
                log.write(RECORD.pack(float(day), 50_000_000 + 7 * n, 9_000_000 + 3 * n))
    return folder


def environment(display, data):
    env = dict(os.environ)
    env["DISPLAY"] = display
    env["METERLYN_DATA"] = data
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    return env


# ---------------------------------------------------------------------------------------------
# Runs


class Run:
    """A process that is started, waited for until it says it runs, left running, and ended
    with SIGTERM."""

    def __init__(self, command, env, marker=MARKER, warmup=0.0):
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.ready = threading.Event()
        self.ready_at = None
        self.marker = marker
        self.output = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        if marker is None:
            time.sleep(warmup)
            self.ready_at = time.monotonic()
            self.ready.set()

    def read(self):
        for line in self.process.stderr:
            self.output.append(line)
            if self.marker is not None and self.marker in line and not self.ready.is_set():
                self.ready_at = time.monotonic()
                self.ready.set()

    def wait_ready(self, timeout=300):
        if not self.ready.wait(timeout):
            self.stop()
            raise RuntimeError("no start-up marker from %s:\n%s" %
                               (self.process.args[0], b"".join(self.output[-20:]).decode(errors="replace")))

    def stop(self, timeout=300):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.join(5)
        return self.process.returncode


def callgrind_run(command, env, duration, out_file, marker, warmup):
    run = Run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}"] + command,
              env, marker, warmup)
    run.wait_ready()
    time.sleep(duration)
    run.stop()
    return parse_callgrind(out_file)


def parse_callgrind(path):
    """Total instructions, and the number of calls into each function, from a callgrind file."""
    names = {}
    calls = {}
    total = None
    current_callee = None
    name_line = re.compile(r"^c?fn=\((\d+)\)(?: (.*))?$")
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("cfn=") or line.startswith("fn="):
                m = name_line.match(line.rstrip("\n"))
                if m:
                    ident, name = m.group(1), m.group(2)
                    if name is not None:
                        names[ident] = name
                    callee = names.get(ident)
                else:
                    callee = line.split("=", 1)[1].strip()
                current_callee = callee if line.startswith("cfn=") else None
            elif line.startswith("calls=") and current_callee is not None:
                count = int(line[6:].split()[0])
                calls[current_callee] = calls.get(current_callee, 0) + count
            elif line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
    return total, calls


def count_calls(calls, *names):
    return sum(n for fn, n in calls.items() if any(fn.startswith(name) for name in names))


def instructions_per_update(command, env, workdir, label, update_functions, marker=MARKER,
                            warmup=0.0):
    """Instructions per update by the difference of a short and a long run, REPEATS times;
    the median of the repetitions is the figure, their range shows the spread."""
    results = []
    estimates = []
    for repeat in range(REPEATS):
        pair = []
        for duration in (SHORT, LONG):
            out = os.path.join(workdir, f"callgrind.{label}.{repeat}.{int(duration)}")
            total, calls = callgrind_run(command, env, duration, out, marker, warmup)
            updates = count_calls(calls, *update_functions)
            pair.append((duration, total, updates))
        results.extend(pair)
        (_, i1, u1), (_, i2, u2) = pair
        if u2 != u1:
            per_update = (i2 - i1) / (u2 - u1)
            estimates.append((per_update, i1 - per_update * u1))
    if not estimates:
        return {"per_update": float("nan"), "spread": (float("nan"),) * 2, "runs": results,
                "fixed": float("nan")}
    estimates.sort()
    per_update, fixed = estimates[len(estimates) // 2]
    return {"per_update": per_update, "spread": (estimates[0][0], estimates[-1][0]),
            "runs": results, "fixed": fixed}


def steady_per_update(command, env, workdir, label, update_functions):
    """Instructions per update between SHORT and LONG seconds of one run: the counts are dumped
    at both moments, so what varies from one start-up to the next does not enter the figure.
    The median of REPEATS runs."""
    figures = []
    for repeat in range(REPEATS):
        out = os.path.join(workdir, f"callgrind.{label}.steady.{repeat}")
        run = Run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + command,
                  env)
        run.wait_ready()
        time.sleep(SHORT)
        subprocess.run(["callgrind_control", "--dump", str(run.process.pid)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(LONG - SHORT)
        subprocess.run(["callgrind_control", "--dump", str(run.process.pid)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run.stop()
        # The second dump holds what happened between the two.
        if os.path.exists(out + ".2"):
            total, calls = parse_callgrind(out + ".2")
            updates = count_calls(calls, *update_functions)
            if updates:
                figures.append(total / updates)
    figures.sort()
    return figures


def rss_run(command, env, marker=MARKER, warmup=0.0):
    run = Run(command, env, marker, warmup)
    run.wait_ready()
    time.sleep(RSS_SECONDS)
    status = {}
    with open(f"/proc/{run.process.pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            status[key] = value.strip()
    code = run.stop()
    kib = int(status["VmHWM"].split()[0])
    return kib / 1024.0, code


def startup_times(command, env_for_run):
    times = []
    for _ in range(STARTUP_RUNS):
        run = Run(command, env_for_run())
        run.wait_ready()
        times.append(run.ready_at - run.started)
        run.stop()
    return statistics.median(times), times


TRACE_LINE = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(.*)$")
CALL = re.compile(r"^(\w+)\((.*)$")


def strace_run(command, env, workdir, marker=MARKER, warmup=0.0):
    """Syncs, renames and bytes written to the Logs folder between start-up and SIGTERM, scaled
    to an hour; D-Bus launch attempts and bus connections over the whole run."""
    trace = os.path.join(workdir, "strace.txt")
    run = Run(["strace", "-f", "-ttt", "-y", "-s", "64", "-o", trace,
               "-e", "trace=write,pwrite64,writev,pwritev,pwritev2,fsync,fdatasync,sync_file_range,"
                     "rename,renameat,renameat2,execve,connect"] + command,
              env, marker, warmup)
    run.wait_ready()
    begin = time.time()
    time.sleep(STRACE_SECONDS)
    end = time.time()
    # strace answers SIGTERM by letting go of the program: the program itself is ended, and
    # strace ends with it.
    with open(trace) as f:
        traced = int(f.readline().split()[0])
    os.kill(traced, signal.SIGTERM)
    run.stop()

    syncs = renames = log_bytes = 0
    dbus_launchers = set()  # processes that tried to exec dbus-launch (one per PATH entry)
    bus_connects = 0
    pending = {}
    with open(trace, errors="replace") as f:
        for raw in f:
            m = TRACE_LINE.match(raw.rstrip("\n"))
            if not m:
                continue
            pid, stamp, rest = m.group(1), float(m.group(2)), m.group(3)
            if rest.startswith("<..."):
                head = pending.pop(pid, None)
                if head is None:
                    continue
                rest = head + rest.split("resumed>", 1)[1]
            elif rest.endswith("<unfinished ...>"):
                pending[pid] = rest[: -len("<unfinished ...>")]
                continue
            c = CALL.match(rest)
            if not c:
                continue
            name, args = c.group(1), c.group(2)
            if name == "execve" and "dbus-launch" in args:
                dbus_launchers.add(pid)
            if name == "connect" and "bus" in args:
                bus_connects += 1
            if not (begin <= stamp <= end):
                continue
            if name in ("fsync", "fdatasync", "sync_file_range"):
                syncs += 1
            elif name.startswith("rename"):
                renames += 1
            elif name.startswith("write") or name.startswith("pwrite"):
                fd = re.match(r"\d+<([^>]*)>", args)
                result = re.search(r"\)\s+=\s+(-?\d+)", rest)
                if fd and result and "/Logs/" in fd.group(1):
                    log_bytes += max(0, int(result.group(1)))
    hours = (end - begin) / 3600.0
    return {"syncs": syncs / hours, "renames": renames / hours, "log_bytes": log_bytes / hours,
            "dbus_launches": len(dbus_launchers), "bus_connects": bus_connects}


# ---------------------------------------------------------------------------------------------
# conky with the same figures: the adapter, both rates, two graphs, totals, time and date

CONKY_CONFIG = """conky.config = {
    out_to_x = true, out_to_console = false, own_window = true, own_window_type = 'normal',
    own_window_transparent = false, own_window_colour = '20252B', double_buffer = true,
    update_interval = 1, minimum_width = 204, maximum_width = 204, minimum_height = 134,
    gap_x = 0, gap_y = 0, border_inner_margin = 8, draw_borders = false, use_xft = true,
    font = 'DejaVu Sans:size=8', default_color = 'ECEEF4', background = false,
    no_buffers = true, total_run_times = 0,
};
conky.text = [[
${font DejaVu Sans:bold:size=8}lo${font}
${color 8CCC60}Download${alignr}${color 54A4F0}Upload${color}
${font DejaVu Sans:bold:size=9}${downspeedf lo} KB/s${alignr}${upspeedf lo} KB/s${font}
${downspeedgraph lo 26,204 60CC8C 60CC8C}
${upspeedgraph lo 26,204 F0A454 F0A454}
${color AFA096}Today  ${totaldown lo}${alignr}${color}${time %H:%M:%S}
${color AFA096}Month  ${totalup lo}${alignr}${time %x}
]]
"""


def measure_conky(display, workdir):
    config = os.path.join(workdir, "conky.conf")
    with open(config, "w") as f:
        f.write(CONKY_CONFIG)
    env = dict(os.environ)
    env["DISPLAY"] = display
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    command = ["conky", "-c", config]
    # conky says nothing once it runs; it is given time to start instead.
    cg = instructions_per_update(command, env, workdir, "conky", ["XdbeSwapBuffers"],
                                 marker=None, warmup=8.0)
    rss, _ = rss_run(command, env, marker=None, warmup=2.0)
    io = strace_run(command, env, workdir, marker=None, warmup=2.0)
    return {"cg": cg, "rss": rss, "io": io}


# ---------------------------------------------------------------------------------------------


# ---------------------------------------------------------------------------------------------
# The logging service (no window, no X server), and vnstatd beside it where installed

SERVICE_MARKER = b"logging service running"
VNSTAT_CONFIG = """DatabaseDir "{folder}"
Interface "lo"
UpdateInterval 1
PollInterval 1
SaveInterval 1
OfflineSaveInterval 1
UseLogging 0
DaemonUser ""
DaemonGroup ""
"""


def per_second(cg):
    """Instructions a second from the difference of the short and the long run of each pair."""
    figures = []
    runs = cg["runs"]
    for (d1, i1, _), (d2, i2, _) in zip(runs[0::2], runs[1::2]):
        figures.append((i2 - i1) / (d2 - d1))
    figures.sort()
    return figures[len(figures) // 2] if figures else float("nan")


def only_loopback_logged(service, env):
    """Switches logging off for every interface but loopback: a first short run of the service
    writes the key of each interface it samples into Logs/counters.state, and each key but
    loopback's gets performlogs=0. Returns the keys switched off."""
    data = env["METERLYN_DATA"]
    state = os.path.join(data, "Logs", "counters.state")
    interfaces = len(os.listdir("/sys/class/net"))
    run = Run([service], env, marker=SERVICE_MARKER)
    run.wait_ready()
    keys = set()
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if os.path.exists(state):
            with open(state, "rb") as f:
                lines = f.read().split(b"\n")[1:]
            keys = {urllib.parse.unquote(line.split(b" ")[0].decode("latin-1"))
                    for line in lines if line.strip()}
            if len(keys) >= interfaces:
                break
        time.sleep(0.2)
    run.stop()
    shutil.rmtree(os.path.join(data, "Logs"), ignore_errors=True)
    others = sorted(k for k in keys if k != LOOPBACK_KEY)
    with open(os.path.join(data, "config.ini"), "a") as ini:
        ini.write("[performlogs]\n" + "".join(f"{k}=0\n" for k in others))
    return others


def measure_service(service, workdir):
    env = dict(os.environ)
    env["METERLYN_DATA"] = make_data_folder(workdir)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    not_logged = only_loopback_logged(service, env)
    cg = instructions_per_update([service], env, workdir, "service", ["TAdapters::Tick()"],
                                 marker=SERVICE_MARKER)
    rss, code = rss_run([service], env, marker=SERVICE_MARKER)
    logged = sorted(name[:-4] for name in os.listdir(os.path.join(env["METERLYN_DATA"], "Logs"))
                    if name.endswith(".dat"))
    return {"cg": cg, "per_second": per_second(cg), "rss": rss, "code": code,
            "not_logged": not_logged, "logged": logged}


def measure_vnstatd(workdir):
    folder = tempfile.mkdtemp(prefix="vnstat-", dir=workdir)
    config = os.path.join(folder, "vnstat.conf")
    with open(config, "w") as f:
        f.write(VNSTAT_CONFIG.format(folder=folder))
    command = ["vnstatd", "-n", "--config", config, "--alwaysadd"]
    env = dict(os.environ)
    # vnstatd says nothing once it runs; it is given time to start instead.
    cg = instructions_per_update(command, env, workdir, "vnstatd", ["__poll", "poll", "sleep"],
                                 marker=None, warmup=3.0)
    rss, _ = rss_run(command, env, marker=None, warmup=3.0)
    return {"cg": cg, "per_second": per_second(cg), "rss": rss}


def report_service(service_figures, vnstat):
    ours_second = f"{service_figures['per_second'] / 1e3:.1f} K"
    ours_rss = f"{service_figures['rss']:.1f} MiB"
    theirs_second = f"{vnstat['per_second'] / 1e3:.1f} K" if vnstat else "-"
    theirs_rss = f"{vnstat['rss']:.1f} MiB" if vnstat else "-"
    print()
    print("| logging service, one logged adapter | meterlyn-service | vnstatd |")
    print("|---|---|---|")
    print(f"| instructions per second (median of {REPEATS} pairs) | {ours_second} | "
          f"{theirs_second} |")
    print(f"| instructions per sampler step | {service_figures['cg']['per_update'] / 1e3:.1f} K "
          "| - |")
    print(f"| peak RSS (VmHWM) | {ours_rss} | {theirs_rss} |")
    for duration, total, updates in service_figures["cg"]["runs"]:
        print(f"meterlyn-service callgrind {duration:g} s: {total} instructions, {updates} steps")
    print(f"meterlyn-service exit status after SIGTERM: {service_figures['code']}")
    print("meterlyn-service logs: " + (", ".join(service_figures["logged"]) or "none") +
          "; logging switched off for: " + (", ".join(service_figures["not_logged"]) or "none"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--service", help="the logging service's program, measured too")
    parser.add_argument("--only-service", action="store_true")
    parser.add_argument("--no-conky", action="store_true")
    parser.add_argument("--no-vnstat", action="store_true")
    options = parser.parse_args()
    program = [options.program]
    if not os.access(options.program, os.X_OK):
        sys.exit(f"measure: {options.program} is not built")

    if options.service:
        if not os.access(options.service, os.X_OK):
            sys.exit(f"measure: {options.service} is not built")
        work = tempfile.mkdtemp(prefix="meterlyn-measure-")
        try:
            with LoopbackTraffic():
                print("logging service ...", file=sys.stderr)
                service_figures = measure_service(options.service, work)
                vnstat = None
                if not options.no_vnstat and shutil.which("vnstatd"):
                    print("vnstatd ...", file=sys.stderr)
                    vnstat = measure_vnstatd(work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        report_service(service_figures, vnstat)
        if options.only_service:
            return

    work = tempfile.mkdtemp(prefix="meterlyn-measure-")
    try:
        with Xvfb() as x, LoopbackTraffic():
            fresh = lambda years=0: environment(x.display, make_data_folder(work, years))
            print(f"measuring on {x.display}: callgrind {SHORT:g} s and {LONG:g} s ...",
                  file=sys.stderr)
            cg = instructions_per_update(program, fresh(), work, "meterlyn",
                                         ["TThemeComposition::Refresh()"])
            steady = steady_per_update(program, fresh(), work, "meterlyn",
                                       ["TThemeComposition::Refresh()"])
            print("peak RSS ...", file=sys.stderr)
            rss, code = rss_run(program, fresh())
            print("start-up ...", file=sys.stderr)
            startup, startups = startup_times(program, fresh)
            print(f"strace {STRACE_SECONDS:g} s with a 20-year log ...", file=sys.stderr)
            io = strace_run(program, fresh(20), work)
            conky = None
            if not options.no_conky and shutil.which("conky"):
                print("conky ...", file=sys.stderr)
                conky = measure_conky(x.display, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def ratio(a, b):
        return f"{a / b:.2f}" if b else "-"

    rows = [
        ("instructions per update (median of %d)" % REPEATS, f"{cg['per_update'] / 1e6:.3f} M",
         conky and f"{conky['cg']['per_update'] / 1e6:.3f} M",
         conky and ratio(cg["per_update"], conky["cg"]["per_update"])),
        ("instructions per update, lowest to highest",
         "%.3f–%.3f M" % tuple(v / 1e6 for v in cg["spread"]),
         conky and "%.3f–%.3f M" % tuple(v / 1e6 for v in conky["cg"]["spread"]), None),
        ("instructions per update between %g s and %g s of one run (median of %d)" %
         (SHORT, LONG, REPEATS),
         "%.3f M (%.3f–%.3f)" % (steady[len(steady) // 2] / 1e6, steady[0] / 1e6,
                                 steady[-1] / 1e6) if steady else "-", None, None),
        ("start-up + shut-down instructions", f"{cg['fixed'] / 1e6:.1f} M",
         conky and f"{conky['cg']['fixed'] / 1e6:.1f} M", None),
        ("peak RSS (VmHWM)", f"{rss:.1f} MiB", conky and f"{conky['rss']:.1f} MiB",
         conky and ratio(rss, conky["rss"])),
        ("fsync/fdatasync per hour", f"{io['syncs']:.0f}", conky and f"{conky['io']['syncs']:.0f}",
         None),
        ("renames per hour", f"{io['renames']:.0f}", conky and f"{conky['io']['renames']:.0f}",
         None),
        ("bytes written per hour to Logs/, 20-year log", f"{io['log_bytes'] / 1e6:.3f} MB",
         None, None),
        ("exec to \"Meterlyn running\" (median of %d)" % len(startups),
         f"{startup * 1000:.0f} ms", None, None),
        ("D-Bus launch attempts / bus connects", f"{io['dbus_launches']} / {io['bus_connects']}",
         conky and f"{conky['io']['dbus_launches']} / {conky['io']['bus_connects']}", None),
    ]
    print()
    print("| | Meterlyn | conky | ratio |")
    print("|---|---|---|---|")
    for name, ours, theirs, r in rows:
        print(f"| {name} | {ours} | {theirs or '-'} | {r or '-'} |")
    print()
    for label, data in [("Meterlyn", cg)] + ([("conky", conky["cg"])] if conky else []):
        for duration, total, updates in data["runs"]:
            print(f"{label} callgrind {duration:g} s: {total} instructions, {updates} updates")
    print(f"start-up times: " + ", ".join(f"{t * 1000:.0f} ms" for t in startups))
    print(f"exit status after SIGTERM: {code}")
    print("start-up: from exec to the program's \"Meterlyn running\" line, printed once the "
          "settings, data mine, window and theme are made and the first picture is composed "
          "and handed to the shown window.")


if __name__ == "__main__":
    main()
