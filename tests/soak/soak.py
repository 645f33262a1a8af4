#!/usr/bin/env python3
"""Random-key soak: runs tov in a pseudo-terminal, many short sessions of random keys each, and
reports every session that goes wrong.

Each session gets a fresh scratch folder of awkward files, its own HOME, a PATH that holds only
stand-ins for the outside programs (lp, lpr, make: all `true`) and SHELL=/bin/true, a random
terminal size, and random input: text, UTF-8, stray bytes, every bound key with its Shift, Ctrl
and Alt forms, runs of Esc, bracketed pastes with control characters inside, and resizes. It
ends by quitting through the menus or by TERM or HUP, and must be gone 10 s later.

A session fails on: a sanitizer report, a trap or an unexpected exit status, death by a signal,
a busy hang (CPU used, nothing drawn for 30 s), a silent hang (nothing drawn for 20 s, then
nothing drawn 15 s after Esc and Alt-V), or a session that does not end. For each failure a
folder keeps the seed, the last 200 keys, the sanitizer report, the stacks of every thread
(gdb), the last screen (libvterm) and replay.json, which --replay plays again.

Run as root, the editor runs as the user nobody, so random saves cannot land outside the
scratch folder. Standard library only, plus libvterm through ctypes.
"""
import argparse
import ctypes
import ctypes.util
import errno
import fcntl
import json
import os
import pwd
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

# ---------------------------------------------------------------- terminal screen (libvterm)


class VTermRect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


class Screen:
    """The terminal as a user would see it: every byte tov writes goes through libvterm."""

    lib = None

    def __init__(self, rows, cols):
        if Screen.lib is None:
            name = ctypes.util.find_library("vterm") or "libvterm.so.0"
            lib = ctypes.CDLL(name)
            lib.vterm_new.restype = ctypes.c_void_p
            lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
            lib.vterm_free.argtypes = [ctypes.c_void_p]
            lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
            lib.vterm_set_size.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
            lib.vterm_obtain_screen.restype = ctypes.c_void_p
            lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
            lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
            lib.vterm_screen_enable_altscreen.argtypes = [ctypes.c_void_p, ctypes.c_int]
            lib.vterm_input_write.restype = ctypes.c_size_t
            lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
            lib.vterm_screen_get_text.restype = ctypes.c_size_t
            lib.vterm_screen_get_text.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                                  ctypes.c_size_t, VTermRect]
            Screen.lib = lib
        self.rows, self.cols = rows, cols
        self.vt = Screen.lib.vterm_new(rows, cols)
        Screen.lib.vterm_set_utf8(self.vt, 1)
        self.scr = Screen.lib.vterm_obtain_screen(self.vt)
        Screen.lib.vterm_screen_enable_altscreen(self.scr, 1)
        Screen.lib.vterm_screen_reset(self.scr, 1)

    def close(self):
        if self.vt:
            Screen.lib.vterm_free(self.vt)
            self.vt = None

    def feed(self, data):
        Screen.lib.vterm_input_write(self.vt, data, len(data))

    def resize(self, rows, cols):
        self.rows, self.cols = rows, cols
        Screen.lib.vterm_set_size(self.vt, rows, cols)

    def text(self):
        out = []
        buf = ctypes.create_string_buffer(self.cols * 8 + 8)
        for r in range(self.rows):
            n = Screen.lib.vterm_screen_get_text(self.scr, buf, len(buf),
                                                 VTermRect(r, r + 1, 0, self.cols))
            out.append(buf.raw[:n].decode("utf-8", "replace").rstrip())
        return "\n".join(out)


# ---------------------------------------------------------------- keys

