#!/usr/bin/env python3
"""End-to-end benchmark of `ombel-export export` through the stand-in host, packing included.

    scripts/bench-export.py [--build build/bench] [--sizes 1000,10000] [--baseline REV]
                            [--old-host-up-to 10000] [--cpus 0,1] [--host-delay SECONDS] [--work DIR]

For each size it generates a library (scripts/make-large-library.py: 500-note folders, 3 KB of text,
a 30 KB picture in one note of 20) and exports it three ways, each in a process of its own:
  new        this tree's exporter and host (the build folder given)
  old+host   the baseline's exporter with this tree's host, which tells the exporter's own cost
  old        the baseline's exporter and host, as before the change
The baseline is built from REV (by default the commit before the bundle was deflated in parallel)
in WORK/baseline-REV. The old host reads its whole library on every call, so its time grows with the
square of the notes: it runs only up to --old-host-up-to notes.

Measured with getrusage through wait4 (never /proc): wall time; the exporter's own CPU, which is the
CPU of the exporter and its hosts less the hosts' own (OMBEL_STAND_IN_USAGE_LOG); the hosts' CPU;
the peak resident size of the exporter (wait4 gives the largest of the exporter and its hosts; the
hosts' largest is shown beside it, though on Linux a host's figure starts from the exporter's size
when it was spawned, since exec keeps the high-water mark of the memory it replaces); the bundle's
size. The host's index of a library is written
before the runs (a step that Notes has no counterpart of), so the runs measure answering only.
Every figure of the new code comes with its ratio to the baseline of the same run, and with more
than one size the peak's growth per note between the smallest and the largest. With --cpus the
exports run under `taskset -c` (Linux).

Overlap is the wall time against the hosts' own time: their CPU, plus --host-delay for each call.
The stand-in answers a call in a few milliseconds, where Notes takes far longer, so with no delay
the exporter's share of the wall time looks larger than a user would ever see it; --host-delay
makes the host wait that long before each answer (the library's delaySeconds), as Notes does.
"""
import argparse
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tarfile
import time
import zipfile

root = pathlib.Path(__file__).resolve().parent.parent


def default_baseline():
    added = subprocess.run(
        ["git", "-C", str(root), "log", "--diff-filter=A", "--format=%H", "--",
         "Sources/NotesExport/Export/ParallelDeflate.cpp"],
        capture_output=True, text=True, check=True).stdout.split()
    if not added:
        sys.exit("bench-export: no commit adds ParallelDeflate.cpp; name the baseline with --baseline")
    return added[-1] + "^"


