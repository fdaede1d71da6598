"""Checks of the PyTorch segmenter: gradients, pooling, padding, labels and export.

Run: /usr/bin/python3 -m unittest discover -s training/tests
"""
import os
import sys
import tempfile
import unittest
import warnings

try:
    import numpy as np
    import torch
except ImportError as missing:  # the network's checks need Debian's python3-torch
    raise unittest.SkipTest("PyTorch is not installed (%s)" % missing)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from dataset import MASKED, token_labels  # noqa: E402
from export_segmenter_weights import artifact_entries, read_artifact, serialise  # noqa: E402
from model import GLOBAL_FIELDS, SPAN_TYPES, Segmenter, decode_spans  # noqa: E402
from quantise import (attach_activation_rounding, attach_weight_rounding, dequantise_rows,  # noqa: E402
                      quantise_rows, round_activations, set_activation_rounding, set_rounding)
from train import disagreement  # noqa: E402

warnings.filterwarnings("ignore", message="index_reduce")


def random_batch(generator, names=5, longest=40):
    """A padded batch of random encoded names with the encoder's token layout."""
    bags = [int(x) for x in torch.randint(6, longest, (names,), generator=generator)]
    n_max = max(bags)
    chars = torch.randint(1, 140, (names, n_max), generator=generator)
    scripts = torch.randint(1, 19, (names, n_max), generator=generator)
    cases = torch.randint(1, 4, (names, n_max), generator=generator)
    toc = torch.full((names, n_max), -1, dtype=torch.int64)
    bag_mask = torch.zeros(names, n_max, dtype=torch.bool)
    anchors_list, counts = [], []
    for row, n in enumerate(bags):
        bag_mask[row, :n] = True
        # Tokens of 2 to 4 bags between the begin and end bags.
        position, token, anchors = 1, 0, []
        while position + 2 < n - 1:
            width = int(torch.randint(2, 5, (1,), generator=generator))
            end = min(position + width, n - 1)
            toc[row, position:end] = token
            anchors.append(position)
            position, token = end, token + 1
        anchors_list.append(anchors)
        counts.append(max(1, token))
    t_max = max(counts)
    anchors = torch.zeros(names, t_max, dtype=torch.int64)
    for row, values in enumerate(anchors_list):
        anchors[row, :len(values)] = torch.tensor(values, dtype=torch.int64)
    return {"chars": chars, "scripts": scripts, "cases": cases, "token_of_character": toc,
            "bag_mask": bag_mask, "anchors": anchors,
            "token_count": torch.tensor(counts, dtype=torch.int64)}


def gradients(model, batch):
    model.zero_grad(set_to_none=True)
    split, types, globals_ = model(batch)
    loss = split.square().mean() + types.square().mean() + sum(g.square().mean() for g in globals_)
    loss.backward()
    return {name: p.grad.clone() for name, p in model.named_parameters() if p.grad is not None}


class GradientTest(unittest.TestCase):
    def test_gradients_match_the_kernels_without_onednn(self):
        # This torch build's oneDNN GELU misreads non-contiguous gradients;
        # the model must give the same gradients with oneDNN off.
        torch.manual_seed(3)
        model = Segmenter()
        batch = random_batch(torch.Generator().manual_seed(5), names=8)
        with_onednn = gradients(model, batch)
        with torch.backends.mkldnn.flags(enabled=False):
            without = gradients(model, batch)
        self.assertEqual(set(with_onednn), set(without))
        for name, grad in with_onednn.items():
            self.assertTrue(torch.isfinite(grad).all(), name)
            self.assertTrue(torch.allclose(grad, without[name], rtol=1e-3, atol=1e-6),
                            "%s differs by %g" % (name, (grad - without[name]).abs().max()))


def name_alone(batch, row):
    """Name `row` of a batch as a batch of its own, without padding; and its token count."""
    n = int(batch["bag_mask"][row].sum())
    t = int(batch["token_count"][row])
    single = {key: value[row:row + 1] for key, value in batch.items()}
    for key in ("chars", "scripts", "cases", "token_of_character", "bag_mask"):
        single[key] = single[key][:, :n]
    single["anchors"] = single["anchors"][:, :t]
    return single, t


