"""Writers of the library's model-data formats (character map, CJ model,
contextual transliteration tries)."""

import struct

LETTERS = "abcdefghijklmnopqrstuvwxyz"


def letter_reading(text):
    """Packs up to 12 letters a-z into a letter-reading word."""
    if not text or len(text) > 12 or any(ch not in LETTERS for ch in text):
        raise ValueError(f"bad letter reading {text!r}")
    word = len(text)
    for k, ch in enumerate(text):
        word |= (LETTERS.index(ch) + 1) << (4 + 5 * k)
    return word


def ascii_token(ch):
    """Token number of a printable ASCII character, capitals folded."""
    c = ord(ch)
    if not 0x20 <= c <= 0x7E:
        raise ValueError(f"not printable ASCII {ch!r}")
    if "A" <= ch <= "Z":
        c += 32
    return c - 30


def token_expansion(text):
    """Packs up to 8 ASCII characters into a token-expansion word."""
    if not text or len(text) > 8:
        raise ValueError(f"bad expansion {text!r}")
    word = len(text)
    for k, ch in enumerate(text):
        word |= ascii_token(ch) << (4 + 7 * k)
    return word


def write_character_map(path, tables):
    """tables: list of (name, {code point: 64-bit word})."""
    out = bytearray(b"RCTBL1\0\0")
    out += struct.pack("<II", 1, len(tables))
    for name, entries in tables:
        raw = name.encode("ascii")
        out += struct.pack("<B", len(raw)) + raw + struct.pack("<I", len(entries))
        for key in sorted(entries):
            out += struct.pack("<IQ", key, entries[key])
    with open(path, "wb") as f:
        f.write(out)
    return len(out)


def write_cj_model(path, buckets, contiguous_mask, skip_mask, weight_bits, threshold, scale, weights):
    out = bytearray(b"CJHSM1\0\0")
    out += struct.pack("<IIIIIif", 1, buckets, contiguous_mask, skip_mask, weight_bits, threshold, scale)
    if weight_bits == 8:
        out += bytes((int(w) & 0xFF) for w in weights)
    elif weight_bits == 16:
        out += b"".join(struct.pack("<h", int(w)) for w in weights)
    elif weight_bits == 4:
        packed = bytearray((buckets + 1) // 2)
        for b, w in enumerate(weights):
            nib = int(w) & 0xF
            packed[b // 2] |= nib if b % 2 == 0 else nib << 4
        out += packed
    else:
        raise ValueError("weight bits")
    with open(path, "wb") as f:
        f.write(out)
    return len(out)


def write_trie(path, words):
    """words: {tuple of code points: list of per-character letter strings}."""
    # Build the trie in memory: children dicts, terminal word per node.
    children = [{}]
    terminal_word = [None]
    for word in sorted(words):
        node = 0
        for cp in word:
            nxt = children[node].get(cp)
            if nxt is None:
                nxt = len(children)
                children.append({})
                terminal_word.append(None)
                children[node][cp] = nxt
            node = nxt
        terminal_word[node] = word

    # Letter bags are shared: one bag per distinct letter string.
    bag_index = {}
    bags = []
    pool = bytearray()

    def bag_of(text):
        if text not in bag_index:
            if len(text) > 12 or any(ch not in LETTERS for ch in text):
                raise ValueError(f"bad letters {text!r}")
            bag_index[text] = len(bags)
            bags.append((len(pool), len(text)))
            pool.extend(LETTERS.index(ch) for ch in text)
        return bag_index[text]

    # Breadth-first renumbering keeps each node's edges contiguous and sorted.
    order = [0]
    new_id = {0: 0}
    for node in order:
        for cp in sorted(children[node]):
            child = children[node][cp]
            new_id[child] = len(order)
            order.append(child)

    nodes, edges, terminals, refs = [], [], [], []
    for node in order:
        first_edge = len(edges)
        for cp in sorted(children[node]):
            edges.append((cp, new_id[children[node][cp]]))
        term = 0xFFFFFFFF
        word = terminal_word[node]
        if word is not None:
            letters = words[word]
            if len(letters) != len(word):
                raise ValueError("letters must match the word's characters")
            term = len(terminals)
            terminals.append((len(refs), len(word)))
            refs.extend(bag_of(text) for text in letters)
        nodes.append((first_edge, len(children[node]), term))

    out = bytearray(b"RCTXTR1\0")
    out += struct.pack("<IIIIII", 1, len(nodes), len(edges), len(terminals), len(bags), len(pool))
    out += b"".join(struct.pack("<IHI", *n) for n in nodes)
    out += b"".join(struct.pack("<II", *e) for e in edges)
    out += b"".join(struct.pack("<IH", *t) for t in terminals)
    out += b"".join(struct.pack("<I", r) for r in refs)
    out += b"".join(struct.pack("<IH", *b) for b in bags)
    out += bytes(pool)
    with open(path, "wb") as f:
        f.write(out)
    return len(out), len(nodes), len(edges), len(terminals)
