#!/usr/bin/python3
"""Names per second through the Python binding next to the library's own
tool, over the same names, in one run:

  the tool (`quorvanite parse`, one thread, its start-up subtracted),
  the C interface alone (rp_parse and rp_result_free through ctypes),
  parse() into a list (and the same with every field read),
  parse_batch() at 1 and 2 threads, compat.guessit(),
  and Dask: a local cluster of two worker processes against one process.

usage: bench_python.py [--model DIR] [--cli TOOL] [--count N] [--dask-count N] [CORPUS.jsonl ...]

The names are the "name" of every line of the JSON-lines files given, or of
the *.jsonl files in the folder QUORVANITE_BENCH_CORPORA names, repeated to
--count names (30,000; --dask-count, 200,000, for Dask). The tool is --cli,
else QUORVANITE_CLI, else `quorvanite` on the PATH. Each figure is the median
of --repeats passes; the machine's other load shows in them, so compare
figures of one run.
"""
import argparse
import ctypes
import gc
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

import quorvanite  # noqa: E402
from quorvanite import compat  # noqa: E402
from quorvanite._abi import ResultHandle  # noqa: E402
from quorvanite._library import library  # noqa: E402

CORPORA_VARIABLE = "QUORVANITE_BENCH_CORPORA"
# The columns the Dask job writes: what a catalogue would keep.
DASK_COLUMNS = ["name", "title", "year", "season", "episode", "screen_size", "source", "video_codec",
                "audio_codec", "release_group", "content_kind", "certainty", "needs_review"]


def read_names(files):
    if not files:
        folder = os.environ.get(CORPORA_VARIABLE)
        if not folder:
            sys.exit(f"give JSON-lines files of names or set {CORPORA_VARIABLE} to a folder of them")
        files = sorted(Path(folder).glob("*.jsonl"))
    names = []
    for file in files:
        for line in Path(file).read_text(encoding="utf-8").splitlines():
            name = json.loads(line)["name"]
            # the tool reads one name per line and gives a blank line nothing but its name
            if name.strip() and "\n" not in name and "\r" not in name:
                names.append(name)
    if not names:
        sys.exit("no names found")
    return names


def repeated(names, count):
    return [names[index % len(names)] for index in range(count)]


class Rate(float):
    """Names per second, with the CPU time per name (of every thread and
    process that worked) beside it: the wall figure suffers from the
    machine's other load, the CPU figure much less."""

    def __new__(cls, per_second, cpu_per_name=None):
        rate = super().__new__(cls, per_second)
        rate.cpu = cpu_per_name
        return rate


def median_rate(run, count, repeats):
    """Names per second of run(), the median of repeats passes after a warm-up."""
    run()
    rates = []
    for _ in range(repeats):
        gc.collect()
        start, cpu = time.perf_counter(), time.process_time()
        kept = run()
        rates.append(Rate(count / (time.perf_counter() - start), (time.process_time() - cpu) / count))
        del kept
    return statistics.median_low(rates)


def report(label, rate, reference=None, note=""):
    ratio = f"  {rate / reference:5.2f}x" if reference else ""
    cpu = f"  {rate.cpu * 1e6:7.1f} us/name CPU" if getattr(rate, "cpu", None) is not None else ""
    print(f"{label:<44} {rate:>9.0f} names/s  {1e6 / rate:7.1f} us/name{cpu}{ratio}{note}", flush=True)