# xterm's bytes for the named keys, as tests/common/key_names.cc has them.
PLAIN = {
    "Esc": "\x1b", "Enter": "\r", "Tab": "\t", "S-Tab": "\x1b[Z", "BS": "\x7f", "Space": " ",
    "Up": "\x1b[A", "Down": "\x1b[B", "Right": "\x1b[C", "Left": "\x1b[D", "Home": "\x1b[H",
    "End": "\x1b[F", "Ins": "\x1b[2~", "Del": "\x1b[3~", "PgUp": "\x1b[5~", "PgDn": "\x1b[6~",
    "F1": "\x1bOP", "F2": "\x1bOQ", "F3": "\x1bOR", "F4": "\x1bOS", "F5": "\x1b[15~",
    "F6": "\x1b[17~", "F7": "\x1b[18~", "F8": "\x1b[19~", "F9": "\x1b[20~", "F10": "\x1b[21~",
    "F11": "\x1b[23~", "F12": "\x1b[24~",
}
SPECIAL = [k for k in PLAIN if k not in ("Space", "S-Tab")]
MOVES = ["Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn"]
UTF8 = ["é", "ñ", "€", "λ", "日", "本", "語", "😀", "ß", "\u0301", "\u200b", "Ω", "ü"]
# Sequences only the sanitizer build's main loop acts on (a planted abort and a planted
# use-after-free): the random mix never sends them.
PLANTED = {"abort": ["A-F12"] * 3, "uaf": ["A-F11"] * 3}


def key_bytes(name):
    """Bytes of a key name: "x", "<Enter>", "<C-Left>", "<A-x>", "<C-S-F5>"."""
    if not name.startswith("<"):
        return name.encode("utf-8", "surrogateescape")
    n = name[1:-1]
    if n in PLAIN:
        return PLAIN[n].encode()
    mod = 1
    while len(n) > 2 and n[1] == "-" and n[0] in "CAS":
        mod += {"S": 1, "A": 2, "C": 4}[n[0]]
        n = n[2:]
    if len(n) == 1:
        if mod == 5:
            return bytes([ord(n) & 0x1F])
        if mod == 3:
            return b"\x1b" + n.encode()
        return n.encode()
    base = PLAIN[n]
    m = str(mod)
    if len(base) == 3 and base[1] in "[O":
        return ("\x1b[1;" + m + base[2]).encode()
    if base.endswith("~"):
        return (base[:-1] + ";" + m + "~").encode()
    return base.encode()


def random_text(rng, n):
    out = []
    for _ in range(n):
        p = rng.random()
        if p < 0.75:
            out.append(chr(rng.randint(32, 126)))
        elif p < 0.85:
            out.append(rng.choice(UTF8))
        else:
            out.append(rng.choice(["\n", "\r", "\t", "\x1b", "\x01", "\x08", "\x7f", "\x00",
                                   "\r\n", "\x1b[A", "\x1b[201"]))
    return "".join(out)


def random_event(rng):
    """One input event: ("k", name, bytes) or ("r", rows, cols)."""
    p = rng.random()
    if p < 0.30:
        c = chr(rng.randint(32, 126))
        return ("k", c, c.encode())
    if p < 0.35:
        c = rng.choice(UTF8)
        return ("k", c, c.encode())
    if p < 0.36:
        b = bytes([rng.randint(0x80, 0xFF)])
        return ("k", "<0x%02x>" % b[0], b)
    if p < 0.66:
        k = rng.choice(SPECIAL if rng.random() < 0.6 else MOVES)
        mods = rng.choice(["", "", "", "S-", "C-", "A-", "C-S-", "A-S-"])
        if k in ("Esc", "Enter", "Tab", "BS"):
            mods = ""
        if mods.startswith("A") and k in ("F11", "F12"):
            mods = ""
        name = "<" + mods + k + ">"
        return ("k", name, key_bytes(name))
    if p < 0.74:
        name = "<C-" + chr(rng.randint(ord("a"), ord("z"))) + ">"
        return ("k", name, key_bytes(name))
    if p < 0.82:
        name = "<A-" + rng.choice("abcdefghijklmnopqrstuvwxyz0123456789") + ">"
        return ("k", name, key_bytes(name))
    if p < 0.86:
        n = rng.randint(1, 4)
        return ("k", "<Esc>" * n, b"\x1b" * n)
    if p < 0.93:
        c = rng.choice("ynYN\r")
        return ("k", "<Enter>" if c == "\r" else c, c.encode())
    if p < 0.97:
        name = rng.choice(["<Enter>", "<Tab>", "<BS>", "<Del>"])
        return ("k", name, key_bytes(name))
    if p < 0.99:
        text = random_text(rng, rng.choice([1, 5, 40, 300]))
        data = b"\x1b[200~" + text.encode("utf-8") + b"\x1b[201~"
        return ("k", "<paste %d>" % len(data), data)
    rows = rng.choice([3, 4, 5, 8, 12, 25, 40, 70, rng.randint(3, 70)])
    cols = rng.choice([10, 11, 20, 40, 80, 132, 220, rng.randint(10, 220)])
    return ("r", rows, cols)


