#!/usr/bin/env python3
"""The batch benchmark: quillon watermark against the libjpeg-turbo floor and ImageMagick.

Makes a deterministic corpus (photo-like 12-megapixel JPEGs with EXIF and GPS, a quarter of
them stored sideways with orientation 6) with quillon_bench_photos, and measures in one run,
side by side and at the same parallelism:

  (a) floor, half size:  djpeg -scale 1/2 FILE | cjpeg -quality 90, per file (xargs -P)
  (b) quillon watermark with the "Bench Half" preset (bench/batch-half.json: 50 %, a
      shadowed text and a translucent logo)
  (c) ImageMagick convert, the same job, decoding at reduced size (-define jpeg:size=)
  (d) quillon at full size (bench/batch-full.json) against djpeg | cjpeg at full size

and prints b/a, d/full-size floor, c/b (wall time, with the CPU time beside it) and quillon's
peak memory. Each leg runs --repeat times, the legs interleaved; the fastest run of each
counts (other work on the machine only ever adds time). On a shared machine the CPU-time
ratios are the steadier figures: a pipeline of two processes per file gets more of a busy
machine than two threads do. Standard library only.

    bench/batch.py [--build DIR] [--work DIR] [--count N] [--jobs N] [--repeat N]
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WIDTH, HEIGHT = 4000, 3000  # 12 megapixels, stored size
CORPUS_VERSION = "1"

TARGETS = {"b/a": ("<=", 1.3), "d/floor": ("<=", 1.3), "c/b": (">=", 8.0)}
PEAK_TARGET_MIB = 300.0


def fail(message):
    sys.exit(f"batch.py: {message}")


def need(program):
    path = shutil.which(program)
    if not path:
        fail(f"{program} is not installed (scripts/install-deps installs it)")
    return path


def run_measured(argv, env=None):
    """Runs a command; answers (wall seconds, CPU seconds, peak resident MiB of the command
    itself). The CPU time includes the processes the command waited for (xargs' children)."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # wait4 gives the usage of this child alone, its peak resident size included.
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    process.stderr.close()
    if process.returncode != 0:
        fail(f"{' '.join(argv[:3])}... exited with {process.returncode}:\n{stderr.decode(errors='replace')}")
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def make_corpus(generator, folder, count):
    stamp = os.path.join(folder, "corpus.stamp")
    wanted = f"{CORPUS_VERSION} {count} {WIDTH}x{HEIGHT}\n"
    if os.path.exists(stamp) and open(stamp).read() == wanted:
        return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".jpg"))
    fresh(folder)
    print(f"making the corpus: {count} JPEGs of {WIDTH} x {HEIGHT} in {folder} ...", flush=True)
    subprocess.run([generator, folder, str(count), str(WIDTH), str(HEIGHT)], check=True)
    with open(stamp, "w") as f:
        f.write(wanted)
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".jpg"))


