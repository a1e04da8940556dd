#!/usr/bin/python3
"""Whole-app benchmark: start-up, first audio, memory and CPU of the real player.

Starts the local service (with its Icecast and demo mounts), a private session bus, a PulseAudio
server with a null sink (when pulseaudio is installed) and Xvfb (when installed), then runs the
app as a fresh process per run and reads its timing trace (WAVELORN_TIMING=1). Prints min,
median and max over the runs. See bench/README.md for the method and the figures.

    bench/app_bench.py [--build build/release] [--runs 3] [--only startup,quit,mp3,ogg,plain]
    bench/app_bench.py --soak [--soak-minutes 60] [--drop-every 300]
"""

import argparse
import base64
import hashlib
import http.client
import os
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
import json
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

from gi.repository import Gio, GLib

MPRIS_NAME = "org.mpris.MediaPlayer2.wavelorn"
MPRIS_PATH = "/org/mpris/MediaPlayer2"
ROOT = Path(__file__).resolve().parent.parent
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
TICKS = os.sysconf("SC_CLK_TCK")
SMAPS = False


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout, step=0.002):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


class Environment:
    """The processes every run shares: service, bus, sound server, display."""

    def __init__(self, build, keep_logs):
        self.build = Path(build)
        self.dir = Path(tempfile.mkdtemp(prefix="wavelorn-bench-"))
        self.keep_logs = keep_logs
        self.procs = []
        self.env = dict(os.environ)
        self.keyring = False
        for key in ("DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "WAYLAND_DISPLAY"):
            self.env.pop(key, None)

    def spawn(self, name, args, env=None, **kw):
        log = open(self.dir / f"{name}.log", "wb")
        proc = subprocess.Popen(args, env=env or self.env, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True, **kw)
        self.procs.append(proc)
        return proc

    def start(self):
        self.start_service()
        self.start_bus()
        self.start_sound()
        self.start_display()

    def start_service(self):
        port_file = self.dir / "service.port"
        self.spawn("service", [str(self.build / "devservice" / "wavelorn-devservice"), "--port", "0",
                               "--port-file", str(port_file), "--data-dir", str(self.dir / "service"),
                               "--title-interval", "20", "--auto-approve"])
        port = wait_for(lambda: port_file.exists() and port_file.read_text().strip(), 60, 0.05)
        if not port:
            raise SystemExit(f"the local service did not start (see {self.dir}/service.log)")
        self.service_url = f"http://127.0.0.1:{port}"
        stations = self.get_json("/api/radio/stations/topvote/50")
        by_path = {}
        for s in stations:
            url = s.get("url_resolved") or s.get("url")
            by_path[url.rsplit("/", 1)[-1]] = url
        self.mp3_url = by_path.get("melody.mp3")
        self.ogg_url = by_path.get("chimes.ogg")
        if not self.mp3_url or not self.ogg_url:
            raise SystemExit("the demo mounts are not in the catalogue")
        # Icecast takes a moment after the service answers; a first listener warms the mounts.
        for url in (self.mp3_url, self.ogg_url):
            wait_for(lambda: self.reachable(url), 30, 0.1)

    def get_json(self, path):
        with urllib.request.urlopen(self.service_url + path, timeout=10) as reply:
            return json.load(reply)

    @staticmethod
    def reachable(url):
        try:
            with urllib.request.urlopen(url, timeout=2) as reply:
                return len(reply.read(1024)) > 0
        except OSError:
            return False

    def start_bus(self):
        proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                stdout=subprocess.PIPE, env=self.env, start_new_session=True)
        self.procs.append(proc)
        self.bus_address = proc.stdout.readline().decode().strip()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if shutil.which("gnome-keyring-daemon"):
            # An unlocked keyring, as on a desktop session: the app reads its account at start.
            # A password on standard input makes the login collection, so secrets can be kept.
            keyring = subprocess.Popen(["gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"],
                                       stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       env=dict(self.env, HOME=str(self.dir), XDG_RUNTIME_DIR=str(self.dir)),
                                       start_new_session=True)
            keyring.stdin.write(b"bench")
            keyring.stdin.close()
            self.keyring = True
            self.procs.append(keyring)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.bus_address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def start_sound(self):
        self.sink = "pulse"
        if not shutil.which("pulseaudio"):
            # Without a sound server the engine renders into a clocked fake sink.
            self.env["WAVELORN_AUDIO_SINK"] = "fakesink sync=true"
            self.sink = "fakesink (no pulseaudio)"
            return
        runtime = self.dir / "pulse"
        runtime.mkdir()
        env = dict(self.env, XDG_RUNTIME_DIR=str(runtime), HOME=str(self.dir))
        self.spawn("pulseaudio", ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                  "--disallow-exit", "--use-pid-file=no", "--log-target=stderr",
                                  "-L", "module-null-sink sink_name=bench",
                                  "-L", f"module-native-protocol-unix socket={runtime}/native auth-anonymous=1"],
                   env=env)
        if not wait_for(lambda: (runtime / "native").exists(), 15, 0.05):
            raise SystemExit("pulseaudio did not start")
        self.env["PULSE_SERVER"] = f"unix:{runtime}/native"
        self.env.pop("WAVELORN_AUDIO_SINK", None)

    def start_display(self):
        if not shutil.which("Xvfb"):
            self.env["QT_QPA_PLATFORM"] = "offscreen"
            self.display = "offscreen"
            return
        display = f":{50 + os.getpid() % 40}"
        self.spawn("xvfb", ["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"])
        wait_for(lambda: Path(f"/tmp/.X11-unix/X{display[1:]}").exists(), 15, 0.05)
        self.env["DISPLAY"] = display
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.display = f"Xvfb {display}"

    def name_has_owner(self, name=MPRIS_NAME):
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", GLib.Variant("(s)", (name,)), None,
                                   Gio.DBusCallFlags.NONE, 2000, None)
        return reply.unpack()[0]

    def mpris(self, method, args=None, timeout=5000):
        return self.bus.call_sync(MPRIS_NAME, MPRIS_PATH, "org.mpris.MediaPlayer2.Player" if method not in
                                  ("Quit", "Raise") else "org.mpris.MediaPlayer2", method, args, None,
                                  Gio.DBusCallFlags.NONE, timeout, None)

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for proc in self.procs:
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
        if not self.keep_logs:
            shutil.rmtree(self.dir, ignore_errors=True)


