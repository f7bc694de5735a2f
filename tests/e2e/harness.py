"""The machinery of the end-to-end tests: a virtual X display, a Wine desktop, the target window
(vx_e2e_target.exe) with its file channel, xdotool typing, the settings registry, and the preview
tool as the oracle of what the program types."""

import os
import re
import shutil
import subprocess
import tempfile
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
DESKTOP = "vx"
DPI = 96  # the desktop's dots per inch (LogPixels)
SCREEN_W, SCREEN_H = 1024, 768
TRAY_ICON = (1012, 757)  # the first notification-area icon of a 1024x768 Wine desktop
SETTINGS_KEY = r"HKEY_CURRENT_USER\Software\Vexaglyph\Talvoren\Settings"
EXE_NAME = "Vexaglyph.exe"


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def load_text():
    """The machine's load average, for messages about a wait that ran out."""
    try:
        return "load average %.1f" % os.getloadavg()[0]
    except OSError:
        return "load average unknown"


def wait_for(predicate, timeout, interval=0.05, what="condition"):
    """Polls `predicate` until it returns a true value; returns that value or raises."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TestFailure(f"timed out after {timeout:.0f} s waiting for {what} "
                              f"({load_text()})")
        time.sleep(interval)


def wait_stable(read, quiet, timeout, interval=0.05):
    """Polls `read` until its value has not changed for `quiet` seconds (or `timeout` passed);
    returns the last value."""
    t0 = last_change = time.monotonic()
    last = read()
    while True:
        time.sleep(interval)
        now = time.monotonic()
        value = read()
        if value != last:
            last, last_change = value, now
        elif now - last_change >= quiet or now - t0 >= timeout:
            return last


def configure(dpi):
    """Runs the desktop at `dpi` dots per inch: the screen grows with it (1024x768 at 96) so that
    every window keeps room, and the tray icon (16 pixels at 96 dpi, scaled, in the 28-pixel
    taskbar's right corner) moves with it."""
    global DPI, SCREEN_W, SCREEN_H, TRAY_ICON
    DPI = dpi
    SCREEN_W, SCREEN_H = 1024 * dpi // 96, 768 * dpi // 96
    icon = 16 * dpi // 96
    TRAY_ICON = (SCREEN_W - 4 - icon // 2, SCREEN_H - 3 - icon // 2)


def to_windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def free_display():
    n = int(os.environ.get("VX_E2E_FIRST_DISPLAY", "91"))
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    return n


class Window:
    """One top-level window as the target lists it."""

    def __init__(self, fields):
        (_, hwnd, pid, exe, cls, visible, iconic, left, top, right, bottom, style, exstyle, owner,
         title) = fields
        self.hwnd, self.pid, self.exe, self.cls = hwnd, int(pid), exe, cls
        self.visible, self.iconic = visible == "1", iconic == "1"
        self.rect = (int(left), int(top), int(right), int(bottom))
        self.style, self.exstyle, self.owner = int(style, 16), int(exstyle, 16), owner
        self.title = title
        self.children = []

    @property
    def width(self):
        return self.rect[2] - self.rect[0]

    @property
    def height(self):
        return self.rect[3] - self.rect[1]

    def child(self, cls=None, id=None, text=None):
        for c in self.children:
            if ((cls is None or c.cls.lower() == cls.lower()) and (id is None or c.id == id)
                    and (text is None or c.text == text)):
                return c
        return None

    def __repr__(self):
        return f"<{self.exe} {self.cls} '{self.title}' vis={self.visible} icon={self.iconic} {self.rect}>"


class Child:
    def __init__(self, fields):
        (_, parent, hwnd, cid, cls, visible, left, top, right, bottom, style, checked, text) = fields
        self.parent, self.hwnd, self.id, self.cls = parent, hwnd, int(cid), cls
        self.visible = visible == "1"
        self.rect = (int(left), int(top), int(right), int(bottom))
        self.style, self.checked, self.text = int(style, 16), int(checked), text

    @property
    def centre(self):
        return ((self.rect[0] + self.rect[2]) // 2, (self.rect[1] + self.rect[3]) // 2)


def unescape(s):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), s)


class Session:
    """One run: Xvfb, a Wine desktop with the target window, and helpers to drive them."""

    def __init__(self, exe, preview, target_exe, work, log):
        self.exe, self.preview, self.target_exe = exe, preview, target_exe
        self.work, self.log = work, log
        self.chan = os.path.join(work, "chan")
        self.shots = os.path.join(work, "screenshots")
        os.makedirs(self.chan, exist_ok=True)
        os.makedirs(self.shots, exist_ok=True)
        self.display = None
        self.xvfb = None
        self.procs = []
        self.command_id = 0
        self.env = dict(os.environ)
        self.foreground = self.focus = None  # as the last windows() listing found them

    # ---- lifecycle -------------------------------------------------------------------------
    def start(self):
        env = self.env
        env.setdefault("WINEDEBUG", "-all")
        env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
        if not env.get("WINEPREFIX"):
            env["WINEPREFIX"] = os.path.join(self.work, "pfx")
            self.log(f"booting a private Wine prefix in {env['WINEPREFIX']}")
            subprocess.run([WINE, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=600)
        # Every process started from now on takes this resolution (the prefix may be shared with
        # an earlier run at another one).
        self.wine_quiet("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                        "REG_DWORD", "/d", str(DPI), "/f")
        n = free_display()
        self.display = f":{n}"
        env["DISPLAY"] = self.display
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0",
                                      f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{n}") or self.xvfb.poll() is not None,
                 60, what="Xvfb")
        check(self.xvfb.poll() is None, f"Xvfb could not start on {self.display}")
        # The desktop named DESKTOP gets a taskbar with a notification area.
        self.wine_quiet("reg", "add", r"HKCU\Software\Wine\Explorer\Desktops\%s" % DESKTOP,
                        "/v", "EnableShell", "/t", "REG_DWORD", "/d", "1", "/f")
        self.start_target()

    def stop(self):
        try:
            subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
            subprocess.run([WINESERVER, "-w"], env=self.env, timeout=30)
        except Exception:
            pass
        for p in self.procs:
            if p.poll() is None:
                p.kill()
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()

    def wine_quiet(self, *args, timeout=300):
        return subprocess.run([WINE, *args], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=timeout).returncode

    def launch(self, exe, *args):
        """Starts a Windows program inside the Wine desktop."""
        p = subprocess.Popen([WINE, "explorer", f"/desktop={DESKTOP},{SCREEN_W}x{SCREEN_H}", exe,
                              *args], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=open(os.path.join(self.work, "wine.log"), "a"))
        self.procs.append(p)
        return p

    def start_target(self):
        for name in ("out.txt", "reply.txt", "cmd.txt"):
            try:
                os.remove(os.path.join(self.chan, name))
            except FileNotFoundError:
                pass
        launcher = self.launch(self.target_exe, to_windows_path(self.chan))
        # Wine starts its desktop and the target slowly on a busy machine: wait as long as the
        # launcher lives (a generous bound only against a hang).
        wait_for(lambda: os.path.exists(os.path.join(self.chan, "out.txt")) or
                 launcher.poll() is not None, 300, interval=0.1, what="the target window")
        check(os.path.exists(os.path.join(self.chan, "out.txt")),
              f"the target ended before it showed its window (status {launcher.poll()})")
        check(self.command("ping") == "pong", "the target does not answer")
        # Wine may drop the first keys while it learns the keyboard layout: probe until a key
        # arrives, then start clean.
        self.target_ready()

    def target_ready(self):
        self.command("clear")
        for attempt in range(40):
            self.focus_target()
            self.keys(["x"])
            try:
                wait_for(lambda: "x" in self.text(), 1.5 + attempt * 0.5, what="the probe key")
                break
            except TestFailure:
                continue
        else:
            raise TestFailure("no key ever reached the target window")
        # Probe keys sent earlier may still be on their way: clear once they have all come.
        self.wait_quiet()
        self.command("clear")

    def wait_quiet(self, quiet=1.0, timeout=60):
        """Waits until the target's text has not changed for `quiet` seconds; returns it."""
        return wait_stable(self.text, quiet, timeout)

    # ---- the target's file channel ---------------------------------------------------------
    def command(self, verb, body=None, timeout=120):
        """Sends one command and returns the target's answer. The target takes commands from
        a timer, which waits while keys pour in: the wait is for the answer to this very
        command (it carries an id), bounded only against a hang."""
        reply = os.path.join(self.chan, "reply.txt")
        try:
            os.remove(reply)
        except FileNotFoundError:
            pass
        self.command_id += 1
        tag = f"#{self.command_id}\n"
        tmp = os.path.join(self.chan, "cmd.tmp")
        with open(tmp, "w", encoding="utf-8", newline="") as f:
            f.write(tag + (verb if body is None else verb + "\n" + body))
        os.replace(tmp, os.path.join(self.chan, "cmd.txt"))

        def answer():
            try:
                with open(reply, encoding="utf-8", newline="") as f:
                    text = f.read()
            except FileNotFoundError:
                return None
            return text if text.startswith(tag) else None  # a late answer to an earlier one
        return wait_for(answer, timeout, interval=0.02, what=f"target '{verb}'")[len(tag):]

    def text(self):
        """What the target window holds now (Enter as \\n)."""
        try:
            with open(os.path.join(self.chan, "out.txt"), encoding="utf-8", newline="") as f:
                return f.read().replace("\r\n", "\n")
        except FileNotFoundError:
            return ""

    def clear(self):
        self.command("clear")

    def focus_target(self, verb="focus"):
        """Makes the target the foreground window and gives it the X keyboard focus. In a Wine
        desktop, X delivers keys to the X window that has the focus and Wine hands them to that
        window's program: focus on the desktop's own X window loses them."""
        try:
            wait_for(lambda: self.command(verb) == "ok", 30, interval=0.2,
                     what="the target to come to the front")
        except TestFailure as e:
            raise TestFailure(f"the target window could not come to the front: {e}")
        self.focus_xwindow(wait_for(lambda: self.xwindow("VxTarget"), 60, interval=0.2,
                                    what="the target's X window"))

    def focus_xwindow(self, wid):
        if wid:
            self.xdotool("windowfocus", wid)

    def xwindow_of_rect(self, rect, timeout=20):
        """The visible X window of a Wine window with this screen rectangle (matched by size
        and, where xdotool reports it, position). Wine maps a new window's X window a moment
        after the window shows: wait for it (None when it never comes)."""
        size = f"{rect[2] - rect[0]}x{rect[3] - rect[1]}"

        def find():
            for wid in self.xdotool("search", "--onlyvisible", "--name", ".*").split():
                if "Geometry: " + size in self.xdotool("getwindowgeometry", wid):
                    return wid
            return None
        try:
            return wait_for(find, timeout, interval=0.1, what="the X window")
        except TestFailure:
            return None

    def set_clipboard(self, text):
        check(self.command("clip", text) == "ok", "could not set the clipboard")

    def windows(self):
        """Every top-level window with its children; sets `foreground` (the active window) and
        `focus` (the window that has the keyboard focus in the foreground thread)."""
        tops, by_hwnd, foreground, focus = [], {}, None, None
        for line in self.command("windows").split("\n"):
            if not line:
                continue
            fields = [unescape(x) for x in line.split("\t")]
            if fields[0] == "F":
                foreground = fields[1]
                focus = fields[2] if len(fields) > 2 else None
            elif fields[0] == "W" and len(fields) == 15:
                w = Window(fields)
                tops.append(w)
                by_hwnd[w.hwnd] = w
            elif fields[0] == "C" and len(fields) == 13:
                c = Child(fields)
                top = by_hwnd.get(c.parent)
                if top is None:  # a grandchild: attach to the last top-level window
                    top = tops[-1] if tops else None
                if top is not None:
                    top.children.append(c)
        self.foreground, self.focus = foreground, focus
        return tops

    def processes(self, exe=EXE_NAME):
        pids = []
        for line in self.command("procs").split("\n"):
            if "\t" in line:
                pid, name = line.split("\t", 1)
                if name.lower() == exe.lower():
                    pids.append(int(pid))
        return pids

    def program_windows(self, visible_only=True):
        return [w for w in self.windows() if w.exe.lower() == EXE_NAME.lower()
                and (w.visible or not visible_only) and w.cls.lower() not in ("ime",)]

    def post(self, hwnd, msg, wp=0, lp=0):
        return self.command(f"post {hwnd} {msg} {wp} {lp}")

    def send(self, hwnd, msg, wp=0, lp=0):
        return self.command(f"send {hwnd} {msg} {wp} {lp}")

    # ---- X side ----------------------------------------------------------------------------
    def xdotool(self, *args, check_rc=False):
        r = subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
        if check_rc:
            check(r.returncode == 0, f"xdotool {' '.join(args)} failed")
        return r.stdout.strip()

    def xwindow(self, name):
        out = self.xdotool("search", "--name", "^" + re.escape(name) + "$")
        return out.split("\n")[0] if out else None

    def keys(self, names, delay_ms=25):
        """Presses X key names in order (e.g. "a", "shift+a", "ctrl+b", "Pause")."""
        for i in range(0, len(names), 500):
            self.xdotool("key", "--delay", str(delay_ms), *names[i:i + 500], check_rc=True)

    def click(self, x, y, button=1, repeat=1):
        self.xdotool("mousemove", str(x), str(y))
        time.sleep(0.05)
        args = ["click"]
        if repeat > 1:
            args += ["--repeat", str(repeat), "--delay", "80"]
        self.xdotool(*args, str(button))

    def screenshot(self, name):
        path = os.path.join(self.shots, name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def pixels(self, x, y, w, h):
        """RGB bytes of a screen rectangle, row by row."""
        shot = subprocess.run(["import", "-display", self.display, "-window", "root", "png:-"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return subprocess.run(["convert", "png:-", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                               "rgb:-"], input=shot, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout

    # ---- settings --------------------------------------------------------------------------
    def settings(self, values):
        """Replaces the program's stored settings by `values` (name -> text; a value given as
        bytes is stored as REG_BINARY, as a hand-edited registry may hold it)."""
        lines = ["Windows Registry Editor Version 5.00", "", f"[-{SETTINGS_KEY}]", ""]
        if values:
            lines.append(f"[{SETTINGS_KEY}]")
            for k, v in values.items():
                if isinstance(v, (bytes, bytearray)):
                    lines.append(f'"{k}"=hex:' + ",".join(f"{b:02x}" for b in v))
                    continue
                v = str(v).replace("\\", "\\\\").replace('"', '\\"')
                lines.append(f'"{k}"="{v}"')
        path = os.path.join(self.work, "settings.reg")
        with open(path, "w", encoding="utf-16", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
        rc = self.wine_quiet("regedit", "/S", to_windows_path(path))
        check(rc == 0, "regedit could not import the settings")

    # ---- the oracle ------------------------------------------------------------------------
    def expected(self, text, options=()):
        r = subprocess.run([self.preview, *options, "--", text], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=300)
        check(r.returncode == 0, f"preview failed: {r.stderr.decode(errors='replace')}")
        out = r.stdout.decode("utf-8")
        return out[:-1] if out.endswith("\n") else out


# ---- keys as a person types them on a US keyboard --------------------------------------------
_PLAIN = {" ": "space", ",": "comma", ".": "period", "/": "slash", ";": "semicolon",
          "'": "apostrophe", "[": "bracketleft", "]": "bracketright", "\\": "backslash",
          "-": "minus", "=": "equal", "`": "grave", "\n": "Return", "\t": "Tab"}
_SHIFTED = {"!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
            "(": "9", ")": "0", "_": "minus", "+": "equal", "{": "bracketleft",
            "}": "bracketright", "|": "backslash", ":": "semicolon", '"': "apostrophe",
            "<": "comma", ">": "period", "?": "slash", "~": "grave"}
_NAMED = {"BS": "BackSpace", "PAUSE": "Pause", "F8": "F8", "F12": "F12", "ENTER": "Return",
          "TAB": "Tab", "ESC": "Escape"}


def key_names(text):
    """The preview's TEXT notation as xdotool key names (Shift pressed for each capital/sign)."""
    names, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt == "{":
                end = text.index("}", i)
                name = text[i + 2:end]
                if name.startswith(("CTRL+", "ALT+")):  # a chord: Ctrl or Alt held around a key
                    mod, key = name.split("+", 1)
                    names.append(mod.lower() + "+" + key.lower())
                else:
                    names.append(_NAMED[name])
                i = end + 1
                continue
            c = {"n": "\n", "t": "\t", "\\": "\\"}[nxt]
            i += 1
        i += 1
        if c.isascii() and c.islower() or c.isdigit():
            names.append(c)
        elif c.isascii() and c.isupper():
            names.append("shift+" + c.lower())
        elif c in _PLAIN:
            names.append(_PLAIN[c])
        elif c in _SHIFTED:
            names.append("shift+" + _SHIFTED[c])
        else:
            raise ValueError(f"cannot type {c!r} on a US keyboard")
    return names
