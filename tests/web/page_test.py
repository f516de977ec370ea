#!/usr/bin/python3
"""The web page in headless Chromium, driven over the DevTools protocol.

The page is served from the built site on 127.0.0.1; a real GPX file is
chosen through #file as a user would, and once <body> has data-done the
zip's pieces must be the native program's (each later piece's header time
aside), with a download link for each; the page makes no request meanwhile.
A zip and two files chosen together, joined and not, give the native
program's pieces and log; zips whose member is cut short or has bad deflate
data are named in the log and the other file is still split. Tracks cut by
day (at an offset, and in the browser's own zone) and at pauses give the
native program's pieces; a bad size, gap or zone shows the engine's error and
gives no pieces; under an English browser language the page and the engine's
log are English.

usage: page_test.py SITE NATIVE_PROGRAM REALWORLD_DIR
"""

import contextlib
import functools
import http.server
import io
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zipfile

import websocket

# The native program, as main() was given it.
NATIVE = None
FIXED_STAMP = b"2024-03-07T09:05:01.042"
TIMEOUT = 120
# The time zone of the browser and of the native program (TZ): its half hour
# puts a local midnight inside real tracks, and it has kept its offset since
# 1945.
ZONE = "Asia/Kolkata"


def with_fixed_time(piece):
    """A later piece with its header time set to a fixed stamp, as the
    native tests' withFixedTime() (tests/support/TestSupport.cpp) does."""
    at = piece.find(b"<time>")
    if at < 0 or len(piece) < at + 6 + len(FIXED_STAMP):
        return piece
    return piece[: at + 6] + FIXED_STAMP + piece[at + 6 + len(FIXED_STAMP) :]


def at_fixed_time(pieces):
    return pieces[:1] + [with_fixed_time(p) for p in pieces[1:]]


def log_of(out):
    """The log from its first line on: the native program greets first, and
    its greeting ends with an example and an empty line."""
    example = out.find("příklad: ")
    if example < 0:
        return out
    start = out.index("\n", example) + 1
    return out[start + 1 :] if out[start : start + 1] == "\n" else out[start:]


def native_run(sources, args, folder):
    """The native program in console mode on copies of the sources in a
    folder of its own, with the arguments after them: its exit status, its
    log and the files it made (name: bytes, each later piece's header time
    fixed)."""
    run_folder = tempfile.mkdtemp(dir=folder)
    names = []
    for source in sources:
        names.append(os.path.basename(source))
        shutil.copy(source, os.path.join(run_folder, names[-1]))
    env = dict(os.environ, LANGUAGE="cs", TZ=ZONE)
    run = subprocess.run([NATIVE] + names + args, cwd=run_folder, env=env, capture_output=True)
    made = {}
    for name in sorted(os.listdir(run_folder)):
        if name not in names:
            with open(os.path.join(run_folder, name), "rb") as f:
                made[name] = f.read() if name[-7:-4] == "000" else with_fixed_time(f.read())
    return run.returncode, log_of(run.stdout.decode()), made


def native_pieces(source, size, folder):
    """The pieces the native program in console mode makes of a copy of
    source at size KiB, in order."""
    name = os.path.basename(source)
    shutil.copy(source, os.path.join(folder, name))
    env = dict(os.environ, LANGUAGE="cs", TZ=ZONE)
    run = subprocess.run([NATIVE, name, size], cwd=folder, env=env, capture_output=True)
    assert run.returncode == 0, run.stderr
    stem, ext = os.path.splitext(name)
    pieces = []
    for n in itertools.count():
        path = os.path.join(folder, "%s%03d%s" % (stem, n, ext))
        if not os.path.exists(path):
            return pieces
        with open(path, "rb") as f:
            pieces.append(f.read())


# The paths the server was asked for, in order.
SERVED = []


@contextlib.contextmanager
def served(folder):
    """The folder over HTTP on 127.0.0.1, on a free port."""
    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            SERVED.append(self.path)

    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()