class App:
    """One fresh app process with its own home, and what its timing trace said."""

    def __init__(self, env, run, logging_rules="*.debug=false"):
        self.env = env
        home = env.dir / f"home-{run}"
        # The same name again is a later launch: settings and caches (GStreamer's registry) kept.
        home.mkdir(exist_ok=True)
        app_env = dict(env.env, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"),
                       XDG_DATA_HOME=str(home / "data"), XDG_CACHE_HOME=str(home / "cache"),
                       XDG_RUNTIME_DIR=str(home / "run"), WAVELORN_TIMING="1",
                       QT_LOGGING_RULES=logging_rules)
        (home / "run").mkdir(mode=0o700, exist_ok=True)
        self.events = {}
        self.lock = threading.Lock()
        self.started = time.monotonic()
        self.proc = subprocess.Popen([str(env.build / "host" / "wavelorn"), "--service", env.service_url,
                                      "--identity", env.service_url],
                                     env=app_env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.log_path = env.dir / f"app-{self.proc.pid}.log"
        self.reader = threading.Thread(target=self.read_trace, daemon=True)
        self.reader.start()

    def read_trace(self):
        log = open(self.log_path, "wb")
        for line in self.proc.stderr:
            log.write(line)
            log.flush()
            parts = line.decode(errors="replace").split()
            if len(parts) == 3 and parts[0] == "wavelorn-timing":
                with self.lock:
                    self.events.setdefault(parts[1], []).append(float(parts[2]) / 1000.0)

    def event_after(self, name, since, timeout):
        def find():
            with self.lock:
                return next((t for t in self.events.get(name, []) if t >= since), None)
        return wait_for(find, timeout)

    def rss_mib(self):
        for line in Path(f"/proc/{self.proc.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
        return 0.0

    def cpu_seconds(self):
        fields = Path(f"/proc/{self.proc.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    def open_uri(self, url):
        self.env.mpris("OpenUri", GLib.Variant("(s)", (url,)))

    def quit(self):
        """MPRIS Quit; the seconds until the process ended, or None when it kept running."""
        asked = time.monotonic()
        try:
            self.env.mpris("Quit")
        except GLib.Error:
            pass
        try:
            self.proc.wait(10)
            return time.monotonic() - asked
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None


def smaps_summary(pid, top=25):
    """Resident memory by mapping (file, [heap], [anon], ...), largest first, in MiB."""
    sizes = {}
    name = None
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        fields = line.split()
        if len(fields) >= 5 and "-" in fields[0] and ":" in fields[3]:
            name = fields[5] if len(fields) > 5 else "[anon]"
        elif fields and fields[0] == "Rss:":
            sizes[name] = sizes.get(name, 0) + int(fields[1])
    total = sum(sizes.values())
    print(f"RSS {total / 1024:.1f} MiB by mapping:")
    for key, kib in sorted(sizes.items(), key=lambda kv: -kv[1])[:top]:
        print(f"  {kib / 1024:7.1f}  {key}")


def play_window(app, seconds):
    """Peak RSS and CPU seconds over a window of playing."""
    cpu0 = app.cpu_seconds()
    peak = 0.0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        peak = max(peak, app.rss_mib())
        time.sleep(0.25)
    if SMAPS:
        smaps_summary(app.proc.pid)
    return peak, app.cpu_seconds() - cpu0


def startup_run(env, run, results, again=False):
    """A first launch (an empty home: no settings, no GStreamer registry yet), or with again a
    later one in the same home."""
    app = App(env, run)
    label = "  later launch, same home: " if again else ""
    mpris = wait_for(lambda: env.name_has_owner(), 30)
    if mpris:
        results.setdefault(f"{label}launch → MPRIS name on the bus (s)", []).append(time.monotonic() - app.started)
    frame = app.event_after("first-frame", app.started, 30)
    if frame:
        results.setdefault(f"{label}launch → first frame (s)", []).append(frame - app.started)
    home = app.event_after("home-drawn", app.started, 30)
    if home:
        results.setdefault(f"{label}launch → home drawn with the first catalogue page (s)", []).append(home - app.started)
    wait_for(lambda: time.monotonic() - app.started >= 5.0, 10, 0.01)
    results.setdefault(f"{label}CPU in the first 5 s, idle (s)", []).append(app.cpu_seconds())
    results.setdefault(f"{label}RSS 5 s after start, idle (MiB)", []).append(app.rss_mib())
    if SMAPS:
        smaps_summary(app.proc.pid)
    return app


def raw_first_audio(url, timeout=5.0):
    """Seconds from connecting to the first audio bytes, as a bare client reads them: the server's
    own share of first audio (for Ogg the first page past the headers, granule position > 0)."""
    parts = urllib.parse.urlsplit(url)
    started = time.monotonic()
    with socket.create_connection((parts.hostname, parts.port or 80), timeout=timeout) as s:
        s.sendall(f"GET {parts.path or '/'} HTTP/1.0\r\nHost: {parts.netloc}\r\n\r\n".encode())
        data = b""
        while time.monotonic() - started < timeout:
            chunk = s.recv(65536)
            if not chunk:
                return None
            data += chunk
            end = data.find(b"\r\n\r\n")
            if end < 0:
                continue
            body = data[end + 4:]
            if not parts.path.endswith(".ogg"):
                if body:
                    return time.monotonic() - started
                continue
            page = body.find(b"OggS")
            while 0 <= page and page + 14 <= len(body):
                if struct.unpack_from("<q", body, page + 6)[0] > 0:
                    return time.monotonic() - started
                page = body.find(b"OggS", page + 4)
    return None


CLIENT_ID = "271828182845904523"


def sign_in(env):
    """The development identity provider's code flow with PKCE (the service approves at once),
    as the app's own sign-in runs it; the account is registered with the service."""
    verifier = base64.urlsafe_b64encode(os.urandom(32)).rstrip(b"=").decode()
    challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
    redirect = "http://127.0.0.1:9/callback"
    query = urllib.parse.urlencode({"client_id": CLIENT_ID, "response_type": "code", "redirect_uri": redirect,
                                    "scope": "openid profile email offline_access", "state": "bench",
                                    "code_challenge": challenge, "code_challenge_method": "S256", "nonce": "bench"})
    service = urllib.parse.urlsplit(env.service_url)
    conn = http.client.HTTPConnection(service.hostname, service.port, timeout=10)
    conn.request("GET", "/oauth/v2/authorize?" + query)
    reply = conn.getresponse()
    reply.read()
    location = reply.getheader("Location") or ""
    conn.close()
    code = urllib.parse.parse_qs(urllib.parse.urlsplit(location).query).get("code")
    if not code:
        raise SystemExit(f"sign-in was not approved (run the service with --auto-approve): {location}")
    form = urllib.parse.urlencode({"grant_type": "authorization_code", "code": code[0], "redirect_uri": redirect,
                                   "code_verifier": verifier, "client_id": CLIENT_ID}).encode()
    tokens = post_json(env, "/oauth/v2/token", form, content_type="application/x-www-form-urlencoded")
    try:
        post_json(env, "/api/register-oidc", b"{}", tokens["access_token"])
    except urllib.error.HTTPError as e:
        if e.code != 409:
            raise
    return tokens


def post_json(env, path, body, token=None, content_type="application/json", timeout=40):
    headers = {"Content-Type": content_type}
    if token:
        headers["Authorization"] = "Bearer " + token
    request = urllib.request.Request(env.service_url + path, data=body, headers=headers, method="POST")
    with urllib.request.urlopen(request, timeout=timeout) as reply:
        text = reply.read()
    return json.loads(text) if text else {}


def seed_account(env, tokens):
    """The account a signed-in listener's app finds in the keyring at start (as qtkeychain keeps
    it: user = key, server = the app's name)."""
    claims = {}
    if tokens.get("id_token"):
        payload = tokens["id_token"].split(".")[1]
        claims = json.loads(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))
    user = {k: v for k, v in {"username": claims.get("preferred_username"), "oidc_sub": claims.get("sub"),
                               "display_name": claims.get("name"), "email": claims.get("email")}.items() if v}
    entries = {"vaultline-user": user,
               "vaultline-refresh-token": {"refreshToken": tokens["refresh_token"], "storedAt": int(time.time() * 1000)}}
    for key, value in entries.items():
        subprocess.run(["secret-tool", "store", "--label", f"Wavelorn {key}", "user", key, "server", "Wavelorn",
                        "type", "plaintext"], input=json.dumps(value, separators=(",", ":")).encode(),
                       env=env.env, check=True)


def warm_hls(env, token, url, segments=3, timeout=60):
    """Starts (or joins) the service's HLS packaging of a station and waits until its playlist
    holds a few segments: the packaging is warm, as for a station others listen to."""
    session = post_json(env, "/api/radio/hls/start", json.dumps({"url": url}).encode(), token)
    playlist = session["playlistUrl"]

    def ready():
        try:
            with urllib.request.urlopen(playlist, timeout=5) as reply:
                text = reply.read().decode(errors="replace")
        except OSError:
            return False
        return sum(1 for line in text.splitlines() if line.strip() and not line.startswith("#")) >= segments
    if not wait_for(ready, timeout, 0.25):
        raise SystemExit("the service's HLS packaging did not warm up")
    return session


def hls_run(env, run, results, window):
    """Signed in, a station through the service's HLS packaging, already warm."""
    if not env.keyring or not shutil.which("secret-tool"):
        raise SystemExit("the HLS run needs gnome-keyring-daemon and secret-tool (scripts/install-deps.sh --all)")
    tokens = sign_in(env)
    seed_account(env, tokens)
    try:
        warm_hls(env, tokens["access_token"], env.mp3_url)
        app = App(env, f"{run}-hls", "*.debug=false;wavelorn.playback.debug=true")
        app.event_after("home-drawn", app.started, 30)
        if not app.event_after("signed-in", app.started, 30):
            app.quit()
            raise SystemExit(f"the app did not sign in from the keyring (see {app.log_path})")
        time.sleep(1.0)
        asked = time.monotonic()
        app.open_uri(env.mp3_url)
        heard = app.event_after("first-audio", asked, 30)
        results.setdefault("signed in: OpenUri → first audio through HLS, warm (s)", []).append(
            heard - asked if heard else float("nan"))
        peak, cpu = play_window(app, window)
        results.setdefault("peak RSS while playing through HLS (MiB)", []).append(peak)
        results.setdefault(f"CPU over {window} s through HLS (s)", []).append(cpu)
        app.quit()
        if ".m3u8" not in app.log_path.read_text(errors="replace"):
            raise SystemExit(f"the station did not play through HLS (see {app.log_path})")
    finally:
        # The other runs are of a listener who is not signed in.
        for key in ("vaultline-user", "vaultline-refresh-token"):
            subprocess.run(["secret-tool", "clear", "user", key, "server", "Wavelorn"], env=env.env, check=False)


def summarize(results):
    width = max(len(k) for k in results) if results else 10
    print(f"{'':{width}}  {'min':>8} {'median':>8} {'max':>8}  runs")
    for key, values in results.items():
        clean = [v for v in values if v == v]
        if not clean:
            print(f"{key:{width}}  {'-':>8} {'-':>8} {'-':>8}  {len(values)} (none measured)")
            continue
        print(f"{key:{width}}  {min(clean):8.3f} {statistics.median(clean):8.3f} {max(clean):8.3f}  {len(values)}")


class CuttingProxy:
    """A TCP relay in front of the stream that can cut every open connection, as a dropped
    network would."""

    def __init__(self, url):
        target = urllib.parse.urlsplit(url)
        self.target = (target.hostname, target.port or 80)
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(8)
        self.url = urllib.parse.urlunsplit(target._replace(netloc=f"127.0.0.1:{self.server.getsockname()[1]}"))
        self.open = []
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            client, _ = self.server.accept()
            upstream = socket.create_connection(self.target)
            with self.lock:
                self.open += [client, upstream]
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self.pump, args=(a, b), daemon=True).start()

    @staticmethod
    def pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def cut(self):
        with self.lock:
            conns, self.open = self.open, []
        for s in conns:
            try:
                s.shutdown(socket.SHUT_RDWR)
                s.close()
            except OSError:
                pass


def soak(env, minutes, drop_every):
    """An hour (or a day) of one stream, cut every few minutes: RSS must stay flat."""
    proxy = CuttingProxy(env.mp3_url)
    app = App(env, "soak")
    app.event_after("home-drawn", app.started, 30)
    asked = time.monotonic()
    app.open_uri(proxy.url)
    if not app.event_after("first-audio", asked, 30):
        raise SystemExit("the soak stream did not start")
    start = time.monotonic()
    samples = []
    next_drop = start + drop_every
    next_report = start + 600
    while time.monotonic() - start < minutes * 60:
        time.sleep(5)
        now = time.monotonic()
        samples.append((now - start, app.rss_mib()))
        if now >= next_drop:
            proxy.cut()
            next_drop += drop_every
        if now >= next_report:
            print(f"{(now - start) / 60:6.1f} min: RSS {samples[-1][1]:.1f} MiB", flush=True)
            next_report += 600
        if app.proc.poll() is not None:
            raise SystemExit("the app ended during the soak")
    heard = len(app.events.get("first-audio", []))
    baseline = [rss for t, rss in samples if 300 <= t < 330] or [samples[0][1]]
    base = statistics.median(baseline)
    last = statistics.median([rss for _, rss in samples[-6:]])
    print(f"soak: {minutes:g} min of MP3, the stream cut every {drop_every} s; audio started {heard} times")
    print(f"RSS after 5 min {base:.1f} MiB, at the end {last:.1f} MiB: {100.0 * (last - base) / base:+.1f} %")
    app.quit()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "release"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default="startup,quit,mp3,ogg,raw,hls")
    parser.add_argument("--window", type=int, default=30, help="seconds of playing measured per stream")
    parser.add_argument("--soak", action="store_true")
    parser.add_argument("--soak-minutes", type=float, default=60)
    parser.add_argument("--drop-every", type=int, default=300)
    parser.add_argument("--keep-logs", action="store_true")
    parser.add_argument("--smaps", action="store_true", help="print resident memory by mapping at 5 s and at the end of each play window")
    args = parser.parse_args()
    global SMAPS
    SMAPS = args.smaps

    env = Environment(args.build, args.keep_logs)
    try:
        env.start()
        print(f"sink: {env.sink}; display: {env.display}; build: {args.build}; logs: {env.dir}")
        if args.soak:
            soak(env, args.soak_minutes, args.drop_every)
            return
        wanted = set(args.only.split(","))
        results = {}
        for run in range(args.runs):
            app = None
            if "startup" in wanted:
                app = startup_run(env, run, results)
                if "quit" in wanted:
                    record_quit(app, results)
                else:
                    app.quit()
                startup_run(env, run, results, again=True).quit()
            streams = {"mp3": ("MP3", env.mp3_url), "ogg": ("Ogg", env.ogg_url),
                       "plain": ("MP3 from the service", env.service_url + "/streams/plain.mp3")}
            if "relay" in wanted:
                # The service's relay, as a signed-in listener's engine fetches a plain-HTTP station
                # (the token in the query, as the app sends it).
                token = urllib.parse.quote(sign_in(env)["access_token"], safe="")
                for key, label, url in (("relay-mp3", "MP3 through the relay", env.mp3_url),
                                        ("relay-ogg", "Ogg through the relay", env.ogg_url)):
                    streams[key] = (label, f"{env.service_url}/api/radio/relay?url={urllib.parse.quote(url, safe='')}"
                                           f"&session={token}")
                    wanted.add(key)
            for key, (label, url) in streams.items():
                if key not in wanted:
                    continue
                app = App(env, f"{run}-{key}")
                app.event_after("home-drawn", app.started, 30)
                # Start-up work settles first: the tap comes from a listener, not from the launcher.
                time.sleep(1.0)
                asked = time.monotonic()
                app.open_uri(url)
                heard = app.event_after("first-audio", asked, 20)
                results.setdefault(f"OpenUri → first audio, {label} (s)", []).append(heard - asked if heard else float("nan"))
                data = app.event_after("engine-first-data", asked, 1)
                if heard and data:
                    results.setdefault(f"  of it in the app: first bytes in → first audio, {label} (s)", []).append(heard - data)
                peak, cpu = play_window(app, args.window)
                results.setdefault(f"peak RSS while playing {label} (MiB)", []).append(peak)
                results.setdefault(f"CPU over {args.window} s of {label} (s)", []).append(cpu)
                app.quit()
            if "raw" in wanted:
                for label, url in (("MP3", env.mp3_url), ("Ogg", env.ogg_url)):
                    for _ in range(3):
                        took = raw_first_audio(url)
                        results.setdefault(f"bare client: connect → first audio bytes, {label} (s)", []).append(
                            took if took is not None else float("nan"))
                        time.sleep(0.37)
            if "hls" in wanted:
                hls_run(env, run, results, args.window)
        summarize(results)
    finally:
        env.stop()


def record_quit(app, results):
    took = app.quit()
    results.setdefault("MPRIS Quit → process ended (s)", []).append(took if took is not None else float("nan"))


if __name__ == "__main__":
    main()
