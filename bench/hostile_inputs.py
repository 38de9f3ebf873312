#!/usr/bin/env python3
"""Hostile inputs through the real show, and through its development mode.

    hostile_inputs.py table BUILD [--before PROGRAM] [--only WORD]
    hostile_inputs.py signals BUILD [--before PROGRAM]
    hostile_inputs.py reload BUILD

`table` runs the show (BUILD/demo/dozivi, or another PROGRAM beside it for a
before-and-after) once per input, each in a folder of its own holding the
built data with that one input planted, started at 99.4 s so that it ends by
itself a few frames after start-up: the time to the end (wall and processor),
the peak resident memory, the exit status and the first line said. A run
still going after 60 s is killed and shown as such.

`signals` sends SIGINT, SIGTERM and SIGHUP to the show at several moments of
its start-up (started at 90 s), with the built data and with an archive whose
ten "viN.jpg" are the stalling JPEG or a 4096 x 4096 progressive JPEG of 704
scans: the time from the signal to the end, and the status.

`reload` starts `dozivi --dev --loop` at 30 s with BUILD/bench/libswap-times.so
preloaded, which writes the time of every frame's buffer swap to a file; each
hostile file is renamed into place in turn (and the good one back after it),
and for each it prints the line the show said, the longest time between two
frames from half a second before the rename to three seconds after it, and
the show's resident memory; then two writers replace files many times a
second for ten seconds each.

Every input is made here or by BUILD/bench/planted-images from the tests'
own hostile images; the data is the build's.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent
SOUND_FINDING = HERE / "tests/fuzz/regressions/sound/mpeg-info-tag-claims-billions-of-frames"
STALLING_JPEG = HERE / "tests/fuzz/regressions/image/stalling-jpeg.jpg"
MIB = 1 << 20


def demo_xml(start, extra=""):
    return ('<demo><init><screen x="640" y="480" fullscreen="false" vsync="false"%s/></init>'
            '<stuff start="%s"><effect num="3" cam="2"/></stuff></demo>' % (extra, start))


def replace_member(archive, member, data):
    """Rewrites the archive with `member` holding `data`."""
    with zipfile.ZipFile(archive) as old:
        members = [(info, old.read(info.filename)) for info in old.infolist()]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as new:
        for info, bytes_ in members:
            new.writestr(info, data if info.filename == member else bytes_)


class Inputs:
    """The hostile files, made once into a folder of their own, by another
    process: making them takes memory that the shows started from this one
    would otherwise count as their own at their start."""

    def __init__(self, build, work):
        self.build = build
        self.dir = work / "inputs"
        self.images = self.dir / "images"
        subprocess.run([sys.executable, __file__, "inputs", str(build), str(self.dir)], check=True)

    def make(self):
        self.dir.mkdir()
        self.images.mkdir()
        subprocess.run([str(self.build / "bench/planted-images"), str(self.images)], check=True)
        shutil.copy(STALLING_JPEG, self.images / "stalling.jpg")
        data = self.build / "data"
        good = (data / "vorsel.zip").read_bytes()
        self.file("truncated.zip", good[: len(good) // 2])
        with zipfile.ZipFile(self.dir / "gib-member.zip", "w", zipfile.ZIP_DEFLATED) as z:
            with z.open("vi0.jpg", "w", force_zip64=True) as member:
                for _ in range(1024):
                    member.write(bytes(MIB))
        with zipfile.ZipFile(self.dir / "300000-members.zip", "w", zipfile.ZIP_STORED) as z:
            for i in range(300000):
                z.writestr("m%d" % i, b"")
        with zipfile.ZipFile(self.dir / "six-80-mib-members.zip", "w", zipfile.ZIP_DEFLATED) as z:
            for i in range(6):
                z.writestr("big%d.bin" % i, bytes(80 * MIB))
        stalling = self.dir / "stalling-member.zip"
        shutil.copy(data / "vorsel.zip", stalling)
        replace_member(stalling, "vi3.jpg", STALLING_JPEG.read_bytes())
        # 100,000 attributes on one element in under 1 MiB, and a sparse GiB.
        names = " ".join("a%x=''" % i for i in range(100000))
        self.file("100000-attributes.xml", demo_xml("30", " " + names).encode())
        self.sparse("gib.xml")
        self.sparse("gib.mp3")
        self.file("slow.mp3", SOUND_FINDING.read_bytes()[1:])

    def file(self, name, data):
        (self.dir / name).write_bytes(data)

    def sparse(self, name):
        with open(self.dir / name, "wb") as out:
            out.truncate(1 << 30)

    def image(self, name):
        return (self.images / name).read_bytes()


def look_with(entries):
    return ("<look><variables>%s</variables></look>" % entries).encode()


def table_rows(inputs):
    """(label, how to plant it in a show folder, extra arguments)"""
    rows = [("intact data (baseline)", None, [])]

    def image_row(label, name):
        return (label, lambda f: replace_member(f / "vorsel.zip", "vi3.jpg", inputs.image(name)), [])

    rows.append(image_row("the stalling JPEG (fuzzer finding) as vi3.jpg", "stalling.jpg"))
    for path in sorted(inputs.images.iterdir()):
        if path.name in ("stalling.jpg",):
            continue
        if path.suffix in (".jpg", ".png", ".bmp"):
            rows.append(image_row("image %s as vi3.jpg" % path.name, path.name))

    def place(name, source):
        return lambda f: shutil.copy(inputs.dir / source, f / name)

    def write(name, data):
        return lambda f: (f / name).write_bytes(data)

    def fifo(name):
        def plant(f):
            (f / name).unlink(missing_ok=True)
            os.mkfifo(f / name)
        return plant

    def zero_link(name):
        def plant(f):
            (f / name).unlink(missing_ok=True)
            os.symlink("/dev/zero", f / name)
        return plant

    def sparse(name, size):
        def plant(f):
            with open(f / name, "wb") as out:
                out.truncate(size)
        return plant

    rows += [
        ("vorsel.zip cut in half", place("vorsel.zip", "truncated.zip"), []),
        ("vorsel.zip: a member inflating to 1 GiB", place("vorsel.zip", "gib-member.zip"), []),
        ("vorsel.zip: 300,000 members", place("vorsel.zip", "300000-members.zip"), []),
        ("vorsel.zip: six members of 80 MiB (valid)", place("vorsel.zip", "six-80-mib-members.zip"), []),
        ("vorsel.zip a named pipe", fifo("vorsel.zip"), []),
        ("tulvo3.mp3 a sparse GiB", place("tulvo3.mp3", "gib.mp3"), []),
        ("tulvo3.mp3 the slow MPEG (fuzzer finding)", place("tulvo3.mp3", "slow.mp3"), []),
        ("tulvo3.mp3 a link to /dev/zero", zero_link("tulvo3.mp3"), []),
        ("demo.xml with 100,000 attributes", place("demo.xml", "100000-attributes.xml"), []),
        ("demo.xml a sparse GiB", place("demo.xml", "gib.xml"), []),
        ("look.xml malformed", write("look.xml", b"<look><variables><SWAY value="), []),
        ("look.xml of 100 MB", sparse("look.xml", 100 * 1000 * 1000), []),
        ("look.xml NaN, infinity, out of range",
         write("look.xml", look_with('<SWAY value="nan"/><FOV value="1e999"/><FOG value="-inf"/>'
                                     '<TORUSDIST value="99999"/>')), []),
        ("look.xml 100,000 unknown names",
         write("look.xml", look_with("".join("<X%d/>" % i for i in range(100000)))), []),
        ("look.xml a named pipe", fifo("look.xml"), []),
        ("look.xml a link to /dev/zero", zero_link("look.xml"), []),
        ("--window 16384x16384", None, ["--window", "16384x16384"]),
        ("--start of 100,000 digits", None, ["--start", "9" * 100000]),
        ("--start 1e309", None, ["--start", "1e309"]),
        ("--start 0x1p4", None, ["--start", "0x1p4"]),
        ("--start 1e-310", None, ["--start", "1e-310"]),
        ("--start -0 (then 99.4)", None, ["--start", "-0", "--start", "99.4"]),
        ("--start= (empty)", None, ["--start="]),
    ]
    return rows


def run(program, folder, arguments, timeout=60.0):
    """Runs until the program ends or `timeout`: (wall s, processor s, peak MiB,
    status or None when killed, first line on standard error). /usr/bin/time
    starts it and measures it: a child forked from this process would count
    this process's memory as its own until it starts the program."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    errors = folder / "stderr.txt"
    measured = folder / "time.txt"
    with open(errors, "wb") as err, open(os.devnull, "wb") as out:
        process = subprocess.Popen(["/usr/bin/time", "-f", "%e %U %S %M", "-o", str(measured),
                                    str(program)] + arguments, cwd=folder, stdout=out,
                                   stderr=err, env=env, start_new_session=True)
        try:
            process.wait(timeout=timeout)
            killed = False
        except subprocess.TimeoutExpired:
            # The program, not /usr/bin/time, which then writes its figures.
            children = Path("/proc/%d/task/%d/children" % (process.pid, process.pid))
            for child in children.read_text().split():
                os.kill(int(child), signal.SIGKILL)
            process.wait()
            killed = True
    figures = measured.read_text().split()[-4:]
    wall, user, system, peak = (float(x) for x in figures)
    lines = errors.read_bytes().decode(errors="replace").splitlines()
    first = lines[0] if lines else ""
    if len(first) > 110:
        first = first[:107] + "..."
    if len(lines) > 1:
        first += "  (+%d lines)" % (len(lines) - 1)
    code = None if killed else process.returncode
    return wall, user + system, peak / 1024.0, code, first