# ---------------------------------------------------------------- the scratch folder


def make_scratch(root, seed):
    """A folder of awkward files, the same for the same seed. Answers the names to open."""
    rng = random.Random(seed)
    os.makedirs(root)
    files = {
        "crlf.txt": b"first line\r\nsecond\r\n\r\nlast\r\n",
        "tabs.c": b"int main()\n{\n\treturn 0;\t/* tab */\n}\n\t\t\n",
        "utf8.txt": "café ñandú €100 λ 日本語 😀 e\u0301\n".encode() * 3,
        "invalid.bin": bytes(rng.randrange(256) for _ in range(600)),
        "long.txt": b"x" * 100 + b"\n" + (b"abcdefghij" * 4000) + b"\nend\n",
        "empty.txt": b"",
        "nonl.txt": b"no final newline",
        "mixed.txt": b"lf\ncrlf\r\ncr\rcrcrlf\r\r\n\x1a",
        "Makefile": b"all:\n\ttrue\n",
        "LOG.TXT": b"tabs.c:3:5: error: x\nutf8.txt:2: warning\nnone.c:9:1: y\n",
        "esc\x1b[31mname.txt": b"a file whose name holds control bytes\n",
        "a" * 200 + ".txt": b"a long name\n",
        "zZ.txt": b"zebra Zulu zz ZZ az Az\n",
    }
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    os.mkdir(os.path.join(root, "folder"))
    with open(os.path.join(root, "folder", "inner.txt"), "wb") as f:
        f.write(b"inside\n")
    os.mkdir(os.path.join(root, "home"))
    bin_dir = os.path.join(root, "bin")
    os.mkdir(bin_dir)
    for prog in ("lp", "lpr", "make"):
        os.symlink("/bin/true", os.path.join(bin_dir, prog))
    os.mkdir(os.path.join(root, "san"))
    names = [n for n in files if rng.random() < 0.5]
    rng.shuffle(names)
    return names[: rng.randint(0, 4)]


def drop_to(user, path):
    for dirpath, dirnames, filenames in os.walk(path):
        os.lchown(dirpath, user.pw_uid, user.pw_gid)
        for n in dirnames + filenames:
            os.lchown(os.path.join(dirpath, n), user.pw_uid, user.pw_gid)


# ---------------------------------------------------------------- one session

QUIET_SYNC = 0.02      # keys are sent in bursts; between bursts the screen settles this long
BURST = 12
SILENT_AFTER = 20.0    # nothing drawn this long: probe with Esc and Alt-V
PROBE_WAIT = 15.0
BUSY_AFTER = 30.0      # nothing drawn this long while the CPU is busy: a busy hang
END_WITHIN = 10.0


