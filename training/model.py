"""The name segmenter network in PyTorch.

The module mirrors the network the library runs, layer for layer, and its
parameter names are the weight artifact's entry names, so export is a direct
mapping (see export_segmenter_weights.py). A batch is a set of encoded names
padded to the longest one; padding never leaks into real positions: the
character stage zeroes padded bags after every convolution (the library pads
with zeros), pooling ignores bags of no token, and attention masks padded
tokens.
"""
import warnings

import torch
from torch import nn
import torch.nn.functional as F

warnings.filterwarnings("ignore", message="index_reduce\\(\\) is in beta")

# The label vocabulary is the corpus's: type-head rows ("O" is index 0), then the
# global fields in summary-token order with their classes in head-row order.
from corpus.schema import GLOBAL_FIELDS, SPAN_TYPES  # noqa: E402

# Identifier ranges of the encoder: characters up to 139, scripts up to 18, cases up to 3.
CHARACTER_ROWS = 140
SCRIPT_ROWS = 19
CASE_ROWS = 4

DEFAULT_CONFIG = {
    "char_width": 32,
    "script_width": 8,
    "case_width": 4,
    "conv_channels": [48, 48, 48],
    "conv_widths": [3, 3, 3],
    "conv_dilations": [1, 2, 4],
    "token_channels": 64,
    "heads": 4,
    "layers": 2,
    "feed_forward": 128,
    "max_positions": 64,
    "split_hidden": 64,
    "global_hidden": 64,
}


def contiguous_gelu(x):
    """GELU whose incoming gradient is always contiguous.

    The oneDNN GELU backward of this torch build reads a non-contiguous
    gradient as if it were contiguous; copying through a flat view forces the
    gradient that reaches GELU into a fresh contiguous buffer.
    """
    x = F.gelu(x)
    return x.reshape(-1).view(x.shape)


class Embeddings(nn.Module):
    def __init__(self, config):
        super().__init__()
        self.chars = nn.Embedding(CHARACTER_ROWS, config["char_width"])
        self.script = nn.Embedding(SCRIPT_ROWS, config["script_width"])
        self.case = nn.Embedding(CASE_ROWS, config["case_width"])

    def forward(self, chars, scripts, cases):
        chars = chars.clamp(max=CHARACTER_ROWS - 1)
        scripts = scripts.clamp(max=SCRIPT_ROWS - 1)
        cases = cases.clamp(max=CASE_ROWS - 1)
        return torch.cat([self.chars(chars), self.script(scripts), self.case(cases)], dim=-1)


class NormAfterConv(nn.Module):
    """The layer norm that follows a convolution (artifact index of the conv + 1)."""

    def __init__(self, channels):
        super().__init__()
        self.norm = nn.LayerNorm(channels, eps=1e-5)


class EncoderLayer(nn.Module):
    """Pre-norm transformer layer with GELU feed-forward, no dropout."""

    def __init__(self, width, heads, feed_forward):
        super().__init__()
        self.self_attn = nn.MultiheadAttention(width, heads, dropout=0.0, batch_first=True)
        self.linear1 = nn.Linear(width, feed_forward)
        self.linear2 = nn.Linear(feed_forward, width)
        self.norm1 = nn.LayerNorm(width, eps=1e-5)
        self.norm2 = nn.LayerNorm(width, eps=1e-5)

    def forward(self, x, padding):
        h = self.norm1(x)
        h, _ = self.self_attn(h, h, h, key_padding_mask=padding, need_weights=False)
        x = x + h
        h = F.gelu(self.linear1(self.norm2(x)))
        return x + self.linear2(h)


class TokenEncoder(nn.Module):
    def __init__(self, config):
        super().__init__()
        self.layers = nn.ModuleList(
            EncoderLayer(config["token_channels"], config["heads"], config["feed_forward"])
            for _ in range(config["layers"]))


class TokenTrunk(nn.Module):
    def __init__(self, config, char_channels, summary_tokens):
        super().__init__()
        width = config["token_channels"]
        self.project = nn.Linear(char_channels, width)
        self.position = nn.Embedding(config["max_positions"], width)
        self.position_end = nn.Embedding(config["max_positions"], width)
        self.summary = nn.Parameter(torch.randn(summary_tokens, width) * 0.02)
        self.encoder = TokenEncoder(config)


