"""Composes a name from typed parts and records exact code-point spans."""
from tokens import word_tokens, token_index, is_aligned, snap


class NameBuilder:
    def __init__(self):
        self.text = []
        self.length = 0
        self.spans = []      # [start, end, type] in code points, untrimmed
        self.mask = []

    def raw(self, text):
        self.text.append(text)
        self.length += len(text)
        return self

    def add(self, text, span_type=None):
        """Appends text; with a type, the text's tokens form one span of that type."""
        if span_type is not None and text:
            self.spans.append([self.length, self.length + len(text), span_type])
        return self.raw(text)

    def masked(self, text):
        """Appends text whose labels are unknown (kept out of the loss)."""
        if text:
            self.mask.append([self.length, self.length + len(text)])
        return self.raw(text)

    def ends_with(self, chars):
        return bool(self.text) and self.text[-1][-1:] in chars

    def empty(self):
        return self.length == 0

    def build(self):
        """Returns (name, spans, mask) with spans trimmed to whole tokens.

        A span whose text cuts a token (letters glued to letters of the next part) is dropped
        and the tokens it touches are masked."""
        name = "".join(self.text)
        toks = word_tokens(name)
        idx = token_index(name, toks)
        spans, mask = [], [list(m) for m in self.mask]
        for start, end, kind in self.spans:
            snapped = snap(name, start, end, toks, idx)
            if snapped is None:
                continue
            s, e, exact = snapped
            if not exact:
                mask.append([s, e])
                continue
            spans.append([s, e, kind])
        spans.sort()
        return name, spans, mask


def cleanup(name, spans, mask):
    """Drops overlapping or misaligned spans (their text becomes masked); a kept span is never
    masked."""
    out, last_end = [], -1
    for s, e, t in sorted(spans):
        if s < last_end or not is_aligned(name, s, e):
            mask.append([s, e])
            continue
        out.append([s, e, t])
        last_end = e
    return out, subtract(merge_ranges(mask), [(s, e) for s, e, _ in out])


def subtract(ranges, holes):
    out = []
    for s, e in ranges:
        pieces = [[s, e]]
        for hs, he in holes:
            nxt = []
            for ps, pe in pieces:
                if he <= ps or pe <= hs:
                    nxt.append([ps, pe])
                    continue
                if ps < hs:
                    nxt.append([ps, hs])
                if he < pe:
                    nxt.append([he, pe])
            pieces = nxt
        out.extend(pieces)
    return out


def merge_ranges(ranges):
    out = []
    for s, e in sorted(ranges):
        if e <= s:
            continue
        if out and s <= out[-1][1]:
            out[-1][1] = max(out[-1][1], e)
        else:
            out.append([s, e])
    return out