class Session:
    def __init__(self, args, plan, folder, user):
        self.args, self.plan, self.folder, self.user = args, plan, folder, user
        self.rows, self.cols = plan["rows"], plan["cols"]
        self.screen = Screen(self.rows, self.cols)
        self.output = bytearray()
        self.last_output = time.monotonic()
        self.sent = []          # names of the keys sent, for the report
        self.status = None
        self.master = -1

    # -- the child
    def start(self):
        env = {
            "TERM": "xterm-256color", "LANG": "C.UTF-8", "HOME": os.path.join(self.folder, "home"),
            "PATH": os.path.join(self.folder, "bin"), "SHELL": "/bin/true",
            "ASAN_OPTIONS": "detect_leaks=1:log_path=%s/san/asan:abort_on_error=0" % self.folder,
            "UBSAN_OPTIONS": "print_stacktrace=1:log_path=%s/san/ubsan" % self.folder,
            "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % self.args.lsan_supp,
        }
        argv = [self.args.tov] + self.plan["files"]
        pid, master = os.forkpty()
        if pid == 0:
            try:
                os.chdir(self.folder)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", self.rows, self.cols, 0, 0))
                if self.user:
                    os.setgroups([])
                    os.setgid(self.user.pw_gid)
                    os.setuid(self.user.pw_uid)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.master = pid, master
        os.set_blocking(master, False)

    def alive(self):
        if self.status is not None:
            return False
        try:
            p, st = os.waitpid(self.pid, os.WNOHANG)
        except ChildProcessError:
            return False
        if p == self.pid:
            self.status = st
            return False
        return True

    def tty_modes(self):
        """The terminal's input modes as tov left them: a hang with the line discipline back in
        canonical mode is keys held until a newline, not a dead editor."""
        if self.master < 0:
            return ""
        try:
            lflag = termios.tcgetattr(self.master)[3]
        except termios.error:
            return ""
        return " ".join(n for n in ("ICANON", "ECHO", "ISIG", "IEXTEN")
                        if lflag & getattr(termios, n)) or "raw"

    def cpu_seconds(self):
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            return 0.0

    def pump(self, wait):
        """Reads what tov wrote, waiting up to `wait` seconds for the first byte."""
        if self.master < 0:
            time.sleep(wait)
            return 0
        got = 0
        while True:
            r, _, _ = select.select([self.master], [], [], wait)
            if not r:
                return got
            try:
                data = os.read(self.master, 65536)
            except OSError as e:
                if e.errno == errno.EAGAIN:
                    return got
                return got  # EIO: the child is gone
            if not data:
                return got
            got += len(data)
            self.output += data
            del self.output[:-262144]
            self.screen.feed(data)
            self.last_output = time.monotonic()
            wait = 0

    def settle(self, quiet, limit):
        end = time.monotonic() + limit
        while time.monotonic() < end and self.pump(quiet):
            pass

    def write(self, data):
        if self.master < 0:
            return
        end = time.monotonic() + 5
        while data and time.monotonic() < end:
            try:
                n = os.write(self.master, data)
                data = data[n:]
            except BlockingIOError:
                self.pump(0.01)
            except OSError:
                return

    def send(self, ev):
        if ev[0] == "r":
            self.rows, self.cols = ev[1], ev[2]
            self.sent.append("<resize %dx%d>" % (ev[1], ev[2]))
            fcntl.ioctl(self.master, termios.TIOCSWINSZ,
                        struct.pack("HHHH", self.rows, self.cols, 0, 0))
            self.screen.resize(self.rows, self.cols)
        else:
            self.sent.append(ev[1])
            self.write(ev[2] if isinstance(ev[2], bytes) else bytes.fromhex(ev[2]))

    # -- watching for hangs while keys go in: None, or the failure's name
    def hang_check(self):
        idle = time.monotonic() - self.last_output
        if idle < SILENT_AFTER:
            return None
        cpu0, t0 = self.cpu_seconds(), time.monotonic()
        self.pump(1.0)
        if time.monotonic() - self.last_output < 1.0:
            return None
        busy = self.cpu_seconds() - cpu0 > 0.5 * (time.monotonic() - t0)
        if busy:
            while self.alive() and time.monotonic() - self.last_output < BUSY_AFTER:
                self.pump(0.5)
            if not self.alive():
                return None
            if time.monotonic() - self.last_output >= BUSY_AFTER:
                return "busy hang (CPU used, nothing drawn for %d s)" % BUSY_AFTER
            return None
        for name in ["<Esc>", "<Esc>", "<Esc>", "<A-v>"]:
            self.send(("k", name, key_bytes(name)))
            self.pump(0.2)
        end = time.monotonic() + PROBE_WAIT
        while self.alive() and time.monotonic() < end:
            if self.pump(0.5):
                return None
        if not self.alive():
            return None
        return "silent hang (nothing drawn for %d s, nothing %d s after Esc and Alt-V)" % (
            SILENT_AFTER, PROBE_WAIT)

    # -- ending it
    def end(self, how):
        start = time.monotonic()
        deadline = start + END_WITHIN
        if how == "term":
            os.kill(self.pid, signal.SIGTERM)
        elif how == "hup":
            os.kill(self.pid, signal.SIGHUP)
        elif how == "hup-close":
            os.close(self.master)
            self.master = -1
        rounds = 0
        repeats, answered = 0, None  # "n"s sent in a row to one unchanged screen
        while self.alive() and time.monotonic() < deadline:
            if how != "quit":
                self.pump(0.1)
                continue
            screen = self.screen.text()
            # A question's box offers "N-no" (on a narrow screen its words wrap); the help's
            # page on message boxes quotes "Save file?" and "Y-yes, N-no", which no "n"
            # answers. Each view of a changed file asks in turn, so one screen may take several
            # answers, but not without end.
            question = ("Save file?" in screen or "N-no" in screen) and "Y-yes, N-no" not in screen
            if question and repeats < 8:
                repeats = repeats + 1 if screen == answered else 1
                answered = screen
                self.send(("k", "n", b"n"))
            else:
                # Esc closes a box, list or menu; Space passes a notice that takes only Space.
                name = ["<Esc>", "<Space>", "<A-x>"][rounds % 3]
                self.send(("k", name, key_bytes(name)))
                rounds += 1
                repeats = 0
            round_end = time.monotonic() + 0.2
            self.settle(0.05, 0.3)
            while self.alive() and time.monotonic() < round_end:
                self.pump(0.05)
        self.pump(0)
        return self.alive()