def show_folder(build, work, name):
    folder = work / name
    folder.mkdir()
    for file in ("vorsel.zip", "tulvo3.mp3"):
        shutil.copy(build / "data" / file, folder / file)
    (folder / "demo.xml").write_text(demo_xml("99.4"))
    return folder


def table(args):
    build = Path(args.build).resolve()
    programs = [("after", build / "demo/dozivi")]
    if args.before:
        programs.insert(0, ("before", Path(args.before).resolve()))
    with tempfile.TemporaryDirectory(prefix="dozivi-hostile-") as scratch:
        work = Path(scratch)
        inputs = Inputs(build, work)
        header = "| input |" + "".join(
            " %s: s (cpu s) | peak MiB | status, line |" % label for label, _ in programs)
        print(header)
        print("|---|" + "---|---|---|" * len(programs))
        for index, (label, plant, arguments) in enumerate(table_rows(inputs)):
            if args.only and args.only not in label:
                continue
            cells = []
            for tag, program in programs:
                folder = show_folder(build, work, "%s-%d" % (tag, index))
                if plant:
                    plant(folder)
                wall, cpu, peak, code, line = run(program, folder, arguments)
                took = ">60 (killed)" if code is None else "%.2f (%.2f)" % (wall, cpu)
                status = "killed" if code is None else str(code)
                cells.append(" %s | %.0f | %s: %s |" % (took, peak, status, line.replace("|", "/")))
                shutil.rmtree(folder, ignore_errors=True)
            print("| %s |%s" % (label, "".join(cells)), flush=True)