class BatchingTest(unittest.TestCase):
    def test_padding_does_not_change_a_name(self):
        # A name alone and the same name padded inside a batch give the same outputs.
        torch.manual_seed(4)
        model = Segmenter().eval()
        batch = random_batch(torch.Generator().manual_seed(9), names=6)
        with torch.no_grad():
            split, types, globals_ = model(batch)
            for row in range(6):
                single, t = name_alone(batch, row)
                s_split, s_types, s_globals = model(single)
                self.assertTrue(torch.allclose(split[row, :t], s_split[0], atol=1e-5))
                self.assertTrue(torch.allclose(types[row, :t], s_types[0], atol=1e-5))
                for g, s_g in zip(globals_, s_globals):
                    self.assertTrue(torch.allclose(g[row], s_g[0], atol=1e-5))

    def test_pool_takes_the_maximum_and_zeroes_unreached_tokens(self):
        features = torch.tensor([[[1.0, -5.0], [3.0, -7.0], [2.0, 4.0], [9.0, 9.0]]])
        toc = torch.tensor([[0, 0, 2, -1]])
        pooled = Segmenter.pool(features, toc, torch.tensor([3]), 3)
        self.assertEqual(pooled.tolist(), [[[3.0, -5.0], [0.0, 0.0], [2.0, 4.0]]])


class LabelTest(unittest.TestCase):
    def test_tokens_take_span_types_and_runs_open_at_span_changes(self):
        # "The.Matrix.1999-GRP x": tokens The, Matrix, 1999, GRP, x.
        ranges = [(0, 3), (4, 10), (11, 15), (16, 19), (20, 21)]
        spans = [[0, 10, "MAIN"], [11, 15, "year"], [16, 19, "release_group"]]
        boundary, types = token_labels(21, ranges, spans, [])
        index = SPAN_TYPES.index
        self.assertEqual(types, [index("MAIN"), index("MAIN"), index("year"),
                                 index("release_group"), 0])
        self.assertEqual(boundary, [1, 0, 1, 1, 1])

    def test_straddling_and_masked_tokens_are_unknown(self):
        ranges = [(0, 4), (5, 9), (10, 12)]
        spans = [[0, 2, "MAIN"], [5, 9, "year"]]
        boundary, types = token_labels(12, ranges, spans, [[10, 11]])
        self.assertEqual(types, [MASKED, SPAN_TYPES.index("year"), MASKED])
        self.assertEqual(boundary, [1, MASKED, MASKED])


class DecodeTest(unittest.TestCase):
    def test_runs_open_only_above_one_half(self):
        one_hot = [[0.0] * 36 for _ in range(4)]
        for t, k in enumerate([1, 1, 8, 8]):
            one_hot[t][k] = 1.0
        spans = decode_spans([0.0, 0.2, 0.9, 0.5], one_hot, [(0, 1), (2, 3), (4, 5), (6, 7)])
        self.assertEqual([(k, s, e) for k, s, e, _ in spans], [(1, 0, 3), (8, 4, 7)])