class Segmenter(nn.Module):
    def __init__(self, config=None):
        super().__init__()
        config = dict(DEFAULT_CONFIG, **(config or {}))
        self.config = config
        self.span_types = list(SPAN_TYPES)
        self.global_fields = [(name, list(classes)) for name, classes in GLOBAL_FIELDS]

        self.encoder = Embeddings(config)
        in_channels = config["char_width"] + config["script_width"] + config["case_width"]
        trunk = []
        for out_channels, width, dilation in zip(
                config["conv_channels"], config["conv_widths"], config["conv_dilations"]):
            if width % 2 != 1:
                raise ValueError("convolution widths must be odd")
            trunk.append(nn.Conv1d(in_channels, out_channels, width,
                                   padding=(width // 2) * dilation, dilation=dilation))
            trunk.append(NormAfterConv(out_channels))
            in_channels = out_channels
        self.char_trunk = nn.ModuleList(trunk)
        self.char_channels = in_channels

        width = config["token_channels"]
        self.token_trunk = TokenTrunk(config, in_channels, len(self.global_fields))
        self.split_head = nn.Sequential(
            nn.Linear(in_channels + width, config["split_hidden"]), nn.GELU(),
            nn.Linear(config["split_hidden"], 2))
        self.type_head = nn.Linear(width, len(self.span_types))
        self.global_trunk = nn.Sequential(nn.Linear(width, config["global_hidden"]), nn.GELU())
        self.global_heads = nn.ModuleDict(
            (name, nn.Linear(config["global_hidden"], len(classes)))
            for name, classes in self.global_fields)

    @property
    def dilations(self):
        return list(self.config["conv_dilations"])

    def character_stage(self, chars, scripts, cases, bag_mask):
        """[B, N] identifiers -> [B, N, C] character features (zero at padding)."""
        keep = bag_mask.unsqueeze(-1).to(torch.float32)
        x = self.encoder(chars, scripts, cases) * keep
        for index in range(0, len(self.char_trunk), 2):
            conv = self.char_trunk[index]
            norm = self.char_trunk[index + 1].norm
            x = conv(x.transpose(1, 2)).transpose(1, 2)
            x = contiguous_gelu(norm(x)) * keep
        return x

    @staticmethod
    def pool(features, token_of_character, token_count, token_slots):
        """Max-pools bags into token rows; bags of no token are ignored.

        token_of_character is [B, N] with -1 for bags that belong to no token
        (and for padding); token_count [B] is max(1, tokens). Returns
        [B, token_slots, C], rows past a name's tokens (and rows no bag
        reached) are 0.
        """
        batch, bags, channels = features.shape
        valid = token_of_character >= 0
        slot = torch.where(valid, token_of_character, torch.full_like(token_of_character, token_slots))
        base = torch.arange(batch, device=features.device).unsqueeze(1) * (token_slots + 1)
        index = (slot + base).reshape(-1)
        out = torch.full((batch * (token_slots + 1), channels), float("-inf"), dtype=features.dtype)
        out = out.index_reduce(0, index, features.reshape(-1, channels), "amax", include_self=True)
        out = out.view(batch, token_slots + 1, channels)[:, :token_slots]
        return torch.where(torch.isinf(out), torch.zeros_like(out), out)

    def token_stage(self, pooled, token_count):
        """[B, T, C] pooled tokens -> (summary [B, G, D], tokens [B, T, D])."""
        trunk = self.token_trunk
        batch, slots, _ = pooled.shape
        limit = trunk.position.num_embeddings - 1
        j = torch.arange(slots).unsqueeze(0).expand(batch, slots)
        from_end = (token_count.unsqueeze(1) - 1 - j).clamp(min=0, max=limit)
        x = trunk.position(j.clamp(max=limit)) + trunk.project(pooled) + trunk.position_end(from_end)
        summary = trunk.summary.unsqueeze(0).expand(batch, -1, -1)
        x = torch.cat([summary, x], dim=1)
        groups = summary.shape[1]
        padding = torch.cat([torch.zeros(batch, groups, dtype=torch.bool),
                             j >= token_count.unsqueeze(1)], dim=1)
        for layer in trunk.encoder.layers:
            x = layer(x, padding)
        return x[:, :groups], x[:, groups:]

    def forward(self, batch):
        """Returns boundary logits [B, T, 2], type logits [B, T, K] and a list
        of global logits [B, classes], one per global field."""
        features = self.character_stage(batch["chars"], batch["scripts"], batch["cases"],
                                        batch["bag_mask"])
        slots = batch["anchors"].shape[1]
        pooled = self.pool(features, batch["token_of_character"], batch["token_count"], slots)
        summary, tokens = self.token_stage(pooled, batch["token_count"])
        anchors = batch["anchors"].clamp(min=0)
        anchor_features = torch.gather(
            features, 1, anchors.unsqueeze(-1).expand(-1, -1, features.shape[-1]))
        split = self.split_head(torch.cat([anchor_features, tokens], dim=-1))
        types = self.type_head(tokens)
        hidden = self.global_trunk(summary)
        globals_ = [self.global_heads[name](hidden[:, g]) for g, (name, _) in
                    enumerate(self.global_fields)]
        return split, types, globals_


def count_parameters(model):
    return sum(p.numel() for p in model.parameters())


def multiply_accumulates(config, bags=70, tokens=15):
    """Multiply-accumulates of one name of the given size (the matrix products)."""
    config = dict(DEFAULT_CONFIG, **(config or {}))
    total = 0
    channels = config["char_width"] + config["script_width"] + config["case_width"]
    for out_channels, width in zip(config["conv_channels"], config["conv_widths"]):
        total += bags * out_channels * channels * width
        channels = out_channels
    d, f = config["token_channels"], config["feed_forward"]
    rows = tokens + len(GLOBAL_FIELDS)
    total += tokens * channels * d
    total += config["layers"] * (rows * (4 * d * d + 2 * d * f) + 2 * rows * rows * d)
    total += tokens * ((channels + d) * config["split_hidden"] + 2 * config["split_hidden"])
    total += tokens * d * len(SPAN_TYPES)
    return total


def decode_spans(boundaries, types, ranges):
    """Typed spans from per-token outputs, as the library decodes them.

    boundaries: T probabilities that a span starts at the token; types: T
    distributions over span types; ranges: T (start, end) code-point pairs.
    Returns (type, start, end, confidence) tuples; type 0 never appears.
    """
    count = len(ranges)
    spans = []
    s = 0
    while s < count:
        e = s + 1
        while e < count and boundaries[e] <= 0.5:
            e += 1
        sums = [0.0] * len(types[s])
        for t in range(s, e):
            for k, p in enumerate(types[t]):
                sums[k] += p
        best = max(range(len(sums)), key=lambda k: (sums[k], -k))
        if best != 0:
            spans.append((best, ranges[s][0], ranges[e - 1][1], sums[best] / (e - s)))
        s = e
    return spans