def signals(args):
    build = Path(args.build).resolve()
    programs = [("after", build / "demo/dozivi")]
    if args.before:
        programs.insert(0, ("before", Path(args.before).resolve()))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory(prefix="dozivi-signals-") as scratch:
        work = Path(scratch)
        inputs = Inputs(build, work)
        archives = [("the built data", None)]
        for label, name in (("ten stalling JPEGs", "stalling.jpg"),
                            ("ten 704-scan JPEGs of 4096 x 4096", "every-scan-4096.jpg")):
            archive = work / (name + ".zip")
            shutil.copy(build / "data/vorsel.zip", archive)
            with zipfile.ZipFile(archive) as old:
                members = [(info, old.read(info.filename)) for info in old.infolist()]
            with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as new:
                for info, bytes_ in members:
                    slot = info.filename.startswith("vi") and info.filename.endswith(".jpg")
                    new.writestr(info, inputs.image(name) if slot else bytes_)
            archives.append((label, archive))
        print("| program | data | signal | sent after, s | ended after the signal, s | status |")
        print("|---|---|---|---|---|---|")
        for tag, program in programs:
            for label, archive in archives:
                for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                    for delay in (0.1, 0.5, 1.0):
                        folder = show_folder(build, work, "signal")
                        (folder / "demo.xml").write_text(demo_xml("90"))
                        if archive:
                            shutil.copy(archive, folder / "vorsel.zip")
                        with open(os.devnull, "wb") as sink:
                            process = subprocess.Popen([str(program)], cwd=folder, stdout=sink,
                                                       stderr=sink, env=env)
                            time.sleep(delay)
                            sent = time.monotonic()
                            process.send_signal(number)
                            try:
                                status = process.wait(timeout=20)
                                took = "%.2f" % (time.monotonic() - sent)
                            except subprocess.TimeoutExpired:
                                process.kill()
                                process.wait()
                                took, status = ">20 (killed)", "-"
                        print("| %s | %s | %s | %.2f | %s | %s |" % (
                            tag, label, number.name, delay, took, status), flush=True)
                        shutil.rmtree(folder)


