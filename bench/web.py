#!/usr/bin/python3
"""Times the web page in headless Chromium on a large synthetic GPX file and
reports the peak memory of all of Chromium's processes together (above what
they held with the page loaded and idle), once with
the pieces gathered for the zip and once written into a folder ("Uložit do
složky…", the browser's private folder standing in for the chosen one),
beside the native program on the same file.

usage: bench/web.py SITE NATIVE_PROGRAM [--size-mb N] [--kib N] [--rounds N]
  SITE            the built page (build-web/site, scripts/web.sh)
  --size-mb N     the input's size (default 200), made by bench/gengpx.py
  --kib N         the piece size (default 5000)
  --rounds N      runs of each (default 3); the medians are printed

Run with Debian's python3 (python3-websocket), as the page's test is.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The page test's helpers (its DevTools client, the local server).
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import page_test  # noqa: E402


def tree_pss(root):
    """The memory in bytes of the process root and all below it, each
    process's share of what they share counted once (Pss)."""
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            children.setdefault(parent, []).append(int(pid))
        except (OSError, IndexError, ValueError):
            pass
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        todo += children.get(pid, [])
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            pass
    return total


class PeakMemory:
    """Samples a process tree's memory every 50 ms while it is used; its
    peak above what it held at the start."""

    def __init__(self, pid):
        self.pid, self.peak, self.running = pid, 0, True
        self.start = tree_pss(pid)
        self.thread = threading.Thread(target=self.sample, daemon=True)
        self.thread.start()

    def sample(self):
        while self.running:
            self.peak = max(self.peak, tree_pss(self.pid))
            time.sleep(0.05)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.peak - self.start


def page_run(url, source, kib, into_folder):
    browser = page_test.Browser("cs")
    try:
        page_test.open_page(browser, url)
        if into_folder:
            browser.evaluate("window.showDirectoryPicker = () => navigator.storage.getDirectory()")
            browser.evaluate("document.getElementById('folder').click()")
            browser.wait_for("document.getElementById('folder-name').textContent", "the folder")
        memory = PeakMemory(browser.process.pid)
        started = time.monotonic()
        done = page_test.choose(browser, source, str(kib))
        seconds = time.monotonic() - started
        peak = memory.stop()
        assert done == "ok", browser.evaluate("document.getElementById('status').textContent")
        return seconds, peak
    finally:
        browser.close()


def native_run(program, source, kib, folder):
    link = os.path.join(folder, os.path.basename(source))
    if not os.path.exists(link):
        os.symlink(source, link)
    started = time.monotonic()
    run = subprocess.run(["/usr/bin/time", "-f", "%M", program, os.path.basename(link), str(kib)],
                         cwd=folder, capture_output=True, text=True)
    seconds = time.monotonic() - started
    assert run.returncode == 0, run.stderr
    return seconds, int(run.stderr.strip().splitlines()[-1]) * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("native")
    parser.add_argument("--size-mb", type=int, default=200)
    parser.add_argument("--kib", type=int, default=5000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "big.gpx")
        subprocess.run([sys.executable, os.path.join(ROOT, "bench/gengpx.py"), source,
                        "%dM" % args.size_mb, "--crlf"], check=True)
        runs = {"native program": [], "page, zip": [], "page, folder": []}
        with page_test.served(os.path.abspath(args.site)) as url:
            pieces = os.path.join(folder, "native")
            os.mkdir(pieces)
            for _ in range(args.rounds):
                runs["native program"].append(
                    native_run(os.path.abspath(args.native), source, args.kib, pieces))
                runs["page, zip"].append(page_run(url, source, args.kib, False))
                runs["page, folder"].append(page_run(url, source, args.kib, True))
    print("| %d MB at %d KiB, %d rounds | time (median) | peak memory (median) |"
          % (args.size_mb, args.kib, args.rounds))
    print("|---|---|---|")
    for name, results in runs.items():
        seconds = statistics.median(r[0] for r in results)
        peak = statistics.median(r[1] for r in results)
        print("| %s | %.1f s | %d MiB |" % (name, seconds, peak / 2**20))


if __name__ == "__main__":
    main()
