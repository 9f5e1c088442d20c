#!/usr/bin/env python3
"""The logging service for a long run (10 minutes by default) with the window program started
and killed (SIGKILL) 20 times at random instants, on steady loopback traffic. Prints the bytes
the loopback log holds against the kernel's counters over the whole run, and the largest gap:
the longest time in which no process held the Logs folder.

    bench/service_long_run.py [--program build/release/src/meterlyn] [--seconds 600]
                              [--windows 20] [--seed N]
"""

import argparse
import fcntl
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure import LOOPBACK_KEY, RECORD, LoopbackTraffic, make_data_folder  # noqa: E402


def loopback():
    def number(name):
        with open(f"/sys/class/net/lo/statistics/{name}") as f:
            return int(f.read())
    return number("rx_bytes"), number("tx_bytes")


def log_totals(path):
    received = sent = 0
    with open(path, "rb") as f:
        data = f.read()
    whole = len(data) % RECORD.size == 0
    for at in range(0, len(data) - len(data) % RECORD.size, RECORD.size):
        day, i, o = RECORD.unpack_from(data, at)
        whole = whole and day == int(day)
        received += i
        sent += o
    return received, sent, whole


class LockWatch:
    """Polls the Logs folder's lock every 10 ms and keeps the longest time nobody held it."""

    def __init__(self, folder):
        self.folder = folder
        self.stopping = threading.Event()
        self.largest = 0.0
        self.free_since = None
        self.thread = threading.Thread(target=self.watch, daemon=True)

    def held(self):
        try:
            fd = os.open(self.folder, os.O_RDONLY | os.O_DIRECTORY)
        except OSError:
            return False
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return False
        except OSError:
            return True
        finally:
            os.close(fd)

    def watch(self):
        while not self.stopping.is_set():
            now = time.monotonic()
            if self.held():
                if self.free_since is not None:
                    self.largest = max(self.largest, now - self.free_since)
                self.free_since = None
            elif self.free_since is None:
                self.free_since = now
            time.sleep(0.01)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join()


def wait_for(process, marker, timeout=120):
    deadline = time.monotonic() + timeout
    seen = b""
    os.set_blocking(process.stderr.fileno(), False)
    while time.monotonic() < deadline and process.poll() is None:
        chunk = process.stderr.read() or b""
        seen += chunk
        if marker in seen:
            return True
        time.sleep(0.02)
    return False


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "release", "src",
                                                          "meterlyn"))
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--windows", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.randrange(1 << 30)
    chance = random.Random(seed)

    work = tempfile.mkdtemp(prefix="meterlyn-long-run-")
    try:
        data = make_data_folder(work)
        logs = os.path.join(data, "Logs")
        os.makedirs(logs, exist_ok=True)
        env = dict(os.environ)
        env["METERLYN_DATA"] = data
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["XDG_DATA_HOME"] = os.path.join(data, "xdg", "data")
        env["XDG_CONFIG_HOME"] = os.path.join(data, "xdg", "config")

        with LoopbackTraffic(rate=200_000):
            start = loopback()
            service = subprocess.Popen([options.program, "--service"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if not wait_for(service, b"logging service running"):
                sys.exit("the service did not start")
            # What it says later is read away, so that it never waits on a full pipe.
            os.set_blocking(service.stderr.fileno(), True)
            threading.Thread(target=service.stderr.read, daemon=True).start()
            began = time.monotonic()
            slot = options.seconds / options.windows
            kills = []
            with LockWatch(logs) as watch:
                for n in range(options.windows):
                    # A start somewhere in the first third of the slot, a kill at any instant
                    # after it, in start-up too, before the slot ends.
                    slot_start = began + n * slot
                    start_at = slot_start + chance.uniform(0, slot / 3)
                    kill_after = chance.uniform(0.05, slot * 2 / 3 - 1)
                    time.sleep(max(0.0, start_at - time.monotonic()))
                    window = subprocess.Popen([options.program], env=env,
                                              stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL)
                    time.sleep(kill_after)
                    window.send_signal(signal.SIGKILL)
                    window.wait()
                    kills.append(kill_after)
                time.sleep(max(0.0, began + options.seconds - time.monotonic()))
                largest_gap = watch.largest
        # The traffic has stopped; the service logs its last seconds and ends in order.
        time.sleep(2)
        service.send_signal(signal.SIGTERM)
        status = service.wait(60)
        end = loopback()
        received, sent, whole = log_totals(os.path.join(logs, LOOPBACK_KEY + ".dat"))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    kernel_in, kernel_out = end[0] - start[0], end[1] - start[1]
    print(f"seed {seed}; service {options.seconds:g} s; {len(kills)} windows killed "
          f"{min(kills):.2f} s to {max(kills):.2f} s after their start")
    print(f"received: logged {received} bytes, kernel {kernel_in} bytes, "
          f"difference {received - kernel_in:+d} ({(received - kernel_in) / max(1, kernel_in):+.5%})")
    print(f"sent:     logged {sent} bytes, kernel {kernel_out} bytes, "
          f"difference {sent - kernel_out:+d} ({(sent - kernel_out) / max(1, kernel_out):+.5%})")
    print(f"largest gap with nobody holding the logs: {largest_gap * 1000:.0f} ms")
    print(f"log whole: {whole}; service exit status after SIGTERM: {status}")


if __name__ == "__main__":
    main()