class DevShow:
    """dozivi --dev --loop in a folder of its own, its frames' swap times kept."""

    def __init__(self, build, work):
        self.folder = work / "show"
        self.folder.mkdir()
        for file in ("vorsel.zip", "tulvo3.mp3"):
            shutil.copy(build / "data" / file, self.folder / file)
        (self.folder / "demo.xml").write_text(demo_xml("30"))
        self.good = work / "good"
        self.good.mkdir()
        for file in ("vorsel.zip", "tulvo3.mp3", "demo.xml"):
            shutil.copy(self.folder / file, self.good / file)
        self.swaps = work / "swaps.txt"
        self.out = open(work / "stdout.txt", "wb")
        self.err_path = work / "stderr.txt"
        self.err = open(self.err_path, "wb")
        self.out_path = work / "stdout.txt"
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SWAP_TIMES=str(self.swaps),
                   LD_PRELOAD=str(build / "bench/libswap-times.so"))
        self.process = subprocess.Popen([str(build / "demo/dozivi"), "--dev", "--loop"],
                                        cwd=self.folder, stdout=self.out, stderr=self.err, env=env)
        while len(self.swap_times()) < 30:
            time.sleep(0.1)

    def swap_times(self):
        try:
            return [float(line) for line in self.swaps.read_text().split()]
        except (FileNotFoundError, ValueError):
            return []

    def errors(self):
        return self.err_path.read_bytes().decode(errors="replace")

    def output(self):
        return self.out_path.read_bytes().decode(errors="replace")

    def memory(self):
        fields = {}
        for line in Path("/proc/%d/status" % self.process.pid).read_text().splitlines():
            key, _, value = line.partition(":")
            fields[key] = value.strip()
        return int(fields["VmRSS"].split()[0]) / 1024.0, int(fields["VmHWM"].split()[0]) / 1024.0

    def longest_gap(self, start, end):
        times = [t for t in self.swap_times() if start <= t <= end]
        gaps = [b - a for a, b in zip(times, times[1:])]
        return (max(gaps) if gaps else end - start), len(times)

    def rename_into_place(self, name, make):
        """Makes the new file (or pipe, link, folder) beside the name, renames
        it over whatever is there, and answers the time of the rename."""
        target = self.folder / name
        temporary = self.folder / (".new-" + name)
        make(temporary)
        if target.is_dir() and not target.is_symlink():
            shutil.rmtree(target)
        elif temporary.is_dir() and not temporary.is_symlink() and target.exists():
            target.unlink()
        moment = time.monotonic()
        os.rename(temporary, target)
        return moment

    def wait_for(self, predicate, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if predicate():
                return True
            time.sleep(0.02)
        return False


def reload_cases(inputs):
    def copy(source):
        return lambda path: shutil.copy(source, path)

    def data(bytes_):
        return lambda path: path.write_bytes(bytes_)

    def fifo(path):
        os.mkfifo(path)

    def zero_link(path):
        os.symlink("/dev/zero", path)

    def folder(path):
        path.mkdir()

    d = inputs.dir
    return [
        ("vorsel.zip", "cut in half", copy(d / "truncated.zip")),
        ("vorsel.zip", "a member inflating to 1 GiB", copy(d / "gib-member.zip")),
        ("vorsel.zip", "300,000 members", copy(d / "300000-members.zip")),
        ("vorsel.zip", "six members of 80 MiB (valid)", copy(d / "six-80-mib-members.zip")),
        ("vorsel.zip", "the stalling JPEG as vi3.jpg", copy(d / "stalling-member.zip")),
        ("vorsel.zip", "a named pipe", fifo),
        ("vorsel.zip", "a folder", folder),
        ("vorsel.zip", "a link to /dev/zero", zero_link),
        ("demo.xml", "100,000 attributes", copy(d / "100000-attributes.xml")),
        ("demo.xml", "a sparse GiB", copy(d / "gib.xml")),
        ("demo.xml", "a link to /dev/zero", zero_link),
        ("tulvo3.mp3", "a sparse GiB", copy(d / "gib.mp3")),
        ("tulvo3.mp3", "the slow MPEG", copy(d / "slow.mp3")),
        ("tulvo3.mp3", "a named pipe", fifo),
        ("tulvo3.mp3", "a folder", folder),
        ("look.xml", "100 MB", sparse_file(100 * 1000 * 1000)),
        ("look.xml", "100,000 unknown names",
         data(look_with("".join("<X%d/>" % i for i in range(100000))))),
        ("look.xml", "a link to /dev/zero", zero_link),
        ("look.xml", "a named pipe", fifo),
    ]


def reload(args):
    build = Path(args.build).resolve()
    with tempfile.TemporaryDirectory(prefix="dozivi-reload-") as scratch:
        work = Path(scratch)
        inputs = Inputs(build, work)
        show = DevShow(build, work)
        time.sleep(2)
        rss, started_peak = show.memory()
        print("start-up: %.0f MiB resident, %.0f MiB at the peak" % (rss, started_peak))
        print("| file | renamed into place | what the show said | longest frame gap, ms "
              "(frames in 3.5 s) | resident MiB after |")
        print("|---|---|---|---|---|")

        def quiet_row():
            # The same span with nothing renamed: what the machine's load
            # alone does to the frames.
            moment = time.monotonic()
            time.sleep(3.0)
            gap, frames = show.longest_gap(moment - 0.5, moment + 3.0)
            print("| (none) | nothing renamed (the machine's own gaps) | | %.0f (%d) | %.0f |"
                  % (gap * 1000, frames, show.memory()[0]), flush=True)

        quiet_row()
        for name, what, make in reload_cases(inputs):
            said_before = len(show.errors())
            heard_before = len(show.output())
            moment = show.rename_into_place(name, make)
            show.wait_for(lambda: len(show.errors()) > said_before or
                          "loaded again" in show.output()[heard_before:], 10)
            time.sleep(max(0.0, moment + 3.0 - time.monotonic()))
            said = (show.errors()[said_before:] or show.output()[heard_before:]).strip()
            lines = said.count("\n") + 1 if said else 0
            said = said.splitlines()[0] if said else "(nothing)"
            if len(said) > 100:
                said = said[:97] + "..."
            if lines > 1:
                said += " (+%d lines)" % (lines - 1)
            gap, frames = show.longest_gap(moment - 0.5, moment + 3.0)
            rss, _ = show.memory()
            print("| %s | %s | %s | %.0f (%d) | %.0f |" % (name, what, said.replace("|", "/"),
                                                          gap * 1000, frames, rss), flush=True)
            # The good file back; a look.xml simply goes.
            heard_before = len(show.output())
            if name == "look.xml":
                path = show.folder / name
                if path.is_dir() and not path.is_symlink():
                    shutil.rmtree(path)
                else:
                    path.unlink()
            else:
                show.rename_into_place(name, copy_of(show.good / name))
                show.wait_for(lambda: "loaded again" in show.output()[heard_before:], 10)
            time.sleep(0.5)

        quiet_row()
        for name, interval in (("demo.xml", 0.02), ("vorsel.zip", 0.02), ("demo.xml", 0.3)):
            heard_before = len(show.output())
            said_before = len(show.errors())
            start = time.monotonic()
            variants = [demo_xml("30").encode(), demo_xml("31").encode()]
            count = 0
            while time.monotonic() - start < 10:
                if name == "demo.xml":
                    show.rename_into_place(name, lambda p: p.write_bytes(variants[count % 2]))
                else:
                    show.rename_into_place(name, copy_of(show.good / name))
                count += 1
                time.sleep(interval)
            end = time.monotonic()
            show.wait_for(lambda: "loaded again" in show.output()[heard_before:], 5)
            gap, frames = show.longest_gap(start, end)
            rss, peak = show.memory()
            loads = show.output()[heard_before:].count("loaded again")
            print("| %s | replaced %d times in 10 s (every %.0f ms) | %d loads, %d lines on "
                  "standard error | %.0f (%d) | %.0f |" % (
                      name, count, interval * 1000, loads,
                      show.errors()[said_before:].count("\n"), gap * 1000, frames, rss),
                  flush=True)
        rss, peak = show.memory()
        print("end: %.0f MiB resident, %.0f MiB at the peak (start-up's peak %.0f MiB)"
              % (rss, peak, started_peak))
        # A stop signal while a reload is under way: the archive of six 80 MiB
        # members is being checked, the show drawing beside it.
        show.rename_into_place("vorsel.zip", copy_of(inputs.dir / "six-80-mib-members.zip"))
        time.sleep(0.4)
        sent = time.monotonic()
        show.process.send_signal(signal.SIGTERM)
        status = show.process.wait(timeout=30)
        print("SIGTERM 0.4 s after a six-80-MiB archive was renamed into place (its check under "
              "way): ended %.2f s after the signal, status %d" % (time.monotonic() - sent, status))


def sparse_file(size):
    def make(path):
        with open(path, "wb") as out:
            out.truncate(size)
    return make


def copy_of(source):
    return lambda path: shutil.copy(source, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="mode", required=True)
    i = sub.add_parser("inputs")
    i.add_argument("build")
    i.add_argument("folder")
    t = sub.add_parser("table")
    t.add_argument("build")
    t.add_argument("--before")
    t.add_argument("--only")
    g = sub.add_parser("signals")
    g.add_argument("build")
    g.add_argument("--before")
    r = sub.add_parser("reload")
    r.add_argument("build")
    args = parser.parse_args()
    if args.mode == "inputs":
        inputs = Inputs.__new__(Inputs)
        inputs.build = Path(args.build)
        inputs.dir = Path(args.folder)
        inputs.images = inputs.dir / "images"
        inputs.make()
    elif args.mode == "table":
        table(args)
    elif args.mode == "signals":
        signals(args)
    else:
        reload(args)


if __name__ == "__main__":
    sys.exit(main())