class Browser:
    """Headless Chromium with its DevTools on 127.0.0.1, and one page."""

    def __init__(self, language):
        self.profile = tempfile.mkdtemp(prefix="dortelgpx-chromium-")
        args = [
            "chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
            "--no-first-run", "--no-default-browser-check",
            "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
            "--user-data-dir=" + self.profile, "--lang=" + language,
            "--accept-lang=" + language, "about:blank",
        ]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=dict(os.environ, LANGUAGE=language, LANG="", TZ=ZONE))
        port = self._port()
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port) as answer:
            targets = json.load(answer)
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=TIMEOUT)
        self.ids = itertools.count(1)
        self.events = []
        self.downloads = os.path.join(self.profile, "downloads")
        os.mkdir(self.downloads)
        self.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)

    def _port(self):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while time.time() < deadline:
            if os.path.exists(active):
                with open(active) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            time.sleep(0.1)
        raise RuntimeError("Chromium did not open its DevTools port")

    def send(self, method, **params):
        """Calls a DevTools method and returns its result; events that come
        meanwhile are kept."""
        call = next(self.ids)
        self.socket.send(json.dumps({"id": call, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == call:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, what):
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError("timed out waiting for " + what)

    def close(self):
        self.socket.close()
        self.process.terminate()
        self.process.wait(timeout=30)
        shutil.rmtree(self.profile, ignore_errors=True)


def open_page(browser, url):
    browser.send("Page.enable")
    browser.send("Network.enable")
    browser.send("Page.navigate", url=url + "index.html")
    browser.wait_for("document.readyState === 'complete' && "
                     "!document.body.classList.contains('loading')", "the page's module")


def choose(browser, path, size, join=False, skip_duplicates=False, track_days=False, time_zone="",
           track_gap=""):
    """Sets the size, the check boxes and the tracks' fields and chooses the
    file (a path, or a list of them) through #file, as a user does; waits for
    the run's end and returns data-done."""
    browser.evaluate("document.getElementById('size').value = %s;"
                     "document.getElementById('join').checked = %s;"
                     "document.getElementById('skip-duplicates').checked = %s;"
                     "document.getElementById('track-days').checked = %s;"
                     "document.getElementById('track-days').dispatchEvent(new Event('change'));"
                     "document.getElementById('time-zone').value = %s;"
                     "document.getElementById('track-gap').value = %s;"
                     "delete document.body.dataset.done"
                     % (json.dumps(size), json.dumps(join), json.dumps(skip_duplicates),
                        json.dumps(track_days), json.dumps(time_zone), json.dumps(track_gap)))
    document = browser.send("DOM.getDocument")
    node = browser.send("DOM.querySelector", nodeId=document["root"]["nodeId"], selector="#file")
    browser.events.clear()
    served_before = len(SERVED)
    files = path if isinstance(path, list) else [path]
    browser.send("DOM.setFileInputFiles", files=files, nodeId=node["nodeId"])
    done = browser.wait_for("document.body.dataset.done", "data-done")
    # Neither the page (to any address) nor its worker (to the page's
    # server) asked for anything during the run.
    requests = [e["params"]["request"]["url"] for e in browser.events
                if e["method"] == "Network.requestWillBeSent"]
    assert requests == [], "the page made requests during the run: %s" % requests
    assert SERVED[served_before:] == [], "requests during the run: %s" % SERVED[served_before:]
    return done


def downloaded(browser, selector):
    """Clicks a download link of the page as a user does; the bytes of the
    file the browser saved."""
    name = browser.evaluate("document.querySelector(%s).download" % json.dumps(selector))
    path = os.path.join(browser.downloads, name)
    if os.path.exists(path):
        os.remove(path)
    browser.evaluate("document.querySelector(%s).click()" % json.dumps(selector))
    deadline = time.time() + TIMEOUT
    while not os.path.exists(path) or os.path.exists(path + ".crdownload"):
        assert time.time() < deadline, "timed out waiting for the download of " + name
        time.sleep(0.1)
    with open(path, "rb") as f:
        return f.read()


def check_pieces(browser, source, size, folder):
    done = choose(browser, source, size)
    status = browser.evaluate("document.getElementById('status').textContent")
    assert done == "ok", "data-done %s, status %s" % (done, status)
    archive = zipfile.ZipFile(io.BytesIO(downloaded(browser, "#zip")))
    assert archive.testzip() is None, "a zip entry's CRC-32 is wrong"
    names = archive.namelist()
    got = at_fixed_time([archive.read(name) for name in names])
    expected = at_fixed_time(native_pieces(source, size, folder))
    assert len(got) == len(expected) > 1, "%d pieces, %d expected" % (len(got), len(expected))
    for n, (piece, wanted) in enumerate(zip(got, expected)):
        assert piece == wanted, "piece %d (%s) differs from the native program's" % (n, names[n])
    links = browser.evaluate(
        "[...document.querySelectorAll('#pieces a[download]')].map(a => a.download)")
    assert links == names, "links %s, zip entries %s" % (links, names)
    last = "#pieces li:last-child a[download]"
    assert with_fixed_time(downloaded(browser, last)) == expected[-1], "the last link's piece differs"
    assert browser.evaluate("document.getElementById('zip').download") == \
        os.path.splitext(os.path.basename(source))[0] + ".zip"
    return names


def check_folder(browser, source, size, folder):
    """"Uložit do složky…" with the browser's private folder (the origin
    private file system) standing in for the one the user would choose: each
    piece is written into it, a file of a piece's name replaced."""
    browser.evaluate("window.showDirectoryPicker = () => navigator.storage.getDirectory()")
    stem, ext = os.path.splitext(os.path.basename(source))
    browser.evaluate(
        "navigator.storage.getDirectory().then(d => d.getFileHandle(%s, {create: true}))"
        ".then(f => f.createWritable()).then(async w => {"
        " await w.write('x'.repeat(100000)); await w.close(); })"
        % json.dumps(stem + "001" + ext))
    browser.evaluate("document.getElementById('folder').click()")
    browser.wait_for("document.getElementById('folder-name').textContent", "the folder")
    assert choose(browser, source, size) == "ok"
    expected = at_fixed_time(native_pieces(source, size, folder))
    names = ["%s%03d%s" % (stem, n, ext) for n in range(len(expected))]
    stored = browser.evaluate(
        "navigator.storage.getDirectory().then(async d => {"
        " const names = []; for await (const name of d.keys()) names.push(name);"
        " const texts = {}; for (const name of names)"
        "  texts[name] = await (await (await d.getFileHandle(name)).getFile()).text();"
        " return texts; })")
    assert sorted(stored) == names, "the folder holds %s" % sorted(stored)
    got = at_fixed_time([stored[name].encode() for name in names])
    assert got == expected, "the folder's pieces differ from the native program's"
    assert browser.evaluate("document.querySelectorAll('#pieces a').length") == 0
    browser.evaluate("document.getElementById('back').click()")


def page_pieces(browser):
    """The pieces of the page's zip: name: bytes, each later piece's header
    time fixed."""
    archive = zipfile.ZipFile(io.BytesIO(downloaded(browser, "#zip")))
    assert archive.testzip() is None, "a zip entry's CRC-32 is wrong"
    return {name: archive.read(name) if name[-7:-4] == "000" else with_fixed_time(archive.read(name))
            for name in archive.namelist()}


def check_several(browser, realworld, folder):
    """A zip (a member deflated in a folder, one stored) and two files chosen
    together: split each on its own, then joined with the duplicates left
    out (the zip holds a copy of one of the files); the pieces and the log
    are the native program's."""
    pq = os.path.join(folder, "pq.zip")
    with zipfile.ZipFile(pq, "w") as archive:
        archive.write(os.path.join(realworld, "gctour_gpx.gpx"), "folder/gctour_gpx.gpx",
                      zipfile.ZIP_DEFLATED)
        archive.write(os.path.join(realworld, "GCJJ20.gpx"), "GCJJ20.gpx", zipfile.ZIP_STORED)
    sources = [pq, os.path.join(realworld, "challenge.gpx"), os.path.join(realworld, "GCJJ20.gpx")]
    for join in (False, True):
        done = choose(browser, sources, "30", join=join, skip_duplicates=join)
        status, log, expected = native_run(sources, ["30"] + (["--join", "--skip-duplicates"]
                                                              if join else []), folder)
        assert status == 0 and done == "ok", "data-done %s, native status %d" % (done, status)
        got = page_pieces(browser)
        assert sorted(got) == sorted(expected), "pieces %s, native %s" % (sorted(got), sorted(expected))
        for name, piece in got.items():
            assert piece == expected[name], "piece %s differs from the native program's" % name
        page_log = browser.evaluate("document.getElementById('log').textContent")
        assert page_log == log, "the page's log differs from the native program's:\n" + page_log
        if join:
            assert "challenge000.gpx" not in got and "gctour_gpx000.gpx" in got
            assert "Vynecháno duplicitních bodů : 1 (GCJJ20)" in log, log
        else:
            assert {"challenge000.gpx", "gctour_gpx000.gpx", "GCJJ20000.gpx"} <= set(got)


def check_bad_members(browser, realworld, folder):
    """Two zips, one whose deflated member is cut short (its packed size
    halved), one whose member's deflate data are bad (a block of the reserved
    type), chosen with a file: the browser's inflater finds them, the log
    names each zip and member in the program's words, the run ends with the
    error and the file's pieces are still made."""
    def damaged_zip(name, member, damage):
        path = os.path.join(folder, name)
        with zipfile.ZipFile(path, "w") as archive:
            archive.write(os.path.join(realworld, "challenge.gpx"), member, zipfile.ZIP_DEFLATED)
        with open(path, "rb") as f:
            data = bytearray(f.read())
        damage(data, data.find(b"PK\x01\x02"))
        with open(path, "wb") as f:
            f.write(data)
        return path

    def halve_packed_size(data, central):
        for at in (18, central + 20):
            data[at : at + 4] = (int.from_bytes(data[at : at + 4], "little") // 2).to_bytes(4, "little")

    def reserved_block(data, central):
        data[30 + len("d.gpx")] = 0xFF

    sources = [damaged_zip("bad.zip", "c.gpx", halve_packed_size),
               damaged_zip("corrupt.zip", "d.gpx", reserved_block),
               os.path.join(realworld, "GCJJ20.gpx")]
    done = choose(browser, sources, "7")
    assert done == "error", "data-done " + done
    log = browser.evaluate("document.getElementById('log').textContent")
    for error in ["Soubor c.gpx v zipu bad.zip je poškozený: data deflate jsou neúplná",
                  "Soubor d.gpx v zipu corrupt.zip je poškozený: data deflate jsou poškozená"
                  " (invalid block type)"]:
        assert "\nCHYBA: %s\n" % error in log, log
    failed = "„bad.zip » c.gpx“, „corrupt.zip » d.gpx“"
    assert log.rstrip("\n").endswith(
        "Rozděleno vstupů : 1, s chybou : 2 (%s), vytvořeno souborů celkem : 1" % failed), log
    status = browser.evaluate("document.getElementById('status').textContent")
    assert status == "Nepodařilo se rozdělit : " + failed, status
    assert list(page_pieces(browser)) == ["GCJJ20000.gpx"]


def check_bad_size(browser, source):
    done = choose(browser, source, "abc")
    assert done == "error", "data-done %s after a bad size" % done
    status = browser.evaluate("document.getElementById('status').textContent")
    assert "„abc“ není platné celé číslo" in status, "status: " + status
    assert browser.evaluate("document.querySelectorAll('#pieces a').length") == 0
    assert browser.evaluate("document.getElementById('zip').hidden") is True


def tracks_in(pieces):
    """The number of tracks (or parts of them) in the pieces."""
    return sum(piece.count(b"</trk>") for piece in pieces)


def check_track_fields(browser, texts):
    """The tracks' fields with the page's texts in the page's language
    (texts: the labels of the days, the zone and the gap, the zone's
    placeholder and its hint): the zone's field enabled only with the days,
    its hint the browser's offset now."""
    label = "document.getElementById(%s).parentElement.textContent.replace(/\\s+/g, ' ').trim()"
    got = [browser.evaluate(label % json.dumps(id)) for id in ("track-days", "time-zone",
                                                               "track-gap")]
    got.append(browser.evaluate("document.getElementById('time-zone').placeholder"))
    assert got == texts, "the tracks' fields say %s" % got
    for days in (True, False):
        browser.evaluate("document.getElementById('track-days').checked = %s;"
                         "document.getElementById('track-days').click()" % json.dumps(not days))
        disabled = browser.evaluate("document.getElementById('time-zone').disabled")
        assert disabled is not days, "the zone's field disabled %s with days %s" % (disabled, days)


def check_track_times(browser, realworld, folder):
    """Tracks cut by day at an offset, and by day in the browser's zone
    (emscripten's localtime in Chromium) and at pauses: the native program's
    pieces and log, with more tracks than the input has."""
    source = os.path.join(realworld, "blue_hills.gpx")
    with open(source, "rb") as f:
        whole = tracks_in([f.read()])
    runs = [
        (dict(track_days=True, time_zone="+05:00"), ["--track-days", "--time-zone", "+05:00"]),
        (dict(track_days=True, track_gap="20"), ["--track-days", "--track-gap", "20"]),
    ]
    for fields, options in runs:
        done = choose(browser, source, "16", **fields)
        status, log, expected = native_run([source], ["16"] + options, folder)
        assert status == 0 and done == "ok", "data-done %s, native status %d" % (done, status)
        got = page_pieces(browser)
        differ = sorted(set(got) ^ set(expected)) + [n for n in sorted(got)
                                                     if n in expected and got[n] != expected[n]]
        assert differ == [], "%s: pieces %s differ from the native program's" % (options, differ)
        page_log = browser.evaluate("document.getElementById('log').textContent")
        assert page_log == log, "the page's log differs from the native program's:\n" + page_log
        assert tracks_in(got.values()) > whole, "%s cut no track" % options


def check_bad_track_values(browser, source):
    """A wrong gap or zone: the engine's error, in the options dialog's
    words, and no pieces."""
    zone_rule = "(±HH:MM nejvýše 14:00 nebo Z, prázdné: místní čas)"
    cases = [
        (dict(track_gap="0"), "„Rozdělit stopy při přestávce delší než (min)“ : „0“"
         " (celé číslo od 1, prázdné bez omezení)"),
        (dict(track_days=True, time_zone="+15:00"), "„Časové pásmo dnů“ : „+15:00“ " + zone_rule),
    ]
    for fields, error in cases:
        done = choose(browser, source, "7", **fields)
        assert done == "error", "data-done %s after %s" % (done, fields)
        status = browser.evaluate("document.getElementById('status').textContent")
        assert status == "Chybná hodnota " + error, "status: " + status
        assert browser.evaluate("document.querySelectorAll('#pieces a').length") == 0
        assert browser.evaluate("document.getElementById('zip').hidden") is True


def check_english(url, source):
    browser = Browser("en-US")
    try:
        open_page(browser, url)
        assert browser.evaluate("document.documentElement.lang") == "en"
        label = browser.evaluate("document.querySelector('label[for=file]').textContent")
        assert label == "Choose GPX files or zips", label
        # The labels the program's options have too come from its catalogue.
        join = browser.evaluate("document.getElementById('join').parentElement.textContent")
        assert join.strip() == "Join the files into one set of pieces", join
        check_track_fields(browser, [
            "Cut tracks by day",
            "Time zone of the days ±HH:MM or Z; the browser's local time is now UTC+05:30",
            "Cut tracks at pauses longer than min", "local time"])
        assert choose(browser, source, "7") == "ok"
        log = browser.evaluate("document.getElementById('log').textContent")
        assert log.startswith("File chosen : "), log[:200]
        assert "\nDone ...\n" in log, log[-200:]
        status = browser.evaluate("document.getElementById('status').textContent")
        assert status.startswith("Done ..."), status
    finally:
        browser.close()


def main():
    global NATIVE
    site, NATIVE, realworld = (os.path.abspath(arg) for arg in sys.argv[1:4])
    with served(site) as url, tempfile.TemporaryDirectory() as folder:
        source = os.path.join(realworld, "gctour_gpx.gpx")
        browser = Browser("cs")
        try:
            open_page(browser, url)
            assert browser.evaluate("document.documentElement.lang") == "cs"
            # Many small pieces, and pieces larger than 1 MiB (the module's
            # in-memory files grow past it).
            for name, size in [("gctour_gpx.gpx", "7"), ("6004539_HomeZone.gpx", "1500")]:
                names = check_pieces(browser, os.path.join(realworld, name), size, folder)
                print("PASS the zip's and the links' pieces of %s at %s KiB are the native"
                      " program's (%d)" % (name, size, len(names)))
            check_folder(browser, os.path.join(realworld, "PGT.gpx"), "20", folder)
            print("PASS \"Uložit do složky…\" writes the native program's pieces into the folder")
            check_several(browser, realworld, folder)
            print("PASS a zip and two files, joined and not, give the native program's pieces"
                  " and log")
            check_bad_members(browser, realworld, folder)
            print("PASS zips' members cut short and bad are named and the other file is still"
                  " split")
            check_bad_size(browser, source)
            print("PASS a bad size shows the engine's error and gives no pieces")
            check_track_fields(browser, [
                "Rozdělit stopy po dnech",
                "Časové pásmo dnů ±HH:MM nebo Z; místní čas prohlížeče je nyní UTC+05:30",
                "Rozdělit stopy při přestávce delší než min", "místní čas"])
            check_track_times(browser, realworld, folder)
            print("PASS tracks cut by day (at an offset, in the browser's zone) and at pauses"
                  " give the native program's pieces and log")
            check_bad_track_values(browser, source)
            print("PASS a bad gap or zone shows the engine's error and gives no pieces")
        finally:
            browser.close()
        check_english(url, os.path.join(realworld, "PGT.gpx"))
        print("PASS English under an English browser language")


if __name__ == "__main__":
    main()
