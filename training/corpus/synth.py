"""Synthetic release names with exact spans and exact global labels.

Every generator composes one kind of work in one of the separator styles that such names are
written in, then adds realistic noise. Labels follow LABELS.md.
"""
import random
import re

import mapper_check
import titles
import vocab as V
from builder import NameBuilder, cleanup
from families import Families
from schema import empty_globals, check_globals


def pick(rnd, items, bias=1.6):
    """Draws from a list, favouring its first entries (the common spellings)."""
    n = len(items)
    i = int(n * (rnd.random() ** bias))
    return items[min(i, n - 1)]


def chance(rnd, p):
    return rnd.random() < p


def styled(text, sep):
    """Writes a multi-word text with the style's word separator."""
    if sep == " ":
        return text
    t = text
    if sep == ".":
        t = t.replace(": ", " ").replace(":", "").replace(", ", " ").replace(",", "")
        t = t.replace(" - ", " ").replace("'", "") if sep == "." else t
        t = t.replace(" & ", " and " if len(t) % 2 else ".&.")
    return re.sub(r"\s+", sep, t.strip())


def g(content, adult="false", numbering="none", pack="single", special="none", anime="false"):
    out = empty_globals()
    out.update(content_kind=content, adult=adult, numbering_kind=numbering, pack_scope=pack,
               special_kind=special, anime=anime)
    return out


