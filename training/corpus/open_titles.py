"""Real product names and versions from open data on this machine: the Debian archive's package
index (`apt-cache dumpavail`; package names and versions are facts, the index carries each
package's own licence, and only names and version strings are used).

Packages split by sha1 of their name like every other source: the training share feeds the
synthetic software names, the validation share is the kinds check's (see kinds_check.py), so the
check never sees a product the generator wrote.
"""
import os
import re
import subprocess

from split import is_validation

_HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.path.join(_HERE, "..", "work", "open", "debian_packages.tsv")
# Library, data, debug and language-binding packages do not look like released products.
_SKIP = re.compile(r"^(lib|python3?-|ruby-|golang-|node-|r-cran-|r-bioc-|php-|perl-|haskell-|texlive|fonts?-|"
                   r"gir1|linux-|firmware|cl-|elpa-|ocaml|rust-|xfonts|emacs|hunspell|myspell|aspell|"
                   r"hyphen|mythes|task-|gnome-shell-ext|lua-)|-(dev|dbg|doc|data|common|dbgsym|tests?|"
                   r"examples|l10n.*|locale.*|dbgsym|bin|utils?|perl|java|plugins?)$")
_VERSION = re.compile(r"^(?:\d+:)?(\d+(?:\.\d+){1,3})(?:[^\d.].*)?$")
_packages = None


def load_packages():
    """[(package, upstream version)] of the archive's product-like packages, sorted, cached."""
    global _packages
    if _packages is not None:
        return _packages
    rows = []
    if os.path.exists(CACHE):
        with open(CACHE, encoding="utf-8") as f:
            rows = [tuple(line.rstrip("\n").split("\t")) for line in f if "\t" in line]
    else:
        try:
            text = subprocess.run(["apt-cache", "dumpavail"], capture_output=True, check=True,
                                  text=True).stdout
        except (OSError, subprocess.CalledProcessError):
            text = ""
        seen = {}
        package = None
        for line in text.splitlines():
            if line.startswith("Package: "):
                package = line[9:].strip()
            elif line.startswith("Version: ") and package:
                m = _VERSION.match(line[9:].strip())
                if m and not _SKIP.search(package) and 3 <= len(package) <= 30:
                    seen.setdefault(package, m.group(1))
                package = None
        rows = sorted(seen.items())
        if rows:
            os.makedirs(os.path.dirname(CACHE), exist_ok=True)
            with open(CACHE, "w", encoding="utf-8") as f:
                f.writelines("%s\t%s\n" % row for row in rows)
    _packages = rows
    return rows


def product_name(package, rnd):
    """A package name written as a product: vlc -> VLC, gnome-builder -> Gnome Builder."""
    words = [w for w in re.split(r"[-_.+]+", package) if w]
    out = []
    for w in words:
        if len(w) <= 3 and rnd.random() < 0.6:
            out.append(w.upper())
        else:
            out.append(w[:1].upper() + w[1:])
    return " ".join(out)


def split_share(validation):
    return [row for row in load_packages() if is_validation(row[0]) == validation]


_train_share = None


def software_name(rnd):
    """(product name, version) from the training share; a made-up pair when the index is absent."""
    global _train_share
    if _train_share is None:
        _train_share = split_share(False)
    if not _train_share:
        return "Product %d" % rnd.randint(1, 99), "%d.%d.%d" % (rnd.randint(1, 9), rnd.randint(0, 20), rnd.randint(0, 99))
    package, version = rnd.choice(_train_share)
    return product_name(package, rnd), version


def package_name(rnd):
    """(package name as written, upstream version) from the training share."""
    global _train_share
    if _train_share is None:
        _train_share = split_share(False)
    if not _train_share:
        return "product", "%d.%d" % (rnd.randint(1, 9), rnd.randint(0, 20))
    return rnd.choice(_train_share)