def build_baseline(revision, work, jobs):
    commit = subprocess.run(["git", "-C", str(root), "rev-parse", "--short", revision],
                            capture_output=True, text=True, check=True).stdout.strip()
    folder = work / ("baseline-" + commit)
    programs = folder / "build" / "bin"
    if (programs / "ombel-export").exists() and (programs / "ombel-stand-in-host").exists():
        return commit, programs
    source = folder / "src"
    shutil.rmtree(folder, ignore_errors=True)
    source.mkdir(parents=True)
    print(f"Building the baseline {commit} in {folder} (a few minutes)...", flush=True)
    archive = subprocess.run(["git", "-C", str(root), "archive", "--format=tar", commit],
                             capture_output=True, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
        tar.extractall(source)
    subprocess.run(["cmake", "-S", str(source), "-B", str(folder / "build"), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DOMBEL_BUILD_TESTS=OFF", "-DOMBEL_BUILD_APP=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(folder / "build"), "-j", str(jobs), "--target", "ombel-export",
                    "ombel-stand-in-host"], check=True, stdout=subprocess.DEVNULL)
    return commit, programs


def rss_bytes(maxrss):
    # ru_maxrss is in kilobytes on Linux and in bytes on macOS.
    return maxrss if sys.platform == "darwin" else maxrss * 1024


def host_usage(log):
    cpu, peak, calls = 0.0, 0, 0
    if log.exists():
        for line in log.read_text().splitlines():
            user, system, maxrss = line.split()
            cpu += float(user) + float(system)
            peak = max(peak, rss_bytes(int(maxrss)))
            calls += 1
    return cpu, peak, calls


def export(label, exporter, host, library, home, work, cpus):
    out = work / f"{label}.zip"
    usage = work / f"{label}-usage.log"
    tmp = work / f"{label}-tmp"
    for path in (out, usage):
        path.unlink(missing_ok=True)
    shutil.rmtree(tmp, ignore_errors=True)
    tmp.mkdir()
    environment = dict(os.environ, HOME=str(home), TMPDIR=str(tmp), OMBEL_OSASCRIPT=str(host),
                       OMBEL_NOTES_LIBRARY=str(library), OMBEL_STAND_IN_USAGE_LOG=str(usage), TZ="Europe/Berlin")
    command = [str(exporter), "export", "--zone", "Europe/Berlin", "--out", str(out)]
    if cpus:
        command = ["taskset", "-c", cpus] + command
    started = time.monotonic()
    process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, rusage = os.wait4(process.pid, 0)
    wall = time.monotonic() - started
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench-export: the {label} export failed: {error}")
    hosts_cpu, hosts_peak, calls = host_usage(usage)
    total_cpu = rusage.ru_utime + rusage.ru_stime
    shutil.rmtree(tmp, ignore_errors=True)
    return {
        "wall": wall,
        "total_cpu": total_cpu,
        "hosts_cpu": hosts_cpu if usage.exists() else None,
        "exporter_cpu": total_cpu - hosts_cpu if usage.exists() else None,
        "peak": rss_bytes(rusage.ru_maxrss),
        "hosts_peak": hosts_peak if usage.exists() else None,
        "calls": calls,
        "zip": out.stat().st_size,
        "out": out,
    }


def same_files(first, second):
    """The bundles' files are the same, the manifest's time and duration aside.

    The files are read a piece at a time: every later export is spawned from this process, and on Linux
    a program started through vfork and exec inherits the peak resident size of this process, which
    would then stand in for the exporter's own.
    """
    mask = re.compile(rb'("exported_at": )"[^"]*"|("seconds": )[0-9.]+')
    with zipfile.ZipFile(first) as a, zipfile.ZipFile(second) as b:
        names = sorted(a.namelist())
        if names != sorted(b.namelist()):
            return False
        for name in names:
            if name == "manifest.json":
                if mask.sub(rb"\1\2X", a.read(name)) != mask.sub(rb"\1\2X", b.read(name)):
                    return False
                continue
            with a.open(name) as left, b.open(name) as right:
                while True:
                    piece = left.read(1 << 20)
                    if piece != right.read(1 << 20):
                        return False
                    if not piece:
                        break
    return True


def ratio(new, old):
    return f"{new / old:.2f}x" if old else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(root / "build" / "bench"))
    parser.add_argument("--sizes", default="1000,10000")
    parser.add_argument("--baseline")
    parser.add_argument("--old-host-up-to", type=int, default=10000)
    parser.add_argument("--cpus")
    parser.add_argument("--work", default=str(root / "build" / "bench-export"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--host-delay", type=float, default=0.0)
    arguments = parser.parse_args()

    work = pathlib.Path(arguments.work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    new = pathlib.Path(arguments.build).resolve() / "bin"
    commit, old = build_baseline(arguments.baseline or default_baseline(), work, arguments.jobs)
    delayed = arguments.host_delay > 0
    # A library that delays its answers says so in its name, so that it is never taken for one that does not.
    delay_suffix = f"-delay-{arguments.host_delay:g}" if delayed else ""
    delay_arguments = ["--host-delay", str(arguments.host_delay)] if delayed else []
    rows = []
    for size in [int(size) for size in arguments.sizes.split(",")]:
        library = work / f"library-{size}{delay_suffix}.json"
        if not library.exists():
            print(f"Generating {library.name}...", flush=True)
            subprocess.run([sys.executable, str(root / "scripts" / "make-large-library.py"), str(size),
                            str(library)] + delay_arguments, check=True)
        home = work / f"home-{size}"
        subprocess.run([str(new / "ombel-stand-in-host"), "--write-pins-database", str(home), "--library",
                        str(library)], check=True, stdout=subprocess.DEVNULL)
        # The host writes its index only for a library older than a second.
        time.sleep(max(0.0, library.stat().st_mtime + 2 - time.time()))
        subprocess.run([str(new / "ombel-export"), "folders"], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, OMBEL_OSASCRIPT=str(new / "ombel-stand-in-host"),
                                OMBEL_NOTES_LIBRARY=str(library), HOME=str(home)))
        print(f"Exporting {size:,} notes...", flush=True)
        runs = {"new": export("new", new / "ombel-export", new / "ombel-stand-in-host", library, home, work,
                              arguments.cpus),
                "old+host": export("old-new-host", old / "ombel-export", new / "ombel-stand-in-host", library,
                                   home, work, arguments.cpus)}
        if size <= arguments.old_host_up_to:
            runs["old"] = export("old", old / "ombel-export", old / "ombel-stand-in-host", library, home, work,
                                 arguments.cpus)
        rows.append((size, runs, same_files(runs["new"]["out"], runs["old+host"]["out"])))

    print(f"\nbaseline {commit}; seconds, MB; ratio = new / baseline"
          + (f"; on CPUs {arguments.cpus}" if arguments.cpus else "")
          + (f"; the host waits {arguments.host_delay:g} s before each answer" if delayed else ""))
    print(f"{'notes':>8} {'run':>9} {'wall':>8} {'exp.cpu':>8} {'host.cpu':>9} {'peak':>7} {'hosts.pk':>8} "
          f"{'zip':>8}")
    for size, runs, same in rows:
        for label, run in runs.items():
            exporter = run["exporter_cpu"]
            hosts = run["hosts_cpu"]
            if label == "old":
                # The old host writes no usage log; its exporter costs what it cost beside the new host.
                exporter = runs["old+host"]["exporter_cpu"]
                hosts = run["total_cpu"] - exporter
            print(f"{size:>8} {label:>9} {run['wall']:8.2f} {exporter:8.2f} {hosts:9.2f} "
                  f"{run['peak'] / 1e6:7.1f} {(run['hosts_peak'] or 0) / 1e6:8.1f} {run['zip'] / 1e6:8.2f}")
        n, b = runs["new"], runs["old+host"]
        line = (f"{size:>8} {'ratios':>9}  exporter CPU {ratio(n['exporter_cpu'], b['exporter_cpu'])}, "
                f"peak {ratio(n['peak'], b['peak'])}, zip {ratio(n['zip'], b['zip'])}, wall beside the new host "
                f"{ratio(n['wall'], b['wall'])}")
        if "old" in runs:
            o = runs["old"]
            line += (f"; against the old host: wall {ratio(n['wall'], o['wall'])}, host CPU "
                     f"{ratio(n['hosts_cpu'], o['total_cpu'] - b['exporter_cpu'])}")
        print(line)
        overlap = {label: run["wall"] / (run["hosts_cpu"] + run["calls"] * arguments.host_delay)
                   for label, run in runs.items() if label != "old"}
        print(f"{'':>8} {'':>9}  overlap: wall {overlap['new']:.2f}x the hosts' own time "
              f"({n['calls']} calls), baseline {overlap['old+host']:.2f}x")
        print(f"{'':>8} {'':>9}  files inside the bundles {'the same' if same else 'DIFFER'}")
        if n["hosts_peak"] and n["hosts_peak"] >= n["peak"]:
            print(f"{'':>8} {'':>9}  (a host's peak is the larger: the exporter's own peak is at most that)")
    if len(rows) > 1:
        (small, first, _), (large, last, _) = rows[0], rows[-1]
        growth = {label: (last[label]["peak"] - first[label]["peak"]) / (large - small)
                  for label in ("new", "old+host")}
        print(f"\npeak growth from {small:,} to {large:,} notes, bytes a note: new {growth['new']:.0f}, "
              f"baseline {growth['old+host']:.0f}")
    if not all(same for _, _, same in rows):
        sys.exit(1)


if __name__ == "__main__":
    main()