def tool_rate(tool, model, names, repeats):
    """The tool's names per second: parsing the file, less parsing one name."""
    scratch = Path(tempfile.mkdtemp(prefix="quorvanite-bench-"))
    try:
        every, one = scratch / "names.txt", scratch / "one.txt"
        every.write_text("\n".join(names) + "\n", encoding="utf-8", errors="surrogateescape")
        one.write_text(names[0] + "\n", encoding="utf-8", errors="surrogateescape")

        def timed(path):
            with open(path, "rb") as source:
                start = time.perf_counter()
                subprocess.run([tool, "parse", "--model", model], stdin=source, stdout=subprocess.DEVNULL,
                               check=True)
                return time.perf_counter() - start

        timed(every)
        rates = []
        for _ in range(repeats):
            cpu = os.times()
            wall = timed(every)
            cpu_every = os.times()
            wall_one = timed(one)
            cpu_one = os.times()
            children = (cpu_every.children_user + cpu_every.children_system - cpu.children_user - cpu.children_system
                        - (cpu_one.children_user + cpu_one.children_system - cpu_every.children_user
                           - cpu_every.children_system))
            rates.append(Rate(len(names) / (wall - wall_one), children / len(names)))
        return statistics.median_low(rates)
    finally:
        shutil.rmtree(scratch)


def find_tool(option):
    tool = option or os.environ.get("QUORVANITE_CLI") or shutil.which("quorvanite")
    return tool if tool and Path(tool).is_file() else None


def read_every_field(release):
    return [getattr(release, name) for name in release.__slots__]


def binding_rates(parser, names, repeats):
    lib = library()
    encoded = [name.encode("utf-8", "surrogateescape") for name in names]
    result = ctypes.POINTER(ResultHandle)()
    handle = parser._handle
    count = len(names)

    def c_only():
        for name in encoded:
            lib.rp_parse(handle, name, ctypes.byref(result))
            lib.rp_result_free(result)

    parse = parser.parse
    rates = {
        "c": median_rate(c_only, count, repeats),
        "parse": median_rate(lambda: [parse(name) for name in names], count, repeats),
        "parse, every field read": median_rate(
            lambda: [read_every_field(parse(name)) for name in names], count, repeats),
        "batch 1": median_rate(lambda: parser.parse_batch(names, threads=1), count, repeats),
        "batch 2": median_rate(lambda: parser.parse_batch(names, threads=2), count, repeats),
        "guessit": median_rate(lambda: [compat.guessit(name, parser) for name in names], count, repeats),
    }
    return rates


# --- Dask ---------------------------------------------------------------

def write_rows(lines, folder, columns, model_dir):
    """The job of the form that scales: parse a partition into rows and
    write them as JSON lines on the worker; only the count comes back."""
    from quorvanite.process_parser import partition_rows

    rows = partition_rows([line.rstrip("\n") for line in lines], columns, model_dir)
    path = Path(folder) / f"part-{os.getpid()}-{time.perf_counter_ns()}.jsonl"
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as out:
        out.writelines(json.dumps(row, ensure_ascii=False) + "\n" for row in rows)
    return [len(rows)]


def gather_releases(lines, model_dir):
    from quorvanite.process_parser import parse_partition

    return parse_partition([line.rstrip("\n") for line in lines], model_dir)


def load_parser(model_dir):
    from quorvanite.process_parser import process_parser

    process_parser(model_dir)


