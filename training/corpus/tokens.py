"""Word tokens of a name, cut as the library's encoder cuts them.

The network labels word tokens (runs of decimal digits, runs of letters), so every span of the
corpus must begin at a token start and end at a token end. Separators between tokens of one
span belong to the span; separators at its edges never do.
"""
import unicodedata

_RUN_CATEGORIES = frozenset(("Lu", "Ll", "Lt", "Lm", "Lo", "Nl", "No"))
_RUN_JOINERS = frozenset("!?\u3002\u301c\ufe0f\uff01\uff1f\uff5e")


def is_digit(ch):
    if ch < "\x80":
        return "0" <= ch <= "9"
    return unicodedata.category(ch) == "Nd"


def is_run_letter(ch):
    if ch < "\x80":
        return ("a" <= ch <= "z") or ("A" <= ch <= "Z")
    return unicodedata.category(ch) in _RUN_CATEGORIES


def char_class(ch):
    """'d' for a digit, 'l' for a letter or run joiner, '' for a character of no token."""
    if is_digit(ch):
        return "d"
    if ch in _RUN_JOINERS or is_run_letter(ch):
        return "l"
    return ""


def word_tokens(name):
    """List of (start, end) code-point ranges of the name's word tokens."""
    out = []
    i, n = 0, len(name)
    while i < n:
        k = char_class(name[i])
        if not k:
            i += 1
            continue
        j = i + 1
        while j < n and char_class(name[j]) == k:
            j += 1
        out.append((i, j))
        i = j
    return out


def token_index(name, toks=None):
    """Per code point: index of its token or -1."""
    toks = word_tokens(name) if toks is None else toks
    idx = [-1] * len(name)
    for t, (s, e) in enumerate(toks):
        for i in range(s, e):
            idx[i] = t
    return idx


def snap(name, start, end, toks=None, idx=None):
    """The token-aligned span covering the tokens that [start, end) touches.

    Returns (start, end, exact): exact is False when a touched token reaches outside
    [start, end) (the wanted span cuts a token). Returns None when no token is touched."""
    toks = word_tokens(name) if toks is None else toks
    idx = token_index(name, toks) if idx is None else idx
    touched = [idx[i] for i in range(max(0, start), min(end, len(name))) if idx[i] >= 0]
    if not touched:
        return None
    s, e = toks[touched[0]][0], toks[touched[-1]][1]
    return s, e, (s >= start and e <= end)


def is_aligned(name, start, end, idx=None):
    """True when [start, end) begins at a token start and ends at a token end."""
    if not (0 <= start < end <= len(name)):
        return False
    a, b = char_class(name[start]), char_class(name[end - 1])
    if not a or not b:
        return False
    if start > 0 and char_class(name[start - 1]) == a:
        return False
    if end < len(name) and char_class(name[end]) == b:
        return False
    return True