class Gen(Families):
    def __init__(self, pools, seed):
        self.p = pools
        self.rnd = random.Random(seed)

    # ----- small pieces -------------------------------------------------------------------
    def year(self):
        return str(int(1950 + 75 * (self.rnd.random() ** 0.5)))

    def group(self, kind="scene"):
        r = self.rnd
        table = {"scene": V.GROUPS_SCENE, "fansub": V.GROUPS_FANSUB, "cjk": V.GROUPS_CJK,
                 "ru": V.GROUPS_RU, "game": V.GROUPS_GAME, "software": V.GROUPS_SOFTWARE,
                 "music": V.GROUPS_MUSIC, "book": V.GROUPS_BOOK, "adult": V.GROUPS_ADULT}[kind]
        if chance(r, 0.12) and kind in ("scene", "fansub"):
            w = r.choice(self.p.words)
            return w.upper() if chance(r, 0.5) else w
        return r.choice(table)

    def crc(self):
        return "".join(self.rnd.choice("0123456789ABCDEF") for _ in range(8))

    def size(self):
        r = self.rnd
        if chance(r, 0.6):
            v = "%.*f" % (r.choice([1, 2]), r.uniform(0.2, 80))
        else:
            v = str(r.randint(100, 1900))
        return v + r.choice(["", " "]) + pick(r, V.SIZE_UNITS)

    def tech(self, kind="video", sep=".", rich=0.5):
        """A list of (text, type) technical parts in a common order."""
        r = self.rnd
        parts = []
        if chance(r, 0.15 * rich):
            parts.append((pick(r, V.EDITIONS), "edition"))
        if chance(r, 0.12):
            parts.append((pick(r, V.AUDIO_LANGUAGES), "audio_language"))
        if chance(r, 0.85):
            parts.append((pick(r, V.RESOLUTIONS), "resolution"))
        streaming = r.choice(V.STREAMING) if chance(r, 0.08) else None
        if chance(r, 0.85):
            src = pick(r, V.SOURCES)
            if streaming and src.upper().startswith("WEB"):
                # a streaming service right before its web source belongs to the source
                parts.append((streaming + " " + src, "source_type"))
            else:
                if streaming:
                    parts.append((streaming, "other"))
                parts.append((src, "source_type"))
        elif streaming:
            parts.append((streaming, "other"))
        if chance(r, 0.15 * rich):
            parts.append((pick(r, V.HDRS), "hdr"))
            if chance(r, 0.25):
                # one span per format: the mapper reads one format from each
                parts.append((r.choice(["DV", "HDR10", "HDR", "DoVi"]), "hdr"))
        if chance(r, 0.5 * rich + 0.1):
            parts.append((pick(r, V.AUDIO_CODECS), "audio_codec"))
            if chance(r, 0.6):
                parts.append((pick(r, V.AUDIO_CHANNELS), "audio_channels"))
            if chance(r, 0.08):
                parts.append((pick(r, V.AUDIO_FEATURES), "audio_feature"))
        if chance(r, 0.75):
            parts.append((pick(r, V.CODECS), "codec"))
        if chance(r, 0.1):
            parts.append((pick(r, V.BIT_DEPTHS), "bit_depth"))
        if chance(r, 0.05):
            parts.append((pick(r, V.DUAL_AUDIO), "dual_audio_tag"))
        if chance(r, 0.06):
            parts.append((pick(r, V.SUBTITLE_LANGUAGES[:24]), "subtitle_language"))
        if chance(r, 0.03):
            parts.append((pick(r, V.HARDSUB[:6]), "hardsub_tag"))
        if chance(r, 0.03):
            parts.append((r.choice(V.OTHER_NOISE[:25]), "other"))
        if len(parts) > 2 and chance(r, 0.25):
            i = r.randrange(len(parts) - 1)
            parts[i], parts[i + 1] = parts[i + 1], parts[i]
        return parts

    def glue_audio(self, b, parts, sep):
        """Writes tech parts, sometimes gluing codec and channels (DDP5.1, AAC2.0)."""
        r = self.rnd
        first = True
        i = 0
        while i < len(parts):
            text, kind = parts[i]
            if not first:
                b.raw(sep)
            first = False
            b.add(styled(text, sep), kind)
            if kind == "audio_codec" and i + 1 < len(parts) and parts[i + 1][1] == "audio_channels" \
                    and re.fullmatch(r"[A-Za-z+]+[A-Za-z]?", text) and re.match(r"\d", parts[i + 1][0]) \
                    and chance(r, 0.6):
                ch = parts[i + 1][0]
                if sep == " " and chance(r, 0.2):
                    ch = ch.replace(".", " ")
                b.add(ch, "audio_channels")
                i += 2
                continue
            i += 1

    def finish(self, b, ext_kind="video", p_ext=0.45, sep="."):
        r = self.rnd
        if chance(r, 0.05):
            b.raw(" [" if sep == " " else ".").add(pick(r, V.TRACKERS), "tracker_tag")
            if sep == " ":
                b.raw("]")
        if chance(r, p_ext):
            table = {"video": V.CONTAINERS, "audio": V.AUDIO_CONTAINERS, "book": V.BOOK_CONTAINERS,
                     "software": V.SOFTWARE_CONTAINERS, "sub": V.SUBTITLE_CONTAINERS}[ext_kind]
            b.raw(".").add(pick(r, table), "file_extension")

    def banner(self, b):
        r = self.rnd
        site = r.choice(V.SITES)
        style = r.randrange(4)
        if style == 0:
            b.raw("[").add(site, "site_banner").raw("] ")
        elif style == 1:
            b.add(site, "site_banner").raw(" - ")
        elif style == 2:
            b.raw("【").add(site, "site_banner").raw("】")
        else:
            b.add(site, "site_banner").raw(".")

    # ----- title helpers ------------------------------------------------------------------
    def title_parts(self, b, title, sep, main="MAIN"):
        """Writes a title; sometimes with a franchise prefix or a subtitle part."""
        r = self.rnd
        if chance(r, 0.04):
            pref = r.choice(["Tom Clancy's", "Marvel's", "Disney's", "Stephen King's",
                             "Agatha Christie's", "Tyler Perry's", "DC's", "Dr. Seuss'",
                             "Roald Dahl's", "Guillermo del Toro's"])
            b.add(styled(pref, sep), "franchise_prefix").raw(sep)
        b.add(styled(title, sep), main)
        if chance(r, 0.07):
            # a colon stays inside the title span (Thor: The Dark World): a subtitle part follows a dash
            b.raw(r.choice([sep + "-" + sep, sep + "-" + sep, sep]))
            b.add(styled(r.choice(["Part Two", "Part One", "Dead Reckoning", "The Final Chapter",
                                   self.p.composed_latin(r, 1, 3), "Chapter 2", "Part II",
                                   "Resurrection", "Origins", "Endgame"]), sep), "subtitle_part")

    def case_noise(self, name):
        r = self.rnd
        x = r.random()
        if x < 0.05:
            return "".join(c.lower() if c < "\x80" else c for c in name)
        if x < 0.08:
            return "".join(c.upper() if c < "\x80" else c for c in name)
        return name

    # ----- kinds --------------------------------------------------------------------------
    def movie(self):
        r = self.rnd
        b = NameBuilder()
        style = r.choices(["dot", "space", "paren", "underscore", "bracket_tech"], [45, 20, 20, 4, 11])[0]
        sep = {"dot": ".", "space": " ", "paren": " ", "underscore": "_", "bracket_tech": " "}[style]
        if chance(r, 0.04):
            self.banner(b)
        if chance(r, 0.05) and style != "dot":
            b.raw("[").add(self.group(), "release_group").raw("] ")
        title = self.p.latin_title(r)
        pack = "single"
        self.title_parts(b, title, sep)
        if chance(r, 0.06):
            b.raw(" (" if sep == " " else sep).add(styled(self.p.latin_title(r), sep), "ALT")
            if sep == " ":
                b.raw(")")
        y = self.year()
        if chance(r, 0.03):
            b.raw(sep).add(r.choice(["Trilogy", "Collection", "Duology", "Anthology", "Complete Collection"]), "pack_marker")
            pack = "complete"
            y = "%s-%s" % (y, int(y) + r.randint(2, 20))
        if chance(r, 0.9):
            if style == "paren":
                b.raw(" (").add(y, "year").raw(")")
            elif style == "bracket_tech" and chance(r, 0.5):
                b.raw(" [").add(y, "year").raw("]")
            else:
                b.raw(sep).add(y, "year")
        parts = self.tech("video", sep)
        if style == "bracket_tech" and parts:
            b.raw(" " + r.choice(["[", "("]))
            close = "]" if b.text[-1].endswith("[") else ")"
            self.glue_audio(b, parts, " ")
            if close == ")" and chance(r, 0.4):
                self.paren_block_end(b)
                return b, g("movie", pack=pack)
            b.raw(close)
        elif parts:
            b.raw(sep)
            self.glue_audio(b, parts, sep)
        self.group_tail(b, sep, "scene", 0.85)
        if chance(r, 0.04):
            b.raw(" [" if sep == " " else sep).add(self.size(), "size_tag")
            if sep == " ":
                b.raw("]")
        self.finish(b, "video", 0.4, sep)
        return b, g("movie", pack=pack)

    def paren_block_end(self, b):
        """Ends an open technical parenthesis. Its last word is the group unless a bracket after
        it names the group: (… AAC 5.1 Tigole) gives Tigole, (… AAC 5.1 Tigole) [QxR] gives QxR
        with Tigole as the encoder."""
        r = self.rnd
        if chance(r, 0.4):
            b.raw(r.choice([" ", " ", "-", " - "])).add(self.group("scene"), "release_group").raw(")")
            self.finish(b, "video", 0.3, " ")
            return
        self.encoder_then_group(b)

    def encoder_then_group(self, b):
        """Closes a technical block with its encoder and puts the group in a last bracket:
        (1080p x265 10bit EAC3 5 1 - Encoder)[GRP], (… x265-Encoder[GRP]). The bracket names the group."""
        r = self.rnd
        encoder = r.choice(self.p.words) if chance(r, 0.5) else self.group("scene")
        if chance(r, 0.2):
            b.raw("-").add(encoder, "other").raw("[").add(self.group("scene"), "release_group").raw("])")
        else:
            b.raw(r.choice([" - ", " ", " "])).add(encoder, "other").raw(")" + r.choice(["", " "]) + "[")
            b.add(self.group("scene"), "release_group").raw("]")
        self.finish(b, "video", 0.3, " ")

    def group_tail(self, b, sep, kind, p):
        r = self.rnd
        if not chance(r, p) or b.empty():
            return
        x = r.random()
        grp = self.group(kind)
        if x < 0.75:
            b.raw("-" if chance(r, 0.92) else " - ").add(grp, "release_group")
            if kind == "scene" and chance(r, 0.04):
                # a reposter's tag glued after the group (-GRP-Rakuv, -GRP-postbot)
                b.raw("-").add(r.choice(V.REPOST_TAGS), "tracker_tag")
        elif x < 0.9:
            b.raw(" [" if sep != "." else ".[").add(grp, "release_group").raw("]")
        else:
            b.raw(" (" if sep != "." else ".(").add(grp, "release_group").raw(")")

    def se_marker(self, b, sep, season, episode, style=None):
        """Writes a season/episode marker; returns the pack scope it implies."""
        r = self.rnd
        style = style or r.choices(["SxxEyy", "sxxeyy", "SxEy", "x", "spaced", "words", "multi",
                                    "range", "double_full", "cap"], [50, 8, 6, 10, 3, 6, 5, 8, 3, 1])[0]
        if style == "SxxEyy":
            b.add("S%02dE%02d" % (season, episode), "season_episode_marker")
        elif style == "sxxeyy":
            b.add("s%02de%02d" % (season, episode), "season_episode_marker")
        elif style == "SxEy":
            b.add("S%dE%d" % (season, episode), "season_episode_marker")
        elif style == "x":
            b.add("%dx%02d" % (season, episode), "season_episode_marker")
        elif style == "spaced":
            b.add("S%02d%sE%02d" % (season, r.choice([".", " ", "-"]) if sep != "_" else "_", episode),
                  "season_episode_marker")
        elif style == "words":
            word = r.choice(["Season", "Season", "Season", "Series", "Temporada", "Saison", "Stagione",
                             "Staffel", "Seizoen", "Sezon"])
            w = (word + r.choice([" %d", " %02d"])) % season
            ep = r.choice(["Episode", "Episode", "Ep", "E", "Episodio", "Épisode", "Folge", "Cap", "Capitulo"])
            # season and episode words together are one marker, which the mapper reads whole
            b.add(styled(w, sep) + sep + styled((ep + r.choice([" %d", " %02d", ".%02d"] if ep != "E" else ["%02d"]))
                                                 % episode, sep), "season_episode_marker")
        elif style == "cap":
            b.add(r.choice(["Cap.%d%02d", "Cap %d%02d", "Cap.%d%02d"]) % (season, episode), "season_episode_marker")
        elif style == "multi":
            b.add("S%02dE%02d" % (season, episode), "season_episode_marker")
            for k in range(1, r.randint(1, 2) + 1):
                if chance(r, 0.3):
                    b.raw("-")
                b.add("E%02d" % (episode + k), "episode_marker")
            return "episode_batch"
        elif style == "range":
            b.add("S%02d" % season, "season_marker")
            b.add("E%02d%sE%02d" % (episode, r.choice(["-", "-", ""]), episode + r.randint(1, 5)) if chance(r, 0.6)
                  else "E%02d-%02d" % (episode, episode + r.randint(1, 5)), "episode_marker")
            return "episode_batch"
        elif style == "double_full":
            form = "S%02dE%02d-S%02dE%02d" if chance(r, 0.6) else "S%dE%d-S%dE%d"
            b.add(form % (season, episode, season, episode + r.randint(1, 4)), "season_episode_marker")
            return "episode_batch"
        return "single"

    def series(self):
        r = self.rnd
        b = NameBuilder()
        style = r.choices(["dot", "space", "dash", "underscore"], [55, 25, 15, 5])[0]
        sep = {"dot": ".", "space": " ", "dash": " ", "underscore": "_"}[style]
        if chance(r, 0.04):
            self.banner(b)
        title = self.p.latin_title(r)
        self.title_parts(b, title, sep)
        if chance(r, 0.12):
            y = self.year()
            if sep == " " and chance(r, 0.6):
                b.raw(" (").add(y, "year").raw(")")
            else:
                b.raw(sep).add(y, "year")
        if chance(r, 0.05):
            b.raw(sep).add(r.choice(["US", "UK", "AU", "NZ", "CA"]), "other")
        season, episode = r.choice([1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 21, 30]), r.randint(1, 24)
        b.raw(" - " if style == "dash" else sep)
        pack = self.se_marker(b, sep, season, episode)
        if chance(r, 0.45):
            b.raw(" - " if style == "dash" else sep).add(styled(self.p.episode_title(r), sep), "episode_title")
        parts = self.tech("video", sep)
        if parts:
            if style == "dash" and chance(r, 0.5):
                paren = chance(r, 0.3)
                b.raw(" (" if paren else " [")
                self.glue_audio(b, parts, " ")
                if paren and chance(r, 0.5):
                    self.paren_block_end(b)
                    return b, g("series", numbering="season_episode", pack=pack)
                b.raw(")" if paren else "]")
            else:
                b.raw(sep)
                self.glue_audio(b, parts, sep)
        self.group_tail(b, sep, "scene", 0.85)
        self.finish(b, "video", 0.4, sep)
        return b, g("series", numbering="season_episode", pack=pack)

    def season_pack(self):
        r = self.rnd
        b = NameBuilder()
        sep = r.choice([".", ".", " ", " ", "_"])
        title = self.p.latin_title(r)
        self.title_parts(b, title, sep)
        b.raw(sep)
        kind = r.choices(["season", "multi", "complete"], [60, 20, 20])[0]
        s = r.randint(1, 9)
        if kind == "season":
            if chance(r, 0.15):
                b.add(r.choice(["Complete", "COMPLETE"]), "pack_marker").raw(sep)
            b.add(styled(r.choice(["S%02d", "S%02d", "Season %d", "Season %02d", "S%d", "Series %d"]
                                  + (["S %02d"] if sep == " " else [])) % s, sep),
                  "season_marker")
            if chance(r, 0.2):
                b.raw(sep).add(r.choice(["Complete", "COMPLETE", "Pack", "Full Season"]), "pack_marker")
            pack = "season"
        elif kind == "multi":
            e = s + r.randint(1, 6)
            forms = ["S%02d-S%02d", "Season %d-%d", "S%02d-%02d", "Seasons %d-%d", "S%02d S%02d",
                     "Season %d to %d", "Seasons %d to %d", "S%d-%d", "Season %d - %d"]
            if sep == " " and chance(r, 0.3):
                # every season written out: S01 / S02 / S03, S01+S02+S03
                glue = r.choice([" / ", "+", " + ", ", "])
                text = glue.join("S%02d" % k for k in range(s, e + 1))
            else:
                text = styled(r.choice(forms) % (s, e), sep)
            b.add(text, "season_marker")
            if chance(r, 0.3):
                b.raw(sep).add(r.choice(["Complete", "COMPLETE", "Pack"]), "pack_marker")
            pack = "multi_season"
        else:
            b.add(styled(r.choice(["Complete Series", "COMPLETE SERIES", "Complete", "The Complete Series",
                                   "Complete Collection"]), sep), "pack_marker")
            pack = "complete"
            if chance(r, 0.3):
                b.raw(sep).add(styled("S01-S%02d" % (s + 1), sep), "season_marker")
        if chance(r, 0.3):
            y = self.year()
            b.raw(sep).add(y + (("-" + str(int(y) + r.randint(1, 8))) if kind != "season" and chance(r, 0.5) else ""),
                           "year")
        parts = self.tech("video", sep)
        if parts:
            b.raw(sep)
            self.glue_audio(b, parts, sep)
        self.group_tail(b, sep, "scene", 0.8)
        return b, g("series", numbering="season_episode", pack=pack)

    def daily(self):
        r = self.rnd
        b = NameBuilder()
        sep = r.choice([".", ".", " "])
        title = r.choice(["The Daily Show", "The Tonight Show Starring Jimmy Fallon", "Conan",
                          "Late Night with Seth Meyers", "The Late Show with Stephen Colbert",
                          "Jimmy Kimmel Live", "WWE Raw", "WWE SmackDown", "The View", "Real Time with Bill Maher",
                          "Last Week Tonight with John Oliver", "Saturday Night Live", "Jeopardy",
                          "Wheel of Fortune", "The Graham Norton Show", "Good Morning America",
                          "UFC Fight Night", "NBA", "Formula 1", "MotoGP", "Premier League"] +
                         [self.p.latin_title(r)])
        b.add(styled(title, sep), "MAIN").raw(sep)
        y, m, d = r.randint(1995, 2025), r.randint(1, 12), r.randint(1, 28)
        fmt = r.choice(["%04d.%02d.%02d", "%04d-%02d-%02d", "%04d %02d %02d", "%02d.%02d.%02d", "dmy", "words"])
        if fmt == "dmy":
            date = "%02d.%02d.%04d" % (d, m, y)
        elif fmt == "words":
            ordinal = "%d%s" % (d, "th" if 10 <= d % 100 <= 20 else {1: "st", 2: "nd", 3: "rd"}.get(d % 10, "th"))
            month = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()[m - 1]
            date = r.choice(["%s %s %d", "%s %s, %d"]) % (ordinal, month, y)
        else:
            date = fmt % ((y, m, d) if not fmt.startswith("%02d") else (y % 100, m, d))
        if sep == " ":
            date = date.replace(".", " ") if chance(r, 0.3) else date
        b.add(date, "year")
        if chance(r, 0.6):
            b.raw(sep).add(styled(self.p.episode_title(r), sep), "episode_title")
        parts = self.tech("video", sep, 0.3)
        if parts:
            b.raw(sep)
            self.glue_audio(b, parts, sep)
        self.group_tail(b, sep, "scene", 0.8)
        self.finish(b, "video", 0.3, sep)
        return b, g("series", numbering="date")

    def anime(self):
        r = self.rnd
        b = NameBuilder()
        style = r.choices(["fansub", "fansub_us", "brackets", "cjk", "scene"], [45, 8, 12, 25, 10])[0]
        if style == "cjk":
            return self.cjk_anime()
        sep = "_" if style == "fansub_us" else " "
        if style == "scene":
            sep = "."
        native, latin, script = self.p.native_title(r, r.choice(["ja", "zh"]), animated=True)
        title = latin or self.p.romaji_title(r)
        if chance(r, 0.5):
            title = self.p.romaji_title(r) if chance(r, 0.5) else self.p.latin_title(r)
        content, special, numbering, pack = "animated_series", "none", "absolute", "single"
        if style in ("fansub", "fansub_us", "brackets"):
            b.raw(r.choice(["[", "[", "("])).add(self.group("fansub"), "release_group")
            b.raw("]" if b.text[-2] == "[" else ")")
            b.raw(sep if chance(r, 0.8) else "")
        if style == "brackets":
            b.raw("[").add(title, "MAIN").raw("]")
            if chance(r, 0.3):
                b.raw("[").add(native, "ALT").raw("]")
        else:
            if style != "scene" and chance(r, 0.08):
                # a title that ends in a number (Today in Class 5-2 - 04, 86 - 03)
                title += " " + r.choice(["2", "3", "5-2", "00", "86", "II", "2nd", "Z", "3-gatsu", "x2", "R"])
            b.add(styled(title, sep), "MAIN")
            if chance(r, 0.1):
                b.raw(sep).raw("(").add(styled(self.p.latin_title(r), sep), "ALT").raw(")")
        x = r.random()
        dash = "[" if style == "brackets" else (sep + "-" + sep if style != "scene" else sep)
        close = "]" if style == "brackets" else ""
        if x < 0.6:
            ep = r.randint(1, 1100 if chance(r, 0.1) else 26)
            b.raw(dash).add(("%02d" if ep < 100 else "%d") % ep if chance(r, 0.85) else r.choice(["E%02d", "EP%02d", "Ep %02d", "#%02d"]) % ep,
                            "episode_marker")
            if chance(r, 0.08):
                b.add(r.choice(["v2", "v3", "v2"]), "edition")
            b.raw(close)
            if chance(r, 0.15) and style != "brackets":
                b.raw(sep + "-" + sep if chance(r, 0.5) else sep).add(styled(self.p.episode_title(r), sep), "episode_title")
        elif x < 0.72:
            s = r.randint(2, 4)
            b.raw(sep).add(r.choice(["S%d", "S%02d", "Season %d", "%dnd Season" if s == 2 else "%drd Season" if s == 3 else "%dth Season"]) % s,
                           "season_marker")
            ep = r.randint(1, 24)
            b.raw(dash).add("%02d" % ep, "episode_marker").raw(close)
            numbering = "absolute"
        elif x < 0.84:
            a = r.randint(1, 13)
            e = a + r.randint(5, 24)
            b.raw(sep if style != "brackets" else "").raw("(" if style != "brackets" else "[")
            b.add("%02d-%02d" % (a, e) if chance(r, 0.8) else "%02d~%02d" % (a, e), "episode_marker")
            b.raw(")" if style != "brackets" else "]")
            pack = "episode_batch"
            if chance(r, 0.4):
                b.raw(sep if style != "brackets" else "[").add(r.choice(["Batch", "Complete", "BD Batch" if False else "Batch"]), "pack_marker")
                if style == "brackets":
                    b.raw("]")
                pack = "complete" if b.text[-1 if style != "brackets" else -2] == "Complete" else "episode_batch"
        elif x < 0.94:
            sk = r.choice(["OVA", "OAD", "Special", "SP", "ONA", "OVA"])
            b.raw(sep).add(sk if chance(r, 0.6) else "%s %d" % (sk, r.randint(1, 6)) if sk != "SP" else "SP%d" % r.randint(1, 6),
                           "special_marker")
            special = "special" if sk in ("Special", "SP") else "ova"
            numbering = "absolute" if b.text[-1][-1].isdigit() else "none"
            if not b.text[-1][-1].isdigit() and chance(r, 0.6):
                b.raw(dash).add("%02d" % r.randint(1, 6), "episode_marker").raw(close)
                numbering = "absolute"
        else:
            b.raw(sep).add(r.choice(["The Movie", "Movie", "Gekijouban"]), "special_marker")
            if chance(r, 0.5):
                b.raw(sep + "-" + sep).add(styled(self.p.composed_latin(r, 1, 4), sep), "subtitle_part")
            content, special, numbering = "animated_movie", "movie", "none"
            if chance(r, 0.5):
                b.raw(" (").add(self.year(), "year").raw(")")
        tech = []
        if chance(r, 0.3):
            src = r.choice(["BD", "BDRip", "WEB", "WEB-DL", "WEBRip", "TV", "DVD", "Blu-ray", "BluRay"])
            tech.append((src, "other" if src == "TV" else "source_type"))
        if chance(r, 0.8):
            tech.append((r.choice(["1080p", "720p", "1080p", "480p", "2160p", "1920x1080", "1280x720"]), None))
        if chance(r, 0.4):
            tech.append((r.choice(["HEVC", "x264", "x265", "H.264", "AVC", "H264", "HEVC-10bit", "Hi10P"]), None))
        if chance(r, 0.15):
            tech.append((r.choice(["10bit", "10-bit", "Hi10"]), "bit_depth"))
        if chance(r, 0.35):
            tech.append((r.choice(["AAC", "FLAC", "Opus", "AC3", "AAC 2.0", "FLAC 2.0", "EAC3"]), None))
        if chance(r, 0.1):
            tech.append((r.choice(["Dual Audio", "Dual-Audio"]), "dual_audio_tag"))
        if chance(r, 0.07):
            tech.append((r.choice(["Multi-Subs", "Multiple Subtitle", "Eng Sub", "Multi-Sub", "ESub"]), "subtitle_language"))
        bracket = r.choice(["[]", "()", "[]sep"])
        if tech:
            if bracket == "[]sep":
                for text, kind in tech:
                    b.raw(sep if style == "scene" else " " if chance(r, 0.3) else "")
                    b.raw("[")
                    self.add_video_token(b, text, kind)
                    b.raw("]")
            else:
                b.raw(sep if style == "scene" else " ").raw(bracket[0])
                for i, (text, kind) in enumerate(tech):
                    if i:
                        b.raw(r.choice([" ", " ", "_", ","]) if style != "scene" else " ")
                    self.add_video_token(b, text, kind)
                b.raw(bracket[1])
        if style == "scene":
            self.group_tail(b, sep, "fansub", 0.9)
        if chance(r, 0.5) and style != "scene":
            b.raw(r.choice([" ", "", "_"])).raw("[").add(self.crc(), "crc32").raw("]")
        self.finish(b, "video", 0.6, sep)
        return b, g(content, numbering=numbering, pack=pack, special=special, anime="true")

    def add_video_token(self, b, text, kind):
        """Writes one token of an anime tech block, typing the known compounds."""
        if kind is not None:
            b.add(text, kind)
            return
        m = re.fullmatch(r"(HEVC)-(10bit)", text)
        if m:
            b.add("HEVC", "codec").raw("-").add("10bit", "bit_depth")
            return
        m = re.fullmatch(r"(AAC|FLAC|Opus|AC3|EAC3) (2\.0)", text)
        if m:
            b.add(m.group(1), "audio_codec").raw(" ").add(m.group(2), "audio_channels")
            return
        if re.fullmatch(r"\d+p", text):
            b.add(text, "resolution")
        elif "x" in text and re.fullmatch(r"\d+x\d+", text):
            b.add(text, "frame_size")
        elif text in ("AAC", "FLAC", "Opus", "AC3", "EAC3"):
            b.add(text, "audio_codec")
        elif text == "Hi10P":
            b.add(text, "bit_depth")
        else:
            b.add(text, "codec")

    def cjk_anime(self):
        """Chinese subtitle-group style: 【组】[中文名][English][05][1080P][简体][MP4]."""
        r = self.rnd
        b = NameBuilder()
        animated = chance(r, 0.88)
        native, latin, script = self.p.native_title(r, r.choice(["zh", "zh", "ja"]) if animated else "zh", animated=animated)
        lb, rb = r.choice([("[", "]"), ("【", "】"), ("[", "]")])
        b.raw(lb).add(self.group("cjk"), "release_group").raw(rb)
        if chance(r, 0.3):
            b.raw(r.choice(["★", "[", ""]))
            b.add(r.choice(V.CJK_NOISE), "other")
            b.raw(r.choice(["★", "]"]) if b.text[-2] != "[" else "]")
        if chance(r, 0.1):
            b.raw(" ")
        anime = "true" if animated else "false"
        has_latin = latin is not None and chance(r, 0.75)
        layout = r.choice(["split", "slash", "space"])
        if has_latin and layout == "split":
            b.raw("[").add(native, "ALT").raw("][").add(latin, "MAIN").raw("]")
        elif has_latin and layout == "slash":
            b.raw("[").add(native, "ALT").raw(r.choice(["/", " / ", "_"])).add(latin, "MAIN").raw("]")
        elif has_latin:
            b.raw(" ").add(native, "ALT").raw(" / ").add(latin, "MAIN").raw(" ")
        else:
            b.raw("[").add(native, "MAIN").raw("]")
        numbering, pack, special = "absolute", "single", "none"
        x = r.random()
        open_, close = ("[", "]") if not b.text[-1].endswith(" ") else ("- ", " ")
        if x < 0.15:
            s = r.randint(2, 4)
            b.raw("[").add(r.choice(["第%s季" % "一二三四"[s - 1], "第%d季" % s, "第%d期" % s, "S%d" % s]), "season_marker").raw("]")
            numbering = "season_episode"
            open_, close = "[", "]"
        if x < 0.75:
            ep = r.randint(1, 1000 if chance(r, 0.1) else 26)
            b.raw(open_).add(r.choice(["%02d", "%02d", "%02d", "第%02d话", "第%02d話", "第%d集", "%02d集", "EP%02d"]) % ep,
                             "episode_marker")
            if chance(r, 0.08):
                word = r.choice(["END", "完", "v2", "END"])
                b.add(word, "edition" if word == "v2" else "other")
            b.raw(close)
        elif x < 0.9:
            a, e = 1, r.choice([12, 13, 24, 25, 26])
            b.raw(open_).add("%02d-%02d" % (a, e), "episode_marker").raw(close)
            pack = "episode_batch"
            if chance(r, 0.5):
                b.raw("[").add(r.choice(["合集", "全集", "Fin", "BD全集"]) if False else r.choice(["合集", "全集"]), "pack_marker").raw("]")
                pack = "complete"
        else:
            b.raw("[").add(r.choice(["剧场版", "劇場版", "Movie"]), "special_marker").raw("]")
            special, numbering = "movie", "none"
        tech = [("res", 0.9), ("src", 0.3), ("codec", 0.5), ("sub", 0.7), ("ctr", 0.5), ("aud", 0.2)]
        r.shuffle(tech)
        for name, p in tech:
            if not chance(r, p):
                continue
            bracketed = chance(r, 0.85)
            b.raw("[" if bracketed else " ")
            if name == "res":
                t = r.choice(["1080P", "720P", "1080p", "2160P", "4K", "1920x1080", "1080P10"])
                b.add(t, "frame_size" if "x" in t else "resolution")
            elif name == "src":
                b.add(r.choice(["WEB-DL", "WebRip", "BDRip", "WEB-DL", "BD", "Web-Rip"]), "source_type")
            elif name == "codec":
                b.add(r.choice(["AVC", "HEVC", "x264", "x265", "HEVC-10bit", "AVC AAC", "HEVC_AAC"]), None)
                self._retype_last(b)
            elif name == "sub":
                t = r.choice(V.SUBTITLE_LANGUAGES[16:35] + ["简体内嵌", "繁体内嵌", "简日内嵌"])
                b.add(t, "hardsub_tag" if "内嵌" in t else "subtitle_language")
            elif name == "ctr":
                b.add(r.choice(["MP4", "MKV", "mp4", "MKV+ass"]), None)
                self._retype_last(b)
            elif name == "aud":
                b.add(r.choice(["AAC", "FLAC", "国日双语", "日语"]), None)
                self._retype_last(b)
            if bracketed:
                b.raw("]")
        self.finish(b, "video", 0.4, " ")
        content = {"movie": "animated_movie" if anime == "true" else "movie"}.get(special, "animated_series" if anime == "true" else "series")
        return b, g(content, numbering=numbering, pack=pack, special=special, anime=anime)

    def _retype_last(self, b):
        """Splits the untyped last part into typed pieces (HEVC-10bit, AVC AAC, MKV+ass)."""
        text = b.text.pop()
        b.length -= len(text)
        pieces = re.split(r"([-+ _])", text)
        for piece in pieces:
            if piece in ("-", "+", " ", "_"):
                b.raw(piece)
            elif re.fullmatch(r"(?i)AVC|HEVC|x26[45]", piece):
                b.add(piece, "codec")
            elif re.fullmatch(r"(?i)10bit", piece):
                b.add(piece, "bit_depth")
            elif re.fullmatch(r"(?i)AAC|FLAC", piece):
                b.add(piece, "audio_codec")
            elif re.fullmatch(r"(?i)mp4|mkv", piece):
                b.add(piece, "container")
            elif piece == "ass":
                b.add(piece, "subtitle_language")
            elif piece:
                b.add(piece, "audio_language")

    def cjk_live(self):
        """Chinese film and drama names: 中文名.English.Name.2023.1080p..., 中文名 第05集."""
        r = self.rnd
        b = NameBuilder()
        script = r.choice(["zh", "zh", "zh", "ko", "ja"])
        native, latin, script = self.p.native_title(r, script, animated=False)
        if chance(r, 0.2):
            site = r.choice(V.SITES[4:8] + ["www.dytt8.net", "电影天堂www.dytt89.com", "阳光电影www.ygdy8.com"])
            b.raw(r.choice(["【", "["])).add(site, "site_banner").raw(b.text[-2] == "【" and "】" or "]")
        sep = r.choice([".", " "])
        series = chance(r, 0.45)
        b.add(native, "ALT" if latin and series is not None and chance(r, 0.6) else "MAIN")
        main_is_native = b.spans[-1][2] == "MAIN"
        if latin and not main_is_native:
            b.raw(sep).add(styled(latin, sep), "MAIN")
        numbering, pack = "none", "single"
        if series:
            x = r.random()
            if x < 0.35:
                b.raw(sep).add("S%02dE%02d" % (r.randint(1, 3), r.randint(1, 40)), "season_episode_marker")
                numbering = "season_episode"
            elif x < 0.5:
                # a whole season: 第二季 alone, or with the episode count
                s = r.randint(1, 9)
                b.raw(sep).add("第%s季" % "一二三四五六七八九"[s - 1] if chance(r, 0.7) else "第%d季" % s,
                               "season_marker")
                if chance(r, 0.3):
                    b.raw(sep).add("全%d集" % r.randint(8, 60), "pack_marker")
                numbering, pack = "season_episode", "season"
            elif x < 0.8:
                if chance(r, 0.3):
                    b.raw(sep).add("第%s季" % r.choice(["一", "二", "三", "2", "3"]), "season_marker")
                b.raw(sep).add(r.choice(["第%02d集", "第%d集", "EP%02d", "E%02d"]) % r.randint(1, 60), "episode_marker")
                numbering = "season_episode"
            else:
                n = r.randint(12, 60)
                text = r.choice(["全%d集" % n, "1-%d集" % n, "第1-%d集" % n])
                whole = text.startswith("全")
                b.raw(sep).add(text, "pack_marker" if whole else "episode_marker")
                numbering, pack = "season_episode", "complete" if whole else "episode_batch"
        if chance(r, 0.6) and not (series and numbering == "season_episode" and chance(r, 0.5)):
            b.raw(sep).add(self.year(), "year")
        if chance(r, 0.5):
            b.raw(sep).add(r.choice(["国语中字", "中英双字", "国英双语中字", "韩语中字", "日语中字", "中文字幕"]), "subtitle_language")
        parts = self.tech("video", sep, 0.4)
        if parts:
            b.raw(sep)
            self.glue_audio(b, parts, sep)
        self.group_tail(b, sep, "scene", 0.5)
        self.finish(b, "video", 0.5, sep)
        content = "series" if series else "movie"
        return b, g(content, numbering=numbering if series else "none", pack=pack, anime="false")

    def japanese_tv(self):
        """Japanese broadcast style: 呪術廻戦 第2期 01話, [Grp] 作品 第05話 「題」(BS11 1280x720 x264 AAC).mp4"""
        r = self.rnd
        b = NameBuilder()
        native, latin, script = self.p.native_title(r, "ja")
        animated = titles.is_animated(native, script)
        if chance(r, 0.4):
            b.raw("[").add(self.group("fansub"), "release_group").raw("] ")
        b.add(native, "MAIN")
        numbering = "season_episode"
        if chance(r, 0.4):
            s = r.randint(2, 4)
            b.raw(" ").add(r.choice(["第%d期" % s, "第%d期" % s, "第%sシーズン" % s, "Season %d" % s]), "season_marker")
        ep = r.randint(1, 24)
        b.raw(" ").add(r.choice(["%02d話", "第%02d話", "第%d話", "#%02d", "第%d回", "%02d"]) % ep, "episode_marker")
        if chance(r, 0.4):
            b.raw(" 「").add(r.choice(["始まり", "決戦", "約束の日", "さよなら", "新しい朝", "風の行方", "夜明け前",
                                         "君の名前", "嵐の前", "最後の戦い"]), "episode_title").raw("」")
        if chance(r, 0.6):
            b.raw(" (").add(r.choice(["BS11", "MX", "TBS", "AT-X", "CX", "NHK", "TX"]), "other").raw(" ")
            b.add(r.choice(["1280x720", "1920x1080", "1440x1080"]), "frame_size").raw(" ")
            b.add(r.choice(["x264", "x265", "AVC", "HEVC"]), "codec").raw(" ")
            b.add(r.choice(["AAC", "AAC", "FLAC"]), "audio_codec").raw(")")
        self.finish(b, "video", 0.6, " ")
        return b, g("animated_series" if animated else "series", numbering=numbering,
                    anime="true" if animated else "false")

    def russian(self):
        """Russian tracker style: Русское / English / Сезон: 1 / Серии: 1-5 из 10 [2016, США, WEBRip 1080p] MVO."""
        r = self.rnd
        b = NameBuilder()
        native, latin, script = self.p.native_title(r, r.choice(["ru", "ru", "ru", "uk"]))
        if chance(r, 0.3):
            native = self.p.russian_title(r)
        if chance(r, 0.2):
            latin = None
        series = chance(r, 0.55)
        b.add(native, "ALT" if latin else "MAIN")
        if latin:
            b.raw(" / ").add(latin, "MAIN")
        numbering, pack = "none", "single"
        if series:
            s = r.randint(1, 8)
            x = r.random()
            if x < 0.5:
                b.raw(" / ").add(r.choice(["Сезон: %d", "Сезон %d", "Сезон: %d"]) % s, "season_marker")
                if chance(r, 0.7):
                    a, e = 1, r.randint(2, 24)
                    single = chance(r, 0.4)
                    b.raw(" / ").add(("Серии: %d" % e) if single else ("Серии: %d-%d" % (a, e)), "episode_marker")
                    tot = e + r.randint(0, 10)
                    if chance(r, 0.6):
                        b.raw(" ").add("из %d" % tot, "other")
                    pack = "single" if single else ("season" if tot == e else "episode_batch")
                else:
                    pack = "season"
                numbering = "season_episode"
            elif x < 0.75:
                b.raw(" (").add(r.choice(["S%dE1-%d", "S%dE1-%d"]) % (s, r.randint(4, 12)), None)
                txt = b.text[-1]
                b.text.pop(); b.length -= len(txt)
                m = re.match(r"(S\d+)(E.*)", txt)
                b.add(m.group(1), "season_marker").add(m.group(2), "episode_marker")
                if chance(r, 0.5):
                    b.raw(" ").add("of %d" % r.randint(12, 20), "other")
                b.raw(")")
                numbering, pack = "season_episode", "episode_batch"
            else:
                b.raw(r.choice([". ", " "])).add(r.choice(["Сезон %d", "%d сезон", "%d-й сезон"]) % s, "season_marker")
                b.raw(r.choice([". ", " ", "_ "])).add(r.choice(["Серия %d", "%d серия", "Эпизод %02d", "%02d-я серия"]) % r.randint(1, 20),
                                                      "episode_marker")
                numbering = "season_episode"
        if chance(r, 0.8):
            y = self.year()
            b.raw(" [").add(y if not (series and chance(r, 0.3)) else "%s-%d" % (y, int(y) + r.randint(1, 5)), "year")
            if chance(r, 0.5):
                b.raw(", ").add(r.choice(["США", "Россия", "Великобритания", "Франция", "Япония", "драма",
                                          "комедия", "Детектив", "фантастика", "боевик"]), "other")
            b.raw(", ").add(r.choice(["WEB-DL", "WEBRip", "BDRip", "HDTVRip", "WEB-DLRip", "BDRemux", "DVDRip"]), "source_type")
            if chance(r, 0.7):
                b.raw(" ").add(r.choice(["1080p", "720p", "2160p"]), "resolution")
            b.raw("]")
        else:
            b.raw(" (").add(self.year(), "year").raw(")")
            b.raw(" ").add(r.choice(["WEB-DL", "BDRip", "WEBRip"]), "source_type").raw(" ").add(r.choice(["1080p", "720p"]), "resolution")
        if chance(r, 0.6):
            b.raw(" ").add(r.choice(["MVO", "DVO", "AVO", "Dub", "Rus", "Ukr/Eng", "Дубляж", "Rus, Eng"]), "audio_language")
            if chance(r, 0.4):
                b.raw(" (").add(self.group("ru"), "release_group").raw(")")
            if chance(r, 0.3):
                b.raw(" + ").add(r.choice(["Original", "Original Eng"]), "audio_language")
            if chance(r, 0.3):
                b.raw(" + ").add(r.choice(["Sub (Rus, Eng)", "Sub Rus", "Sub (Eng)", "Sub Ukr/Eng"]), "subtitle_language")
        self.finish(b, "video", 0.25, " ")
        return b, g("series" if series else "movie", numbering=numbering, pack=pack)

    def music(self):
        r = self.rnd
        b = NameBuilder()
        artist = self.p.composed_latin(r, 1, 3) if chance(r, 0.7) else r.choice(["VA", "Various Artists"] + self.p.words)
        album = self.p.composed_latin(r, 1, 4)
        style = r.choice(["p2p", "p2p", "scene", "underscore"])
        pack = "single"
        if style == "p2p":
            b.add(artist + " - " + album, "MAIN")
            if chance(r, 0.2):
                # brackets are separators: type the words inside
                close = ")" if chance(r, 0.7) else "]"
                b.raw(" (" if close == ")" else " [")
                if chance(r, 0.35):
                    b.add(r.choice(["2CD", "3CD", "2 CD", "2LP", "4CD"]), "other").raw(" ")
                b.add(r.choice(["Deluxe Edition", "Remastered", "Deluxe", "Expanded Edition", "Super Deluxe Edition",
                                "Remastered 2011", "Anniversary Edition", "Special Edition"]), "edition").raw(close)
            if chance(r, 0.85):
                b.raw(" (" if chance(r, 0.7) else " [").add(self.year(), "year").raw(")" if b.text[-2].endswith("(") else "]")
            if chance(r, 0.08):
                b.raw(" ").add("Discography", "pack_marker")
                pack = "complete"
            bracketed = chance(r, 0.7)
            b.raw(" [" if bracketed else r.choice([" ", " - "]))
            if bracketed and chance(r, 0.15):
                b.add("WEB", "source_type").raw(" ")
            codec = r.choice(["FLAC", "MP3", "FLAC", "AAC", "ALAC", "OGG", "WAV", "APE", "Mp3"])
            b.add(codec, "audio_codec")
            if codec == "FLAC" and chance(r, 0.5):
                b.raw(r.choice([" ", "-", " "])).add(r.choice(["24bit", "16bit", "24-bit", "24"]), "bit_depth")
                if chance(r, 0.5):
                    b.raw(r.choice(["-", " ", "/"])).add(r.choice(["96kHz", "44.1kHz", "48kHz", "192kHz", "96", "44.1"]), "other")
            elif codec in ("MP3", "Mp3") and chance(r, 0.7):
                b.raw(" ").add(r.choice(["320kbps", "320", "V0", "256kbps", "192kbps", "320 kbps", "CBR 320"]), "other")
            if bracketed:
                b.raw("]")
            if chance(r, 0.2):
                src = r.choice(["WEB", "CD", "Vinyl", "Hi-Res"])
                b.raw(" [").add(src, "source_type" if src == "WEB" else "other").raw("]")
            if chance(r, 0.1):
                b.raw(" [").add(r.choice(["PMEDIA", "FLAC-TB", "Hunter", "DJ", "GloDLS"]), "release_group").raw("]")
        else:
            sep = "_" if style == "underscore" else "-"
            a = styled(artist, "_")
            al = styled(album, "_")
            b.add(a + sep + al if style == "scene" else a + "-" + al, "MAIN")
            if chance(r, 0.2):
                b.raw(sep).add(r.choice(["(Deluxe_Edition)", "REMASTERED", "(Remastered)", "EP", "Single", "(Bonus_Tracks)"]).strip("()"), "edition")
            if chance(r, 0.2):
                number = r.choice(["%s%03d" % ("".join(r.choice("ABCDEFGHKLMRSTVX") for _ in range(r.randint(2, 4))), r.randint(1, 999)),
                                   "%011d" % r.randint(10 ** 9, 10 ** 11)])
                b.raw(sep + "(").add(number, "other").raw(")")
            if chance(r, 0.1):
                b.raw(sep).add(r.choice(["2CD", "3CD", "2CD", "(2CD)"]).strip("()"), "other")
            if chance(r, 0.5):
                src = r.choice(["WEB", "CD", "Vinyl", "CDS", "WEB"])
                b.raw(sep).add(src, "source_type" if src == "WEB" else "other")
            if chance(r, 0.3):
                b.raw(sep).add(r.choice(["FLAC", "MP3", "24BIT-96KHZ"]), "audio_codec" if chance(r, 1) else None)
                if b.text[-1].startswith("24"):
                    b.spans[-1][2] = "other"
            if style == "scene" and chance(r, 0.1):
                # the scene's music videos: the year after the frame size and codec
                if chance(r, 0.5):
                    b.raw("-").add("DDC", "other")
                b.raw("-").add(r.choice(["720p", "1080p", "480p"]), "resolution")
                b.raw("-").add(r.choice(["x264", "x265"]), "codec")
                b.raw("-").add(self.year(), "year")
                b.raw("-").add(r.choice(["MV", self.group("music")]), "release_group")
                return b, g("music", pack=pack)
            b.raw(sep).add(self.year(), "year")
            b.raw("-").add(self.group("music"), "release_group")
        self.finish(b, "audio", 0.15, " ")
        return b, g("music", pack=pack)

    def music_loose(self):
        """Music as people post it outside the scene: genre or medium banners first, free words in
        brackets after the album, bit rates or sample rates without a codec word, codec lists in one
        bracket, or no codec at all."""
        r = self.rnd
        b = NameBuilder()
        artist = self.p.composed_latin(r, 1, 3) if chance(r, 0.8) else r.choice(["VA", "Various Artists", "OST"])
        album = self.p.composed_latin(r, 1, 4)
        if chance(r, 0.15):
            album += r.choice([", Volume %d" % r.randint(1, 5), " %d" % r.randint(2, 99), ": Part %s" % r.choice("12III")])
        if chance(r, 0.15):
            b.raw("(").add(r.choice(["Heavy Metal", "Progressive Rock", "Jazz", "Classical", "Pop", "Electronic",
                                     "Hip-Hop", "Eclectic Progressive Rock", "Soundtrack"]), "other").raw(") ")
        if chance(r, 0.1):
            b.raw("[").add(r.choice(["CD", "LP", "Vinyl", "WEB"]), "other").raw("] ")
        if chance(r, 0.12):
            # classical: composer - work - performer
            b.add(artist + " - " + album + " - " + self.p.composed_latin(r, 2, 2), "MAIN")
        else:
            b.add(artist + " - " + album, "MAIN")
        if chance(r, 0.35):
            free = r.choice(["Live", "Taylor's Version", "Original Motion Picture Soundtrack", "OST", "Bonus Track Version",
                             "Live at Wembley", "Acoustic", "Instrumental", "EP", "Single", "Album", "Mixtape",
                             "Legacy Edition", "Expanded", "%d Remix" % r.randint(2000, 2023),
                             "%d Remaster" % r.randint(2000, 2023), "Deluxe", "Collector's Edition"])
            close = ")" if chance(r, 0.7) else "]"
            b.raw(" (" if close == ")" else " [").add(free, "other").raw(close)
        y = r.random()
        if y < 0.45:
            b.raw(" (").add(self.year(), "year").raw(")")
        elif y < 0.6:
            b.raw(" - ").add(self.year(), "year")
            if chance(r, 0.5):
                b.raw(",")
        elif y < 0.75:
            b.raw(" ").add(self.year(), "year")
        elif y < 0.85:
            b.raw(" [").add(self.year(), "year").raw("]")
        if chance(r, 0.2):
            b.raw(" ").add(r.choice(["2CD", "3CD", "2LP", "2 CD", "(2CD)", "4CD Box Set"]).strip("()"), "other")
        shape = r.random()
        if shape >= 0.8 and not any(t == "other" for _, _, t in b.spans):
            shape = r.random() * 0.8  # "Artist - Album" alone says nothing: keep one music word
        if shape < 0.15:
            b.raw(" ").add(r.choice(["320 kbps", "320kbps", "256 kbps", "V0", "192 kbps", "@320", "@256", "24-96",
                                     "Hi-Res", "Lossless", "lossless"]), "other")
        elif shape < 0.3:
            b.raw(" [").add(r.choice(["320", "V0", "24Bit-48kHz", "24bit-96kHz", "16B-44.1kHz", "24-192", "Hi-Res",
                                      "256", "24bit192kHz", "Lossless"]), "other").raw("]")
        elif shape < 0.45:
            codec = r.choice(["FLAC", "APE", "ALAC", "MP3", "AAC", "WAV", "OGG", "M4A", "Ogg", "flac", "mp3"])
            b.raw(r.choice([" ", " - ", ", "])).add(codec, "audio_codec" if codec.upper() not in ("M4A",) else "other")
            if chance(r, 0.3):
                b.raw(" ").add(r.choice(["(tracks + .cue)", "(image + .cue)", "(tracks)", "tracks+cue"]), "other")
            if chance(r, 0.3):
                b.raw(", ").add(r.choice(["lossless", "Lossless", "320 kbps", "VBR"]), "other")
        elif shape < 0.6:
            b.raw(" [")
            b.add(r.choice(["FLAC", "MP3", "AAC", "Ogg", "ALAC"]), "audio_codec")
            for part in r.sample(["Lossless", "CD", "Log (100%)", "Cue", "320 kbps", "VBR", "q8", "WEB", "24bit"], r.randint(1, 3)):
                b.raw(r.choice([" / ", "/", ", "])).add(part, "source_type" if part == "WEB" else "other")
            b.raw("]")
        elif shape < 0.7:
            b.raw(" [").add(r.choice(["M4A-256", "MP3-320", "Mp3~Kbps", "AAC-256", "FLAC-24"]), "other").raw("]")
        elif shape < 0.8:
            b.raw(" [").add(r.choice(["iTunes Plus AAC M4A", "iTunes AAC", "Amazon MP3", "Bandcamp FLAC", "Qobuz 24-96"]), "other").raw("]")
        # else: no codec word at all
        if chance(r, 0.15):
            b.raw(r.choice(["-", " - ", " "])).add(self.group("music"), "release_group")
        self.finish(b, "audio", 0.1, " ")
        return b, g("music")

    def book(self):
        r = self.rnd
        b = NameBuilder()
        author = r.choice(["Stephen King", "J.K. Rowling", "Brandon Sanderson", "Agatha Christie",
                           "George R.R. Martin", "Terry Pratchett", "Neil Gaiman", "Isaac Asimov",
                           "Haruki Murakami", "Margaret Atwood", "Dan Brown", "Lee Child", "James Patterson",
                           "Ursula K. Le Guin", "Frank Herbert", "Arthur Conan Doyle", "Jane Austen",
                           "Leo Tolstoy", "Fyodor Dostoevsky", "Michael Connelly"]) if chance(r, 0.6) else self.p.composed_latin(r, 2, 2)
        title = self.p.composed_latin(r, 1, 5)
        audio = chance(r, 0.4)
        style = r.choice(["dash", "dash", "scene", "bracket"])
        if style == "scene":
            b.add(styled(author, ".") + "." + styled(title, "."), "MAIN")
            if chance(r, 0.5):
                b.raw(".").add(self.year(), "year")
            if audio:
                b.raw(".").add(r.choice(["Unabridged", "Abridged"]), "edition") if chance(r, 0.5) else None
                b.raw(".").add(r.choice(["AUDIOBOOK", "Audiobook"]), "other")
                fmt = r.choice(["MP3", "M4B", "AAC"])
                b.raw(".").add(fmt, "container" if fmt == "M4B" else "audio_codec")
            else:
                if chance(r, 0.5):
                    b.raw(".").add(r.choice(["RETAIL", "Retail"]), "edition")
                b.raw(".").add(r.choice(["EPUB", "PDF", "MOBI", "AZW3", "eBook"]), "container" if chance(r, 0.7) else "other")
                if b.spans[-1][2] == "container" and b.text[-1] == "eBook":
                    b.spans[-1][2] = "other"
            b.raw("-").add(self.group("book"), "release_group")
        else:
            b.add(author, "MAIN" if style == "bracket" else "MAIN")
            b.spans.pop()
            b.text.pop(); b.length -= len(author)
            b.add(author + " - " + title, "MAIN")
            if chance(r, 0.25):
                b.raw(" (").add(r.choice(["Book %d" % r.randint(1, 9), "Vol. %d" % r.randint(1, 9)]), "volume_marker").raw(")")
            if chance(r, 0.5):
                b.raw(" (").add(self.year(), "year").raw(")")
            if audio:
                b.raw(" [").add(r.choice(["Audiobook", "AudioBook", "Audio Book"]), "other").raw("]")
                if chance(r, 0.5):
                    b.raw(" [").add(r.choice(["Unabridged", "Abridged"]), "edition").raw("]")
                if chance(r, 0.5):
                    fmt = r.choice(["MP3", "M4B", "AAC"])
                    b.raw(" [").add(fmt, "container" if fmt == "M4B" else "audio_codec")
                    if chance(r, 0.5):
                        b.raw(" ").add(r.choice(["64kbps", "128kbps", "32kbps"]), "other")
                    b.raw("]")
                if chance(r, 0.3):
                    b.raw(" ").add("Read by " + r.choice(["Stephen Fry", "Jim Dale", "Michael Kramer", "Kate Reading"]), "other")
            else:
                b.raw(" [" if chance(r, 0.6) else " (").add(r.choice(["EPUB", "PDF", "MOBI", "AZW3", "epub", "pdf"]), "container")
                b.raw("]" if b.text[-2].endswith("[") else ")")
        ext = "audio" if audio else "book"
        self.finish(b, ext, 0.3 if not audio else 0.15, " ")
        if audio and b.spans and b.spans[-1][2] == "file_extension":
            b.spans[-1][2] = "file_extension"
        return b, g("book_document", numbering="volume" if any(s[2] == "volume_marker" for s in b.spans) else "none")

    def comic(self):
        r = self.rnd
        b = NameBuilder()
        title = self.p.latin_title(r) if chance(r, 0.5) else self.p.romaji_title(r)
        manga = chance(r, 0.5)
        numbering, pack = "volume", "single"
        sep = " " if chance(r, 0.8) else "."
        b.add(styled(title, sep), "MAIN")
        x = r.random()
        if x < 0.4:
            b.raw(sep).add(r.choice(["v%02d", "Vol.%02d", "Vol. %d", "Volume %d", "v%d", "第%d巻"]) % r.randint(1, 40), "volume_marker")
            if chance(r, 0.3):
                b.raw(sep).add(r.choice(["Ch.%03d", "Chapter %d", "c%03d"]) % r.randint(1, 300), "episode_marker")
        elif x < 0.75:
            b.raw(sep).add(r.choice(["%03d", "#%d", "%03d", "Issue %d", "#%03d", "Chapter %d", "Ch.%04d"])
                           % r.randint(1, 120), "episode_marker")
            numbering = "absolute"
        elif x < 0.9:
            a = r.randint(1, 10)
            b.raw(sep).add(r.choice(["v%02d-%02d", "Vol.%02d-%02d", "%03d-%03d"]) % (a, a + r.randint(2, 20)), "volume_marker")
            pack = "volume"
        else:
            b.raw(sep).add(r.choice(["Complete", "Omnibus", "Collection"]), "pack_marker")
            pack = "complete"
        if chance(r, 0.7):
            b.raw(" (" if sep == " " else ".(").add(self.year(), "year").raw(")")
        if chance(r, 0.6):
            src = r.choice(["Digital", "digital", "Webrip", "c2c", "Digital-HD"])
            b.raw(" (").add(src, "source_type" if src == "Webrip" else "other").raw(")")
        if chance(r, 0.2):
            b.raw(" (").add(r.choice(["Digital", "F", "Marvel", "DC Comics", "Viz", "Kodansha"]), "other").raw(")")
        if chance(r, 0.7):
            b.raw(" (" if chance(r, 0.7) else " [").add(self.group("book"), "release_group").raw(")" if b.text[-2].endswith("(") else "]")
        self.finish(b, "book", 0.6, " ")
        return b, g("comic_manga", numbering=numbering, pack=pack, anime="false" if not manga else None)

    def version(self):
        r = self.rnd
        n = r.choice([2, 3, 3, 4])
        parts = [str(r.randint(0, 30))] + [str(r.randint(0, 99 if i < 2 else 9999)) for i in range(n - 1)]
        if chance(r, 0.08):
            return r.choice(["Build ", "Build.", "build "]) + str(r.randint(1000, 20000000))
        return r.choice(["v", "v", "", "V", "Build "]) + ".".join(parts)

    def os_image(self):
        """Installer images of operating systems as their vendors name them."""
        r = self.rnd
        b = NameBuilder()
        distro = r.choice(["ubuntu", "debian", "Fedora-Workstation-Live", "archlinux", "kali-linux", "linuxmint",
                           "manjaro-kde", "Rocky", "AlmaLinux", "openSUSE-Leap", "pop-os", "elementaryos",
                           "FreeBSD", "Win11", "Win10", "proxmox-ve", "TrueNAS-SCALE", "CentOS-Stream"])
        version = r.choice(["%d.%02d" % (r.randint(18, 24), r.choice([4, 10])), "%d.%d.%d" % (r.randint(9, 12), r.randint(0, 9), r.randint(0, 3)),
                            "%d" % r.randint(36, 41), "%d.%02d.01" % (r.randint(2021, 2025), r.randint(1, 12)),
                            "%dH2" % r.randint(21, 24), "%d.%d" % (r.randint(7, 9), r.randint(0, 4))])
        variant = r.choice(["desktop", "live-server", "netinst", "DVD", "dvd1", "installer", "cinnamon", "minimal",
                            "English", "boot", None, None])
        arch = r.choice(["amd64", "x86_64", "arm64", "i386", "x64", "aarch64"])
        sep = "_" if distro.startswith("Win") and chance(r, 0.7) else "-"
        b.add(distro, "MAIN").raw(sep).add(version, "other")
        parts = [variant, arch] if chance(r, 0.6) else [arch, variant]
        for part in parts:
            if part:
                b.raw(sep).add(part, "platform" if part == arch else "other")
        b.raw(".").add("iso" if chance(r, 0.85) else "img", "file_extension")
        return b, g("software", numbering="none")

    def software(self):
        r = self.rnd
        b = NameBuilder()
        vendor = r.choice(["Adobe", "Microsoft", "JetBrains", "Autodesk", "Corel", "VMware", "Nero", "Ashampoo",
                           "Wondershare", "IObit", "CyberLink", "MAGIX", "Avid", "Native Instruments", "Steinberg",
                           "Parallels", "Acronis", "WinRAR", "Mozilla", "Oracle", "Sony", "Topaz Labs", "DxO"])
        product = r.choice(["Photoshop", "Premiere Pro", "After Effects", "Office Professional Plus", "Windows 11 Pro",
                            "IntelliJ IDEA Ultimate", "PyCharm Professional", "AutoCAD", "3ds Max", "Maya",
                            "CorelDRAW Graphics Suite", "Workstation Pro", "Burning ROM", "Video Converter",
                            "Driver Booster", "PowerDirector", "Vegas Pro", "Pro Tools", "Kontakt", "Cubase Pro",
                            "Desktop", "True Image", "Firefox", "VirtualBox", "Video Enhance AI", "PhotoLab",
                            "Illustrator", "Lightroom Classic", "Visual Studio Enterprise", "Acrobat Pro DC"])
        if chance(r, 0.12):
            return self.os_image()
        title = (vendor + " " + product) if chance(r, 0.8) else product
        if chance(r, 0.3):
            title += " " + str(r.choice([2019, 2020, 2021, 2022, 2023, 2024, 2025, 11, 12, 7]))
        sep = r.choice([" ", " ", ".", "_"])
        b.add(styled(title, sep), "MAIN")
        if chance(r, 0.85):
            b.raw(sep).add(self.version(), "other")
        if chance(r, 0.2):
            word = r.choice(["Multilingual", "MULTi", "Multilanguage", "RePack", "Portable", "Final"])
            b.raw(sep).add(word, "edition" if word == "RePack" else "audio_language" if word == "MULTi" else "other")
        if chance(r, 0.75):
            plat = r.choice(["x64", "x86", "Win64", "Win32", "macOS", "MacOS", "Linux", "x64-x86", "(x64)", "WIN64",
                             "Windows", "Mac", "Android", "U2B", "win x64"])
            if plat.startswith("("):
                b.raw(sep + "(").add(plat[1:-1], "platform").raw(")")
            elif plat == "x64-x86":
                b.raw(sep).add("x64", "platform").raw("-").add("x86", "platform")
            else:
                b.raw(sep).add(plat, "platform")
        if chance(r, 0.3):
            b.raw(sep).add(r.choice(["Incl Keygen", "Keygen", "Crack", "Pre-Activated", "Patch", "with Crack"]), "other")
        if chance(r, 0.15):
            b.raw(sep).add(r.choice(["REPACK", "Repack"]), "edition")
            b.raw(sep).add(r.choice(["by KpoJIuK", "by Elchupacabra", "by m0nkrus", "by TeamOS"]), None)
            t = b.text.pop(); b.length -= len(t)
            b.raw("by ").add(t[3:], "release_group")
        elif chance(r, 0.6):
            b.raw("-" if sep != " " or chance(r, 0.5) else " - ").add(self.group("software"), "release_group")
        if chance(r, 0.05):
            b.raw(" [").add(self.size(), "size_tag").raw("]")
        self.finish(b, "software", 0.25, sep)
        return b, g("software", numbering="none")

    def game(self):
        r = self.rnd
        b = NameBuilder()
        title = self.p.latin_title(r) if chance(r, 0.6) else self.p.composed_latin(r, 1, 4)
        if chance(r, 0.2):
            title += r.choice([" 2", " II", " Remastered", " Definitive Edition", " GOTY Edition", ": Reloaded", " 4"])
        style = r.choice(["scene", "scene", "repack", "console", "gog"])
        if style == "scene":
            b.add(styled(title, "."), "MAIN")
            if chance(r, 0.3):
                b.raw(".").add("Update", "other")
                b.raw(".").add(self.version(), "other")
            elif chance(r, 0.1):
                b.raw(".").add(r.choice(["DLC", "DLC.Pack", "Season.Pass", "DLC.Unlocker"]), "other")
            if chance(r, 0.15):
                b.raw(".").add(r.choice(["MULTi10", "MULTi5", "MULTi12"]), "audio_language")
            if chance(r, 0.2):
                b.raw(".").add(r.choice(["PROPER", "REPACK", "Proper"]), "edition")
            b.raw("-").add(r.choice(V.GROUPS_GAME[:24]), "release_group")
        elif style == "repack":
            b.add(title, "MAIN")
            if chance(r, 0.6):
                b.raw(" (").add(self.version(), "other")
                if chance(r, 0.4):
                    b.raw(" + ").add(r.choice(["All DLCs", "5 DLCs", "Bonus Content", "Multiplayer"]), "other")
                b.raw(")")
            grp = r.choice(["FitGirl", "DODI", "ElAmigos", "KaOs", "xatab", "Chovka", "R.G. Mechanics"])
            b.raw(" [")
            b.add(grp, "release_group")
            b.raw(" ").add(r.choice(["Repack", "REPACK", "Repack"]), "edition").raw("]")
            if chance(r, 0.3):
                b.raw(" [").add(self.size(), "size_tag").raw("]")
        elif style == "console":
            b.add(title, "MAIN" if chance(r, 0.5) else "MAIN")
            plat = r.choice(["PS4", "PS5", "NSW", "Switch", "XBOX360", "PS3", "WiiU", "PSP", "3DS", "XBOX ONE"])
            if chance(r, 0.5):
                b.raw(" [").add(plat, "platform").raw("]")
                if chance(r, 0.4):
                    b.raw(" [").add("CUSA%05d" % r.randint(1, 40000), "other").raw("]")
                if chance(r, 0.3):
                    b.raw(" [").add(r.choice(["USA", "EUR", "JPN", "PAL", "NTSC-U"]), "other").raw("]")
            else:
                t = b.text.pop(); b.length -= len(t); b.spans.pop()
                b.add(styled(title, "."), "MAIN").raw(".").add(r.choice(["NSW", "PS4", "XBOX360", "PS3", "PSP"]), "platform")
                b.raw("-").add(r.choice(["VENOM", "BigBlueBox", "SUXXORS", "iNSOMNi", "DUPLEX", "LiGHTFORCE"]), "release_group")
        else:
            b.add(styled(title, "_").lower() if chance(r, 0.5) else title, "MAIN")
            if chance(r, 0.75):
                b.raw("_" if "_" in b.text[-1] or " " not in b.text[-1] else " ").add(self.version(), "other")
            if chance(r, 0.2):
                b.raw(" ").add(r.choice(["Linux", "MacOS", "Mac", "Win", "Windows", "macOS"]), "other")
            if chance(r, 0.5):
                b.raw(" ").add(r.choice(["(64bit)", "(%d)" % r.randint(10000, 80000)])[1:-1], "other" if chance(r, 0.5) else "other")
                t = b.text.pop(); b.length -= len(t); b.spans.pop()
                b.raw("(").add(t, "bit_depth" if t == "64bit" else "other").raw(")")
            if chance(r, 0.5):
                tag = r.choice(["-", "-", " ", " [", " ("])
                b.raw(tag).add("GOG", "release_group").raw({" [": "]", " (": ")"}.get(tag, ""))
        self.finish(b, "software", 0.2, " ")
        return b, g("game", numbering="none")

    def adult(self):
        r = self.rnd
        b = NameBuilder()
        site = r.choice(["Brazzers", "RealityKings", "Vixen", "Tushy", "Blacked", "NaughtyAmerica", "BangBros",
                         "Private", "DigitalPlayground", "Evil Angel", "TeamSkeet", "MofosNetwork", "PornPros",
                         "WowGirls", "Nubiles", "HardX", "DorcelClub", "Babes", "FakeTaxi", "PureTaboo"])
        first = ["Anna", "Mia", "Lana", "Riley", "Abella", "Angela", "Eva", "Kendra", "Lena", "Gianna", "Emily",
                 "Alexis", "Jessa", "Kenzie", "Adriana", "Nicole", "Sara", "Elsa", "Lily", "Dani"]
        last = ["Rhoades", "Stone", "Reid", "White", "Lust", "Elfie", "Paul", "Anderson", "Jean", "Texas", "Sunshine",
                "Rose", "Daniels", "Lopez", "Black", "Star", "Love", "Raine", "Khalifa", "Kay"]
        perf = " and ".join("%s %s" % (r.choice(first), r.choice(last)) for _ in range(r.randint(1, 3)))
        words = ["Hot", "Sexy", "Naughty", "Horny", "Busty", "Wild", "Dirty", "Big", "Tight", "Teen", "MILF", "Stepmom",
                 "Stepsister", "Babysitter", "Massage", "Threesome", "Anal", "Lesbian", "Creampie", "Blowjob",
                 "Seduces", "Fucks", "Gets", "Rough", "Deepthroat", "Cumshot", "Facial", "Oiled", "Hardcore", "Office"]
        style = r.choice(["scene", "scene", "title", "space"])
        if style == "scene":
            b.add(site, "MAIN").raw(".")
            b.add("%02d.%02d.%02d" % (r.randint(15, 25), r.randint(1, 12), r.randint(1, 28)), "year").raw(".")
            b.add(styled(perf, "."), "episode_title")
            if chance(r, 0.5):
                b.raw(".").add(styled(" ".join(r.choice(words) for _ in range(r.randint(2, 5))), "."), "episode_title")
            b.raw(".").add("XXX", "other")
            if chance(r, 0.8):
                b.raw(".").add(r.choice(["1080p", "720p", "2160p", "480p"]), "resolution")
            if chance(r, 0.6):
                t = r.choice(["MP4", "HEVC", "x264", "WEB"])
                b.raw(".").add(t, {"MP4": "container", "HEVC": "codec", "x264": "codec", "WEB": "source_type"}[t])
            b.raw("-").add(r.choice(V.GROUPS_ADULT[1:8]), "release_group")
            numbering = "date"
        elif style == "title":
            t = " ".join(r.choice(words) for _ in range(r.randint(2, 6)))
            b.add(t, "MAIN")
            if chance(r, 0.5):
                b.raw(" ").add(str(r.randint(2, 12)), "MAIN")
                b.spans[-1][2] = "episode_marker"
            if chance(r, 0.6):
                b.raw(" (").add(self.year(), "year").raw(")")
            b.raw(" ").add("XXX", "other")
            if chance(r, 0.7):
                b.raw(" ").add(r.choice(["WEB-DL", "DVDRip", "WEBRip", "BDRip"]), "source_type")
            if chance(r, 0.7):
                b.raw(" ").add(r.choice(["1080p", "720p", "2160p", "480p", "SD"]), "resolution" if True else None)
            numbering = "none"
        else:
            t = "%s %s" % (perf, " ".join(r.choice(words) for _ in range(r.randint(3, 8))))
            b.add(t, "MAIN")
            if chance(r, 0.6):
                b.raw(" ").add(r.choice(["1080p", "2160p", "720p", "4K"]), "resolution")
            numbering = "none"
        self.finish(b, "video", 0.3, " ")
        return b, g("movie", adult="true", numbering=numbering)

    def _retype_adult(self, b):
        t = b.text[-1]
        kind = {"MP4": "container", "HEVC": "codec", "x264": "codec", "WEB": "source_type"}[t]
        b.spans[-1][2] = kind if b.spans and b.spans[-1][1] == b.length else kind

    def subtitle_file(self):
        r = self.rnd
        b, glob = self.movie() if chance(r, 0.5) else self.series()
        # only the extension differs: a subtitle file of the release
        if b.spans and b.spans[-1][2] == "file_extension":
            t = b.text.pop(); b.length -= len(t) + 1; b.text.pop(); b.spans.pop()
        if chance(r, 0.4):
            b.raw(".").add(r.choice(["en", "eng", "fr", "English", "forced", "es", "pt-BR", "de"]),
                           "subtitle_language" if True else None)
            if b.text[-1] == "forced":
                b.spans[-1][2] = "other"
        b.raw(".").add(r.choice(V.SUBTITLE_CONTAINERS), "file_extension")
        return b, glob

    # ----- hard cases: language words, subtitle files, numbering forms, air dates ----------
    def numbering(self, b, sep):
        """A season/episode or dated numbering in one of the forms real names use; its globals."""
        r = self.rnd
        season, episode = r.randint(0, 20), r.randint(1, 130)
        form = r.randrange(9)
        if form == 0:
            b.add("S%02d" % season, "season_marker").raw(r.choice([" ", "."])).add("E%02d" % episode, "episode_marker")
        elif form == 1:
            b.raw("[").add("S%d.E%02d" % (season, episode), "season_episode_marker").raw("]")
        elif form == 2:
            b.add("Cap.%d%02d" % (max(season, 1), episode % 100), "season_episode_marker")
        elif form == 3:
            b.add("%dx%02d" % (max(season, 1), episode), "season_episode_marker")
        elif form == 4:
            b.add(r.choice(["Temporada", "Season", "Saison", "Staffel"]) + " %d" % max(season, 1), "season_marker")
            if chance(r, 0.6):
                b.spans[-1][2] = "season_episode_marker"
                b.raw(sep)
                t = r.choice(["Episode %d", "Ep %02d", "E%02d", "Cap.%d"]) % episode
                b.spans[-1][1] += len(sep) + len(t)
                b.raw(t)
            else:
                return g("series", numbering="season_episode", pack="season")
        elif form == 5:
            b.add("S%02dE%02d" % (season, episode), "season_episode_marker")
        elif form == 6:
            b.add(r.choice(["Episode", "Ep", "EP"]) + r.choice([" ", ".", ""]) + "%02d" % episode, "episode_marker")
            return g("series", numbering="absolute")
        else:
            y, m, d = r.randint(1998, 2025), r.randint(1, 12), r.randint(1, 28)
            fmt = r.choice(["%04d.%02d.%02d", "%04d-%02d-%02d", "%04d %02d %02d", "%04d%02d%02d", "%02d.%02d.%02d"])
            b.add(fmt % ((y if not fmt.startswith("%02d") else y % 100 + (10 if y % 100 < 6 else 0)), m, d), "year")
            return g("series", numbering="date")
        return g("series", numbering="season_episode")

    def language_tags(self):
        """Names whose languages the mapper must read: words in many languages and positions,
        bracketed codes ([PL] is a language, not a container), subtitle words and files."""
        r = self.rnd
        b = NameBuilder()
        sep = r.choice([".", " ", " ", "_"]) if chance(r, 0.9) else "."
        b.add(styled(self.p.latin_title(r), sep), "MAIN").raw(sep)
        glob = None
        if chance(r, 0.5):
            glob = self.numbering(b, sep)
            b.raw(sep)
        if glob is None or chance(r, 0.2):
            b.add(self.year(), "year").raw(sep)
            glob = glob or g("movie")
        audio = language_words(V.AUDIO_LANGUAGE_WORDS)
        subs = language_words(V.SUBTITLE_LANGUAGE_WORDS)
        parts = self.tech("video", sep, 0.4)[:r.randint(0, 3)]
        langs = []
        for _ in range(r.choice([1, 1, 2, 2, 3])):
            if chance(r, 0.65):
                langs.append((r.choice(audio), "audio_language"))
            else:
                langs.append((r.choice(subs), "subtitle_language"))
        style = r.randrange(4)
        if style == 0 or len(langs) == 1:
            # among the technical words
            at = r.randint(0, len(parts))
            parts[at:at] = langs
            if parts:
                self.glue_audio(b, parts, sep)
        else:
            if parts:
                self.glue_audio(b, parts, sep)
                b.raw(sep)
            opening, closing = r.choice([("[", "]"), ("(", ")"), ("", ""), ("- ", "")])
            joiner = r.choice([" ", ".", "+", " + ", "/", "-", ", ", " and ", "_"])
            b.raw(opening)
            for i, (text, kind) in enumerate(langs):
                if i:
                    b.raw(joiner)
                b.add(text, kind)
            b.raw(closing)
        if chance(r, 0.5):
            self.group_tail(b, sep, "scene", 0.9)
        if chance(r, 0.3):
            # a subtitle file of the release: Name.es.ass, Name_dan.srt
            b.raw(r.choice([".", ".", "_"])).add(r.choice(language_words(V.SUBTITLE_FILE_LANGUAGES)), "subtitle_language")
            b.raw(".").add(r.choice(["srt", "srt", "ass", "ssa", "sub", "vtt"]), "file_extension")
        else:
            self.finish(b, "video", 0.4, sep)
        return b, glob

    def subtitle_track(self):
        """A subtitle file of a pack: Subs/6_Greek.srt, Subs/nob.srt, Show.S01E02.Subs/23_eng.srt."""
        r = self.rnd
        b = NameBuilder()
        glob = g("movie")
        if chance(r, 0.5):
            b.add(styled(self.p.latin_title(r), "."), "MAIN").raw(".")
            if chance(r, 0.5):
                b.add("S%02dE%02d" % (r.randint(1, 9), r.randint(10, 24)), "season_episode_marker").raw(".")
                glob = g("series", numbering="season_episode")
            b.masked("WEB").raw("/")
        b.add(r.choice(["Subs", "Subs", "Subtitles", "subs"]), "subtitle_language").raw("/")
        if chance(r, 0.6):
            b.add(str(r.randint(2, 40)), "other").raw("_")
        b.add(r.choice(language_words(V.SUBTITLE_FILE_LANGUAGES)), "subtitle_language")
        b.raw(".").add(r.choice(["srt", "ass", "sub"]), "file_extension")
        return b, glob

    # ----- driver -------------------------------------------------------------------------
    KINDS = [("movie", 24), ("series", 22), ("season_pack", 6), ("daily", 3), ("anime", 14),
             ("cjk_live", 6), ("japanese_tv", 2), ("russian", 5), ("music", 4), ("music_loose", 3), ("book", 3),
             ("comic", 3), ("software", 3), ("game", 3), ("adult", 2), ("subtitle_file", 0.5),
             ("language_tags", 4), ("subtitle_track", 0.6)] + Families.FAMILY_KINDS

    PATH_PREFIXES = ["C:\\Test\\", "D:\\Downloads\\", "C:\\Users\\me\\Videos\\", "/home/user/Downloads/",
                     "/mnt/media/incoming/", "/data/torrents/complete/", "E:\\Media\\Unsorted\\", "./"]

    def in_a_folder(self, name, spans, mask):
        """The name as the folder of a path: a directory prefix before it and sometimes a hashed
        file name after it, neither of which belongs to any span."""
        r = self.rnd
        prefix = r.choice(self.PATH_PREFIXES)
        if not prefix.endswith("/") and "/" in name or prefix.endswith("/") and "\\" in name:
            return name, spans, mask
        shift = len(prefix)
        spans = [[s + shift, e + shift, t] for s, e, t in spans]
        mask = [[s + shift, e + shift] for s, e in mask]
        name = prefix + name
        if chance(r, 0.4):
            name += prefix[-1] + "".join(r.choice("0123456789abcdef") for _ in range(r.choice([32, 40])))
        return name, spans, mask

    def one(self, kind=None):
        r = self.rnd
        if kind is None:
            kind = r.choices([k for k, _ in self.KINDS], [w for _, w in self.KINDS])[0]
        b, glob = getattr(self, kind)()
        name, spans, mask = b.build()
        lead = len(name) - len(name.lstrip())
        if lead or name != name.rstrip():
            return None
        name = self.case_noise(name)
        if chance(r, 0.015):
            name, spans, mask = self.in_a_folder(name, spans, mask)
        spans, mask = cleanup(name, spans, mask)
        check_globals(glob)
        return {"name": name, "source": "synthetic", "kind": kind, "spans": spans, "mask": mask,
                "globals": glob}


_READ_WORDS = {}


def language_words(words):
    """The spellings of a list that the mapper reads as a language (others would teach nothing)."""
    key = id(words)
    if key not in _READ_WORDS:
        _READ_WORDS[key] = [w for w in words if mapper_check.language_codes(w)]
    return _READ_WORDS[key]


def generate(pools, count, seed=7):
    gen = Gen(pools, seed)
    seen = set()
    out = []
    attempts = 0
    while len(out) < count and attempts < count * 3:
        attempts += 1
        ex = gen.one()
        if ex is None or ex["name"] in seen:
            continue
        seen.add(ex["name"])
        out.append(ex)
    return out