def dask_rates(model_dir, names, partitions):
    """Both forms read the names from files on the workers (as the README's
    example does: names put into the task graph cost the client more than
    the parsing), one file per partition."""
    try:
        import dask.bag
        from distributed import Client, LocalCluster
    except ImportError:
        print("Dask: skipped (needs python3-dask and python3-distributed)")
        return
    import warnings

    warnings.filterwarnings("ignore", category=DeprecationWarning)
    has_rows = hasattr(__import__("quorvanite.process_parser").process_parser, "partition_rows")
    scratch = Path(tempfile.mkdtemp(prefix="quorvanite-bench-dask-"))
    size = -(-len(names) // partitions)
    files = []
    for number, start in enumerate(range(0, len(names), size)):
        files.append(scratch / f"names-{number:03d}.txt")
        files[-1].write_text("".join(name + "\n" for name in names[start:start + size]), encoding="utf-8",
                             errors="surrogateescape")
    out = scratch / "out"
    out.mkdir()

    def lines_of(file):
        return file.read_text(encoding="utf-8", errors="surrogateescape").splitlines(keepends=True)

    jobs = [("Releases back to the client", lambda bag: bag.map_partitions(gather_releases, model_dir).compute(),
             lambda: [release for file in files for release in gather_releases(lines_of(file), model_dir)])]
    if has_rows:
        jobs.append(("rows written on the workers",
                     lambda bag: bag.map_partitions(write_rows, str(out), DASK_COLUMNS, model_dir).compute(),
                     lambda: [n for file in files for n in write_rows(lines_of(file), str(out), DASK_COLUMNS,
                                                                        model_dir)]))
    # the workers import this package from here, as this process does
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(Path(quorvanite.__file__).parent.parent),
                                                              os.environ.get("PYTHONPATH")]))
    try:
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                          silence_logs=40) as cluster, Client(cluster) as client:
            def cluster_cpu():
                return time.process_time() + sum(client.run(time.process_time).values())

            def read(paths):
                return dask.bag.read_text([str(path) for path in paths], blocksize=None,
                                          encoding="utf-8", errors="surrogateescape")

            client.run(load_parser, model_dir)  # every worker loads the model before the clock starts
            for label, distributed_job, local_job in jobs:
                distributed_job(read(files[:2]))
                start, cpu = time.perf_counter(), time.process_time()
                local_job()
                one = Rate(len(names) / (time.perf_counter() - start), (time.process_time() - cpu) / len(names))
                gc.collect()
                start, cpu = time.perf_counter(), cluster_cpu()
                distributed_job(read(files))
                two = Rate(len(names) / (time.perf_counter() - start), (cluster_cpu() - cpu) / len(names))
                report(f"Dask, {label}: one process", one)
                report(f"Dask, {label}: 2 workers", two, one)
    finally:
        shutil.rmtree(scratch)


def main():
    options = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    options.add_argument("--model")
    options.add_argument("--cli")
    options.add_argument("--count", type=int, default=30_000)
    options.add_argument("--dask-count", type=int, default=200_000)
    options.add_argument("--partitions", type=int, default=16)
    options.add_argument("--repeats", type=int, default=3)
    options.add_argument("--no-dask", action="store_true")
    options.add_argument("files", nargs="*")
    arguments = options.parse_args()

    corpus = read_names(arguments.files)
    names = repeated(corpus, arguments.count)
    parser = quorvanite.Parser(arguments.model)
    print(f"{len(names)} names ({len(corpus)} distinct), model {parser.model_dir}, "
          f"library {quorvanite.library_path()}, package {Path(quorvanite.__file__).parent}")

    tool = find_tool(arguments.cli)
    cli = tool_rate(tool, parser.model_dir, names, arguments.repeats) if tool else None
    if cli:
        report("the tool, `quorvanite parse`, one thread", cli)
    else:
        print("the tool: not found (give --cli or set QUORVANITE_CLI)")
    rates = binding_rates(parser, names, arguments.repeats)
    report("C interface alone (ctypes rp_parse + free)", rates["c"], cli)
    report("parse() into a list", rates["parse"], cli)
    report("parse() into a list, every field read", rates["parse, every field read"], cli)
    report("parse_batch(threads=1)", rates["batch 1"], cli)
    report("parse_batch(threads=2)", rates["batch 2"], rates["batch 1"], "  of threads=1")
    report("compat.guessit()", rates["guessit"], cli)
    print(f"the binding's own cost per name: {1e6 / rates['parse'] - 1e6 / rates['c']:.1f} us wall, "
          f"{(rates['parse'].cpu - rates['c'].cpu) * 1e6:.1f} us CPU with parse() "
          f"({1e6 / rates['c']:.1f} us wall, {rates['c'].cpu * 1e6:.1f} us CPU in the C interface alone)")
    if not arguments.no_dask:
        dask_rates(parser.model_dir, repeated(corpus, arguments.dask_count), arguments.partitions)


if __name__ == "__main__":
    main()