def xargs_each(files, jobs, script, out):
    """xargs -P jobs sh -c script, one file at a time; $0 is the file, $OUT the folder."""
    listing = os.path.join(out, ".files")
    with open(listing, "w") as f:
        f.write("\0".join(files))
    env = dict(os.environ, OUT=out)
    result = run_measured(["xargs", "-0", "-a", listing, "-P", str(jobs), "-n", "1", "sh", "-c", script], env)
    os.remove(listing)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"),
                        help="the build folder holding app/quillon and bench/quillon_bench_photos")
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "quillon-batch-bench"),
                        help="where the corpus (kept between runs) and the outputs go")
    parser.add_argument("--count", type=int, default=24, help="photos in the corpus (at least 24)")
    parser.add_argument("--jobs", type=int, default=2, help="images at once, for every contender")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each leg; the fastest counts")
    args = parser.parse_args()
    if args.count < 24:
        fail("the corpus needs at least 24 photos")

    quillon = os.path.join(args.build, "app", "quillon")
    generator = os.path.join(args.build, "bench", "quillon_bench_photos")
    for binary in (quillon, generator):
        if not os.access(binary, os.X_OK):
            fail(f"{binary} is missing: configure {args.build} with -DQUILLON_BUILD_BENCH=ON and build "
                 "the targets quillon and quillon_bench_photos")
    for program in ("djpeg", "cjpeg", "xargs", "fc-match"):
        need(program)
    # The real ImageMagick, not a wrapper in front of it.
    convert = "/usr/bin/convert" if os.access("/usr/bin/convert", os.X_OK) else need("convert")
    font = subprocess.run(["fc-match", "-f", "%{file}", "Helvetica"], capture_output=True, text=True).stdout.strip()

    work = os.path.abspath(args.work)
    files = make_corpus(generator, os.path.join(work, "corpus"), args.count)
    if len(files) < args.count:
        fail("the corpus is incomplete; remove it and run again")
    megabytes = sum(os.path.getsize(f) for f in files) / 1e6
    print(f"corpus: {len(files)} JPEGs of {WIDTH} x {HEIGHT}, {megabytes:.0f} MB, "
          f"{sum(1 for i in range(1, len(files) + 1) if i % 4 == 0)} with orientation 6; {args.jobs} jobs")

    # A private preset store with the two bench presets.
    container = fresh(os.path.join(work, "container"))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for preset in ("batch-half.json", "batch-full.json"):
        subprocess.run([quillon, "presets", "import", os.path.join(HERE, preset), "--container", container],
                       check=True, env=env, stdout=subprocess.DEVNULL)
    half = json.load(open(os.path.join(HERE, "batch-half.json"), encoding="utf-8"))
    logo = os.path.join(work, "logo.png")
    with open(logo, "wb") as f:
        f.write(base64.b64decode(next(iter(half["pictures"].values()))))
    text = next(w for w in half["preset"]["watermarks"] if w["class"] == "VQTextWatermark")["stringValue"]

    out = os.path.join(work, "out")

    def quillon_leg(preset):
        return lambda o: run_measured([quillon, "watermark", *files, "--to", o, "--preset", preset, "--jobs",
                                       str(args.jobs), "--container", container, "--quiet"], env)

    # ImageMagick doing what the half preset does: upright, half size (decoded at reduced size),
    # a translucent logo in the upper left, a shadowed white text in the lower right, quality 90.
    # One thread per process, as every other contender.
    im_script = (
        f'"{convert}" -define jpeg:size={WIDTH // 2}x{HEIGHT // 2} "$0" -auto-orient -resize {WIDTH // 2}x{WIDTH // 2} '
        f'\\( "{logo}" -alpha set -channel A -evaluate multiply 0.7 +channel \\) '
        '-gravity NorthWest -geometry +45+45 -compose over -composite '
        f'\\( -background none -fill white {"-font " + chr(34) + font + chr(34) if font else ""} -pointsize 56 '
        f'label:"{text}" \\( +clone -background black -shadow 80x4+3+3 \\) +swap -background none -layers merge +repage \\) '
        '-gravity SouthEast -geometry +45+40 -compose over -composite '
        '-quality 90 "$OUT/$(basename "$0")"')
    im_env_threads = os.environ.get("MAGICK_THREAD_LIMIT")
    os.environ["MAGICK_THREAD_LIMIT"] = "1"

    legs = {
        "a": lambda o: xargs_each(files, args.jobs, 'djpeg -scale 1/2 "$0" | cjpeg -quality 90 > "$OUT/$(basename "$0")"', o),
        "b": quillon_leg("Bench Half"),
        "c": lambda o: xargs_each(files, args.jobs, im_script, o),
        "d": quillon_leg("Bench Full"),
        "floor": lambda o: xargs_each(files, args.jobs, 'djpeg "$0" | cjpeg -quality 90 > "$OUT/$(basename "$0")"', o),
    }
    # Per leg: the fastest wall time, the least CPU time, the highest peak of its runs.
    wall, cpu, peak = {}, {}, {}
    for round_ in range(args.repeat):
        for name, leg in legs.items():
            seconds, used, resident = leg(fresh(out))
            written = len([f for f in os.listdir(out) if f.lower().endswith(".jpg")])
            if written != len(files):
                fail(f"leg {name} wrote {written} of {len(files)} files")
            wall[name] = min(seconds, wall.get(name, seconds))
            cpu[name] = min(used, cpu.get(name, used))
            peak[name] = max(resident, peak.get(name, resident))
            print(f"  run {round_ + 1}/{args.repeat} {name:>5}: {seconds:6.2f} s wall, {used:6.2f} s CPU, "
                  f"peak {resident:6.1f} MiB", flush=True)
    if im_env_threads is None:
        del os.environ["MAGICK_THREAD_LIMIT"]
    shutil.rmtree(out, ignore_errors=True)

    rows = [("a", "(a) djpeg -scale 1/2 | cjpeg -quality 90"), ("b", "(b) quillon watermark, half size"),
            ("c", "(c) ImageMagick convert, half size"), ("d", "(d) quillon watermark, full size"),
            ("floor", "    djpeg | cjpeg -quality 90, full size")]
    print()
    print(f"{'':42} {'wall':>8} {'CPU':>8}")
    for key, label in rows:
        extra = f"   peak {peak[key]:.1f} MiB" if key in ("b", "d") else ""
        print(f"{label:42} {wall[key]:7.2f}s {cpu[key]:7.2f}s{extra}")
    print()
    ratios = [("b/a", "b", "a"), ("d/floor", "d", "floor"), ("c/b", "c", "b")]
    for name, top, bottom in ratios:
        sense, target = TARGETS[name]
        value = wall[top] / wall[bottom]
        met = value <= target if sense == "<=" else value >= target
        print(f"{name:>9} = {value:6.3f}  (CPU time: {cpu[top] / cpu[bottom]:6.3f})   target {sense} {target:g}   "
              f"{'met' if met else 'NOT MET'}")
    most = max(peak["b"], peak["d"])
    print(f"{'peak MiB':>9} = {most:6.1f}  (quillon --jobs {args.jobs}, the larger of b and d)   target <= {PEAK_TARGET_MIB:g}   "
          f"{'met' if most <= PEAK_TARGET_MIB else 'NOT MET'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