class ExportTest(unittest.TestCase):
    def test_rows_round_to_int8_with_one_scale_each(self):
        weight = torch.tensor([[0.5, -1.0, 0.25], [0.0, 0.0, 0.0], [2.54, 0.01, -1.27]])
        values, scales = quantise_rows(weight)
        self.assertEqual(values[0].tolist(), [64, -127, 32])
        self.assertEqual(values[1].tolist(), [0, 0, 0])
        self.assertEqual(values[2].tolist(), [127, 0, -64])
        self.assertTrue(torch.allclose(dequantise_rows(values, scales), weight, atol=0.01))

    def test_activations_round_per_slice_and_pass_gradients_through(self):
        x = torch.tensor([[0.5, -1.0, 0.3], [0.0, 0.0, 0.0]], requires_grad=True)
        rounded = round_activations(x, (-1,))
        # Row 0: scale 1/127, so 0.3 lands on 38/127; an all-zero row stays zero.
        self.assertTrue(torch.allclose(rounded[0], torch.tensor([64, -127, 38]) / 127.0))
        self.assertEqual(rounded[1].tolist(), [0.0, 0.0, 0.0])
        rounded.sum().backward()
        self.assertEqual(x.grad.tolist(), [[1.0] * 3, [1.0] * 3])

    def test_rounded_model_reads_a_padded_name_as_it_reads_it_alone(self):
        # The convolution's scale spans one name: padding (zeros) must not move it.
        torch.manual_seed(4)
        model = Segmenter()
        attach_weight_rounding(model)
        attach_activation_rounding(model)
        model.eval()
        batch = random_batch(torch.Generator().manual_seed(9), names=4)
        with torch.no_grad():
            _, types, _ = model(batch)
            for row in range(4):
                single, t = name_alone(batch, row)
                _, s_types, _ = model(single)
                self.assertTrue(torch.allclose(types[row, :t], s_types[0], atol=1e-4))

    def test_consistency_compares_the_float_and_the_rounded_model(self):
        # Switched off, the attached rounding leaves the float model; the
        # disagreement is zero between equal outputs and positive otherwise.
        torch.manual_seed(5)
        model = Segmenter()
        model.eval()
        batch = random_batch(torch.Generator().manual_seed(3), names=3)

        def off_and_on(switch):
            with torch.no_grad():
                try:
                    switch(False)
                    off = model(batch)
                    switch(True)
                    return off, model(batch)
                finally:
                    switch(True)

        with torch.no_grad():
            plain = model(batch)
        attach_activation_rounding(model)
        unrounded, rounded = off_and_on(set_activation_rounding)
        self.assertTrue(torch.equal(plain[1], unrounded[1]))
        # With the weights rounded too, switching both off gives the float model back.
        attach_weight_rounding(model)
        unrounded_weights, rounded_weights = off_and_on(set_rounding)
        self.assertTrue(torch.equal(plain[1], unrounded_weights[1]))
        self.assertFalse(torch.equal(plain[1], rounded_weights[1]))
        labels = {"type": torch.zeros(plain[1].shape[:2], dtype=torch.int64),
                  "boundary": torch.zeros(plain[0].shape[:2], dtype=torch.int64)}
        self.assertEqual(float(disagreement(plain, unrounded, labels)), 0.0)
        self.assertGreater(float(disagreement(plain, rounded, labels)), 0.0)

    def test_artifact_carries_the_schema_and_every_parameter(self):
        model = Segmenter()
        state = model.state_dict()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "segmenter.bin")
            with open(path, "wb") as handle:
                handle.write(serialise(artifact_entries(model, state)))
            entries = read_artifact(path)
        self.assertEqual(entries["meta.span_types"][2].splitlines(), SPAN_TYPES)
        self.assertEqual(entries["meta.global_fields"][2].splitlines()[0],
                         "content_kind=" + ",".join(GLOBAL_FIELDS[0][1]))
        self.assertEqual(entries["meta.token_arch"][2].tolist(), [1.0])
        for name, tensor in state.items():
            dims, dtype, values = entries[name]
            self.assertEqual(dims, list(tensor.shape), name)
            self.assertEqual(dtype, 1 if tensor.dim() >= 2 and not name.startswith(
                ("encoder.", "token_trunk.position", "token_trunk.summary")) else 0, name)
            tolerance = tensor.abs().max().item() / 200 if dtype == 1 else 0
            self.assertTrue(np.allclose(values, tensor.numpy(), atol=tolerance + 1e-7), name)


if __name__ == "__main__":
    unittest.main()


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIBRARY = os.path.join(ROOT, "build", "libquorvanite_static.a")


@unittest.skipUnless(os.path.exists(LIBRARY), "the library is not built in build/")
class LibraryParityTest(unittest.TestCase):
    """The PyTorch model and the library compute the same network."""

    def test_float_artifact_runs_alike_in_both(self):
        import subprocess
        import parity
        torch.manual_seed(11)
        model = Segmenter({"conv_channels": [16, 16], "conv_widths": [3, 5], "conv_dilations": [1, 2],
                           "token_channels": 16, "heads": 2, "layers": 1, "feed_forward": 24,
                           "split_hidden": 8, "global_hidden": 8, "max_positions": 4}).eval()
        names = ["The.Matrix.1999.1080p.BluRay.x264-GRP", "", "...", "Ab.12",
                 "[SubsPlease] Sousou no Frieren - 05 (1080p) [ABCD1234].mkv",
                 "a b c d e f g h i j k l m n o p"]
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "encode", "make_fixture_model.py"),
                            folder], check=True, capture_output=True)
            weights = os.path.join(folder, "segmenter.bin")
            with open(weights, "wb") as handle:
                handle.write(serialise(artifact_entries(model, model.state_dict(), as_float=True)))
            probe = parity.build_probe(os.path.join(ROOT, "build"))
            records = parity.run_probe(probe, folder, weights, names, float32=True)
        self.assertEqual(len(records), len(names))
        for name, record in zip(names, records):
            boundaries, types, globals_ = parity.torch_outputs(model, record)
            self.assertEqual(len(boundaries), len(record["boundaries"]), name)
            self.assertTrue(np.allclose(boundaries, record["boundaries"], atol=1e-5), name)
            if types:
                self.assertTrue(np.allclose(types, record["types"], atol=1e-5), name)
            for mine, theirs in zip(globals_, record["globals"]):
                self.assertTrue(np.allclose(mine, theirs, atol=1e-5), name)