def gdb_stacks(pid):
    gdb = shutil.which("gdb")
    if not gdb:
        return "(gdb not found)\n"
    try:
        r = subprocess.run([gdb, "-batch", "-nx", "-p", str(pid), "-ex", "thread apply all bt"],
                           capture_output=True, text=True, timeout=60)
        return r.stdout + r.stderr
    except subprocess.TimeoutExpired:
        return "(gdb timed out)\n"


def describe_status(st, how):
    """None when the way the process ended fits the way the session ended it."""
    if os.WIFSIGNALED(st):
        sig = os.WTERMSIG(st)
        if (how == "term" and sig == signal.SIGTERM) or (how.startswith("hup")
                                                           and sig == signal.SIGHUP):
            return None
        return "death by signal %d (%s)" % (sig, signal.Signals(sig).name)
    code = os.WEXITSTATUS(st)
    # A request to end from outside ends tov at once with 128 + the signal's number.
    want = {"quit": 0, "self": 0, "term": 128 + signal.SIGTERM, "hup": 128 + signal.SIGHUP,
            "hup-close": 128 + signal.SIGHUP}[how]
    return None if code == want else "exit status %d" % code


def run_session(args, plan, index, out_dir, user):
    """Runs one session; answers (failure text or None, keys sent)."""
    folder = tempfile.mkdtemp(prefix="tov-soak-", dir=args.scratch)
    shutil.rmtree(folder)
    plan["files"] = make_scratch(folder, plan["seed"])
    if plan.get("plant"):
        plan["files"] = []  # no notice at start-up may take the planted keys
    if user:
        drop_to(user, folder)
    s = Session(args, plan, folder, user)
    s.start()
    s.pump(10)  # the first screen
    s.settle(0.1, 5)
    failure = None
    how = plan["end"]
    events = plan["events"]
    sent = 0
    for i, ev in enumerate(events):
        if not s.alive():
            how = "self"
            break
        s.send(ev)
        sent += 1
        if i % BURST == BURST - 1:
            s.settle(QUIET_SYNC, 1.0)
        else:
            s.pump(0)
        failure = s.hang_check()
        if failure:
            break
    if not failure and s.alive():
        s.settle(QUIET_SYNC, 1.0)
        # The keys may have quit it already: the screen is given back (the alternate screen
        # left) while the sanitizers' exit checks still run. Such a session ended itself.
        if s.output.rfind(b"\x1b[?1049l") > s.output.rfind(b"\x1b[?1049h"):
            end = time.monotonic() + 5
            while s.alive() and time.monotonic() < end:
                s.pump(0.1)
            if not s.alive():
                how = "self"
    if not failure and s.alive():
        if s.end(how):
            failure = "session did not end within %d s of %s" % (END_WITHIN, how)
    stacks = ""
    modes = ""
    if s.alive():
        modes = s.tty_modes()
        stacks = gdb_stacks(s.pid)
        os.kill(s.pid, signal.SIGKILL)
        os.waitpid(s.pid, 0)
    if not failure and s.status is not None:
        failure = describe_status(s.status, how)
    text = bytes(s.output).decode("utf-8", "replace")
    if "A critical error occurred" in text and how in ("quit", "self"):
        failure = "trapped (critical report)" + ("; " + failure if failure else "")
    reports = ""
    san = os.path.join(folder, "san")
    for name in sorted(os.listdir(san)) if os.path.isdir(san) else []:
        with open(os.path.join(san, name), errors="replace") as f:
            body = f.read()
        reports += "== %s\n%s\n" % (name, body or "(empty: the process died while writing it)")
    if reports:
        failure = "sanitizer report" + ("; " + failure if failure else "")
    if failure:
        keep = os.path.join(out_dir, "fail-%d-%s" % (plan["seed"], index))
        os.makedirs(keep, exist_ok=True)
        with open(os.path.join(keep, "summary.txt"), "w") as f:
            f.write("failure: %s\nseed: %d (run seed %d, session %s)\nended by: %s\n"
                    "tov pid %d, wait status %s\n"
                    "terminal at start: %dx%d\nfiles: %r\nkeys sent: %d\n" % (
                        failure, plan["seed"], args.seed, index, how, s.pid, s.status, plan["rows"],
                        plan["cols"], plan["files"], sent))
            if modes:
                f.write("terminal modes at the end: %s\n" % modes)
        with open(os.path.join(keep, "keys.txt"), "w") as f:
            f.write("\n".join(s.sent[-200:]) + "\n")
        with open(os.path.join(keep, "sanitizer.txt"), "w") as f:
            f.write(reports or "(no sanitizer report)\n")
        with open(os.path.join(keep, "stacks.txt"), "w") as f:
            f.write(stacks or "(the process had ended: see the sanitizer report)\n")
        with open(os.path.join(keep, "screen.txt"), "w") as f:
            f.write(s.screen.text() + "\n")
        with open(os.path.join(keep, "output.txt"), "w") as f:
            f.write(text[-20000:])
        replay = dict(plan)
        replay["events"] = [[e[0], e[1], e[2].hex()] if e[0] == "k" else list(e)
                            for e in events]
        with open(os.path.join(keep, "replay.json"), "w") as f:
            json.dump(replay, f)
        failure = "%s (kept in %s)" % (failure, keep)
    s.screen.close()
    if s.master >= 0:
        os.close(s.master)
    shutil.rmtree(folder, ignore_errors=True)
    return failure, sent


