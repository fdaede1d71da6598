"""Compiles the small C++ probes under native/ against a build folder's static library.

A probe is rebuilt when it is missing or older than its source, any header beside it, or the library.
"""
import glob
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
NATIVE = os.path.join(HERE, "native")


def compile_probe(build_dir, source_name, binary_name):
    """Path of work/bin/<binary_name>, built from native/<source_name> when stale."""
    source = os.path.join(NATIVE, source_name)
    library = os.path.join(build_dir, "libquorvanite_static.a")
    out = os.path.join(HERE, "work", "bin", binary_name)
    inputs = [source, library] + glob.glob(os.path.join(NATIVE, "*.hpp"))
    if os.path.exists(out) and os.path.getmtime(out) >= max(map(os.path.getmtime, inputs)):
        return out
    root = os.path.dirname(HERE)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    subprocess.run(["g++", "-std=c++20", "-O2", "-I" + os.path.join(root, "src"),
                    "-I" + os.path.join(root, "include"), "-I" + os.path.join(build_dir, "include"),
                    source, library, "-lpcre2-8", "-lpthread", "-o", out], check=True)
    return out
