#!/usr/bin/python3
"""Writes a trained segmenter checkpoint as an RPSEG2 version 3 weight artifact.

Layout: the magic "RPSEG2\\0\\0", version 3, the entry count, one directory
record per entry (name, rank, dims, dtype, payload offset and size, row-scale
offset and size), the payload base, then the payloads back to back in
directory order. Matrices are int8 with one float scale per row (convolutions
in their [out, in, width] shape), embeddings, position tables, summary
tokens, norms and biases are float32, and the architecture travels in meta.*
entries (scalars as one-element float tensors, texts as dtype 2).

usage: export_segmenter_weights.py CHECKPOINT.pt OUT/segmenter.bin [--float]
"""
import argparse
import json
import os
import struct
import sys

import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model import Segmenter  # noqa: E402
from quantise import is_int8_entry, quantise_rows  # noqa: E402

MAGIC = b"RPSEG2\0\0"
VERSION = 3
FLOAT32, INT8, TEXT = 0, 1, 2


class Entry:
    def __init__(self, name, dims, dtype, data, scales=b""):
        self.name, self.dims, self.dtype, self.data, self.scales = name, dims, dtype, data, scales


def float_entry(name, tensor):
    tensor = tensor.detach().to(torch.float32).contiguous()
    return Entry(name, list(tensor.shape), FLOAT32, tensor.numpy().astype("<f4").tobytes())


def int8_entry(name, tensor):
    values, scales = quantise_rows(tensor)
    return Entry(name, list(values.shape), INT8, values.contiguous().numpy().tobytes(),
                 scales.numpy().astype("<f4").tobytes())


def text_entry(name, text):
    data = text.encode("utf-8")
    return Entry(name, [len(data)], TEXT, data)


def scalar_entry(name, value):
    return float_entry(name, torch.tensor([float(value)]))


def artifact_entries(model, state, as_float=False, note=""):
    """Every entry of the artifact for a model and its state dict, in file order."""
    config = model.config
    entries = [
        scalar_entry("meta.separator_tokens", 0),
        scalar_entry("meta.logograph_tokens", 0),
        scalar_entry("meta.token_arch", 1),
        scalar_entry("meta.token_heads", config["heads"]),
        float_entry("meta.char_dilations", torch.tensor(config["conv_dilations"], dtype=torch.float32)),
        text_entry("meta.span_types", "".join(name + "\n" for name in model.span_types)),
        text_entry("meta.global_fields", "".join(
            "%s=%s\n" % (name, ",".join(classes)) for name, classes in model.global_fields)),
        text_entry("meta.config", json.dumps(config, sort_keys=True)),
    ]
    if note:
        entries.append(text_entry("meta.note", note))
    for name, tensor in state.items():
        if not as_float and is_int8_entry(name, tensor):
            entries.append(int8_entry(name, tensor))
        else:
            entries.append(float_entry(name, tensor))
    return entries


def serialise(entries):
    directory = bytearray()
    payload = bytearray()
    for entry in entries:
        name = entry.name.encode("utf-8")
        data_offset = len(payload)
        payload += entry.data
        scale_offset = len(payload) if entry.dtype == INT8 else 0
        if entry.dtype == INT8:
            payload += entry.scales
        directory += struct.pack("<H", len(name)) + name
        directory += struct.pack("<B", len(entry.dims))
        directory += b"".join(struct.pack("<I", d) for d in entry.dims)
        directory += struct.pack("<BIIII", entry.dtype, data_offset, len(entry.data),
                                 scale_offset, len(entry.scales) if entry.dtype == INT8 else 0)
    header = MAGIC + struct.pack("<II", VERSION, len(entries))
    base = len(header) + len(directory) + 4
    return bytes(header + directory + struct.pack("<I", base) + payload)


def read_artifact(path):
    """Reads an artifact back: name -> (dims, dtype, values or text). For checks and tests."""
    import numpy as np
    with open(path, "rb") as handle:
        blob = handle.read()
    assert blob[:8] == MAGIC
    version, count = struct.unpack_from("<II", blob, 8)
    assert version == VERSION
    position = 16
    records = []
    for _ in range(count):
        (length,) = struct.unpack_from("<H", blob, position)
        name = blob[position + 2:position + 2 + length].decode("utf-8")
        position += 2 + length
        rank = blob[position]
        dims = list(struct.unpack_from("<%dI" % rank, blob, position + 1))
        position += 1 + 4 * rank
        dtype, offset, size, scale_offset, scale_size = struct.unpack_from("<BIIII", blob, position)
        position += 17
        records.append((name, dims, dtype, offset, size, scale_offset, scale_size))
    (base,) = struct.unpack_from("<I", blob, position)
    out = {}
    for name, dims, dtype, offset, size, scale_offset, scale_size in records:
        data = blob[base + offset:base + offset + size]
        if dtype == TEXT:
            out[name] = (dims, dtype, data.decode("utf-8"))
        elif dtype == FLOAT32:
            out[name] = (dims, dtype, np.frombuffer(data, dtype="<f4").reshape(dims))
        else:
            values = np.frombuffer(data, dtype=np.int8).reshape(dims).astype(np.float32)
            scales = np.frombuffer(blob[base + scale_offset:base + scale_offset + scale_size],
                                   dtype="<f4")
            out[name] = (dims, dtype, values * scales.reshape([dims[0]] + [1] * (len(dims) - 1)))
    return out


def load_checkpoint(path):
    checkpoint = torch.load(path)
    model = Segmenter(checkpoint["config"])
    model.load_state_dict(checkpoint["state"])
    model.eval()
    return model, checkpoint


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("checkpoint")
    parser.add_argument("out")
    parser.add_argument("--float", action="store_true", help="write every matrix as float32")
    args = parser.parse_args()
    model, checkpoint = load_checkpoint(args.checkpoint)
    note = json.dumps({"step": checkpoint.get("step"), "seen": checkpoint.get("seen")})
    blob = serialise(artifact_entries(model, checkpoint["state"], args.float, note))
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "wb") as handle:
        handle.write(blob)
    print("%s: %d bytes" % (args.out, len(blob)))


if __name__ == "__main__":
    main()