def make_plan(seed, keys, plant):
    srng = random.Random(seed)
    events = [random_event(srng) for _ in range(keys)]
    if plant:
        events[0:0] = [("k", "<" + n + ">", key_bytes("<" + n + ">")) for n in PLANTED[plant]]
    return {
        "seed": seed,
        "rows": srng.choice([25, 24, 40, 10, srng.randint(3, 70)]),
        "cols": srng.choice([80, 132, 40, srng.randint(10, 220)]),
        "end": srng.choice(["quit"] * 6 + ["term", "hup", "hup-close"]),
        "events": events,
        "plant": plant,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--tov", required=True, help="the sanitizer build's tov")
    ap.add_argument("--keys", type=int, default=0, help="stop after this many keys")
    ap.add_argument("--seconds", type=float, default=0, help="stop after this long")
    ap.add_argument("--minutes", type=float, default=0, help="stop after this long")
    ap.add_argument("--seed", type=int, default=None, help="the run's seed (random when absent)")
    ap.add_argument("--session-keys", type=int, default=600, help="most keys in one session")
    ap.add_argument("--out", default="soak-out", help="folder for what failures keep")
    ap.add_argument("--scratch", default=None, help="where the sessions' folders go")
    ap.add_argument("--replay", default=None, help="a replay.json to play again")
    ap.add_argument("--plant", choices=sorted(PLANTED), default=None,
                    help="send the key sequence of a fault only the sanitizer build has")
    ap.add_argument("--max-failures", type=int, default=5)
    ap.add_argument("--end", choices=["mix", "quit", "term", "hup", "hup-close"], default="mix",
                    help="how sessions end: a mix, or always one way")
    ap.add_argument("--lsan-supp", default=os.path.join(here, "..", "lsan.supp"))
    args = ap.parse_args()
    args.tov = os.path.abspath(args.tov)
    args.out = os.path.abspath(args.out)
    args.lsan_supp = os.path.abspath(args.lsan_supp)
    os.makedirs(args.out, exist_ok=True)
    args.scratch = tempfile.mkdtemp(prefix="tov-soak-run-", dir=args.scratch)
    os.chmod(args.scratch, 0o755)
    user = None
    if os.geteuid() == 0:
        user = pwd.getpwnam("nobody")
        # The build may sit where nobody cannot reach it (under /root): the program, its help
        # file and the leak suppressions go beside the sessions' folders.
        copy = os.path.join(args.scratch, "prog")
        os.mkdir(copy)
        for src in [args.tov, os.path.join(os.path.dirname(args.tov), "tov.hlp"), args.lsan_supp]:
            if os.path.exists(src):
                shutil.copy(src, copy)
        args.tov = os.path.join(copy, os.path.basename(args.tov))
        args.lsan_supp = os.path.join(copy, os.path.basename(args.lsan_supp))
        os.chmod(copy, 0o755)
    args.seconds += 60 * args.minutes
    if args.seed is None and os.environ.get("SOAK_SEED"):
        args.seed = int(os.environ["SOAK_SEED"])
    if args.seed is None:
        args.seed = int.from_bytes(os.urandom(4), "little")
    if not args.keys and not args.seconds:
        args.keys = 10000
    try:
        if args.replay:
            return replay(args, user)
        return soak(args, user)
    finally:
        shutil.rmtree(args.scratch, ignore_errors=True)


def replay(args, user):
    with open(args.replay) as f:
        plan = json.load(f)
    plan["events"] = [(e[0], e[1], bytes.fromhex(e[2])) if e[0] == "k" else tuple(e)
                      for e in plan["events"]]
    args.seed = plan["seed"]
    print("replaying session seed %d: %d keys, %dx%d, ended by %s" % (
        plan["seed"], len(plan["events"]), plan["rows"], plan["cols"], plan["end"]), flush=True)
    failure, _ = run_session(args, plan, "replayed", args.out, user)
    print("replay: " + (failure or "no failure"), flush=True)
    return 1 if failure else 0


def soak(args, user):
    rng = random.Random(args.seed)
    print("soak seed %d (replay a run with SOAK_SEED=%d)" % (args.seed, args.seed), flush=True)
    start = time.monotonic()
    keys = sessions = 0
    failures = []
    while True:
        elapsed = time.monotonic() - start
        if args.keys and keys >= args.keys:
            break
        if args.seconds and elapsed >= args.seconds:
            break
        if len(failures) >= args.max_failures:
            break
        n = rng.randint(20, max(20, args.session_keys))
        if args.keys:
            n = min(n, max(1, args.keys - keys))
        plan = make_plan(rng.getrandbits(31), n, args.plant)
        if args.end != "mix":
            plan["end"] = args.end
        failure, sent = run_session(args, plan, sessions, args.out, user)
        keys += sent
        sessions += 1
        if failure:
            failures.append(failure)
            print("session %d (seed %d): %s" % (sessions, plan["seed"], failure), flush=True)
    elapsed = time.monotonic() - start
    print("soak seed %d: %d sessions, %d keys in %.0f s (%.0f keys/s), %d failed" % (
        args.seed, sessions, keys, elapsed, keys / elapsed if elapsed else 0, len(failures)),
        flush=True)
    for f in failures:
        print("  FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
