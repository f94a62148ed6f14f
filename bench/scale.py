#!/usr/bin/env python3
"""The costs of sharded batches, for docs/batch-at-scale.md.

Makes the batch benchmark's corpus (12-megapixel JPEGs, see batch.py) and measures, in CPU
time of the quillon process (steady on a busy machine, where wall time is not):

  - images per core-second, one image at a time, for the "Bench Half" preset (50 %, a
    shadowed text and a translucent logo) and the "Bench Full" preset (full size);
  - the same corpus in 4 shards run one after another, against one run;
  - the listing every shard makes of the whole input: a shard that takes no image, over
    --files hard links to the corpus, in CPU time and in peak memory (against a listing of
    one folder of 1,000 of them);

and works out the wall time of 1,000,000 such photos on 100 cores. Standard library only.

    bench/scale.py [--build DIR] [--work DIR] [--count N] [--files N] [--repeat N]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "quillon-scale-bench"))
    parser.add_argument("--count", type=int, default=16, help="photos in the corpus")
    parser.add_argument("--files", type=int, default=20000, help="files in the listing test")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each measure; the least CPU time counts")
    args = parser.parse_args()

    quillon = os.path.join(args.build, "app", "quillon")
    generator = os.path.join(args.build, "bench", "quillon_bench_photos")
    for binary in (quillon, generator):
        if not os.access(binary, os.X_OK):
            sys.exit(f"scale.py: {binary} is missing: configure {args.build} with -DQUILLON_BUILD_BENCH=ON "
                     "and build quillon and quillon_bench_photos")
    work = os.path.abspath(args.work)
    corpus = os.path.join(work, "corpus")
    if len([f for f in os.listdir(corpus) if f.endswith(".jpg")] if os.path.isdir(corpus) else []) != args.count:
        shutil.rmtree(corpus, ignore_errors=True)
        os.makedirs(corpus)
        subprocess.run([generator, corpus, str(args.count), "4000", "3000"], check=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    container = os.path.join(work, "container")
    shutil.rmtree(container, ignore_errors=True)
    for preset in ("batch-half.json", "batch-full.json"):
        subprocess.run([quillon, "presets", "import", os.path.join(HERE, preset), "--container", container],
                       check=True, env=env, stdout=subprocess.DEVNULL)
    out = os.path.join(work, "out")

    def run(*arguments):
        """CPU seconds of one quillon watermark run into an empty folder (and its peak in KiB
        in peak[0])."""
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        process = subprocess.Popen([quillon, "watermark", *arguments, "--to", out, "--container", container, "--quiet"],
                                   env=env, stderr=subprocess.PIPE)
        stderr = process.stderr.read()
        _, status, usage = os.wait4(process.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"scale.py: quillon failed:\n{stderr.decode(errors='replace')}")
        peak[0] = usage.ru_maxrss
        return usage.ru_utime + usage.ru_stime

    peak = [0]

    def best(measure):
        return min(measure() for _ in range(args.repeat))

    half = best(lambda: run(corpus, "--preset", "Bench Half", "--jobs", "1"))
    half_mb = sum(os.path.getsize(os.path.join(out, f)) for f in os.listdir(out)) / 1e6 / args.count
    full = best(lambda: run(corpus, "--preset", "Bench Full", "--jobs", "1"))
    shards = best(lambda: sum(run(corpus, "--preset", "Bench Half", "--jobs", "1", "--shard", f"{k}/4")
                              for k in range(4)))

    links = os.path.join(work, "links")
    if not os.path.isdir(links) or sum(len(f) for _, _, f in os.walk(links)) != args.files:
        shutil.rmtree(links, ignore_errors=True)
        photos = sorted(f for f in os.listdir(corpus) if f.endswith(".jpg"))
        for i in range(args.files):
            folder = os.path.join(links, f"{i // 1000:03d}")
            os.makedirs(folder, exist_ok=True)
            os.link(os.path.join(corpus, photos[i % len(photos)]), os.path.join(folder, f"p{i:07d}.jpg"))
    listing = best(lambda: run(links, "--preset", "Bench Half", "--shard", "999999/1000000"))
    listing_peak = peak[0]
    run(os.path.join(links, "000"), "--preset", "Bench Half", "--shard", "999999/1000000")
    per_file = (listing_peak - peak[0]) * 1024 / (args.files - 1000)

    in_mb = sum(os.path.getsize(os.path.join(corpus, f)) for f in os.listdir(corpus) if f.endswith(".jpg")) / 1e6 / args.count
    print(f"corpus: {args.count} JPEGs of 4000 x 3000, {in_mb:.1f} MB each; half-size outputs {half_mb:.2f} MB each")
    for name, cpu in (("half size", half), ("full size", full)):
        rate = args.count / cpu
        hours = 1_000_000 / (100 * rate) / 3600
        print(f"{name}: {cpu:.2f} s CPU for {args.count}: {rate:.1f} images per core-second; "
              f"1,000,000 on 100 cores: {hours * 60:.0f} min")
    print(f"4 shards: {shards:.2f} s CPU against {half:.2f} s in one run ({(shards / half - 1) * 100:+.0f} %)")
    print(f"listing: {listing:.2f} s CPU for {args.files} files ({listing / args.files * 1e6:.0f} us per file, "
          f"process start included); peak memory {per_file:.0f} bytes more per file")


if __name__ == "__main__":
    main()
