"""Synthetic name families that real names use and plain scene names do not: season and episode
words of many languages, titles holding numbers or tag words, dates in words, language lists,
unusual groups with tracker tags after them, Chinese/Japanese/Korean layouts.

Mixed into synth.Gen; every method returns (NameBuilder, globals) like the other kinds.
Markers are one span each, covering the whole marker with its words (the mapper reads the
numbers out of it).
"""
import vocab as V
from builder import NameBuilder
import open_titles

# Titles with numbers, acronyms and punctuation that name parsers mistake for something else.
# Each is (title, year or None); a stated year after the title is labelled as a year.
TRICKY_TITLES = [
    ("Blade Runner 2049", 2017), ("2001: A Space Odyssey", 1968), ("9-1-1", 2018), ("S.W.A.T.", 2017),
    ("Fate/Zero", 2011), ("Mission: Impossible - Fallout", 2018), ("Spider-Man: No Way Home", 2021),
    ("12 Monkeys", 1995), ("1917", 2019), ("Ghost in the Shell 2.0", 2008), ("Babylon 5", 1993),
    ("Marvel's Agents of S.H.I.E.L.D.", 2013), ("91 Days", 2016), ("The 100", 2014), ("24", 2001),
    ("Ocean's 11", 2001), ("300", 2006), ("District 9", 2009), ("Apollo 13", 1995), ("Catch-22", 2019),
    ("M*A*S*H", 1972), ("Fahrenheit 451", 2018), ("Se7en", 1995), ("Wall-E", 2008), ("Rambo: First Blood", 1982),
    ("Terminator 2: Judgment Day", 1991), ("Star Trek: Deep Space Nine", 1993), ("X-Men: Days of Future Past", 2014),
    ("Final Cut", None), ("The Final Cut", 2004), ("Uncut Gems", 2019), ("Special Ops: Lioness", 2023),
    ("Extended Family", 2023), ("A Complete Unknown", 2024), ("The Proper Way", None), ("Remastered", None),
    ("Special", 2019), ("The Special Relationship", 2010), ("Director's Cut", None), ("Limited Partner", None),
    ("Extras", 2005), ("Pilot", None), ("Dubbed Alive", None), ("Repack Love", None),
    ("Wonder Woman 1984", 2020), ("Brooklyn Nine-Nine", 2013), ("Fast & Furious 6", 2013),
    ("Kill Bill: Vol. 1", 2003), ("The Hunger Games: Mockingjay - Part 1", 2014), ("Dr. House", 2004),
    ("Mr. Robot", 2015), ("U.S. Marshals", 1998), ("Law & Order: SVU", 1999), ("CSI: NY", 2004),
    ("NCIS: Los Angeles", 2009), ("Room 104", 2017), ("11.22.63", 2016), ("3% (Tres Por Cento)", None),
    ("Dark", 2017), ("1883", 2021), ("1923", 2022), ("2 Broke Girls", 2011), ("30 Rock", 2006),
    ("Altered Carbon", 2018), ("Love, Death & Robots", 2019), ("What If...?", 2021), ("Who's Afraid?", None),
]

SEASON_WORDS = [  # (season form, episode form, type of a combined form or None)
    ("Temporada %d", "Capitulo %d"), ("Temporada %d", "Episodio %d"), ("%dª Temporada", "Capítulo %d"),
    ("%dº Temporada", "Episódio %d"), ("Stagione %d", "Episodio %d"), ("Saison %d", "Épisode %d"),
    ("Saison %d", "Episode %d"), ("Staffel %d", "Folge %d"), ("Staffel %d", "Episode %d"),
    ("sezon %d", "odcinek %d"), ("Sezon %d", "Odcinek %d"), ("%d.Sezon", "%d.Bölüm"), ("Sezon %d", "Bölüm %d"),
    ("Seizoen %d", "Aflevering %d"), ("%d сезон", "%d серия"), ("Сезон %d", "Серия %d"),
    ("Season %d", "Episode %d"), ("%s Season", "Episode %d"), ("시즌%d", "%d화"), ("시즌 %d", "%d회"),
    ("Series %d", "Episode %d"), ("Kausi %d", "Jakso %d"), ("Säsong %d", "Avsnitt %d"),
]


def ordinal(n):
    return "%d%s" % (n, "th" if 10 <= n % 100 <= 20 else {1: "st", 2: "nd", 3: "rd"}.get(n % 10, "th"))


MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"]
WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
ODD_GROUPS = ["Group+", "4-8", "0DAY", "TV4A", "NTG+", "D-Z0N3", "E-N-D", "x0r", "NOGRP", "A&B", "MZABI",
              "3L", "KiNGS", "W4F", "T-P", "BS-AS", "playWEB", "YIFY", "S-A-N", "FGT", "D3FiL3R", "TOMMY",
              "H-C", "BiQ", "1920", "NF2", "HD4U", "HI2U", "V-TEAM", "G-N", "R2D2", "C4K", "FLUX", "EDITH"]
LANGUAGE_LISTS = [
    ("MULTi", "audio_language"), ("VFF", "audio_language"), ("VFQ", "audio_language"), ("VFI", "audio_language"),
    ("TRUEFRENCH", "audio_language"), ("VOSTFR", "subtitle_language"), ("FRENCH", "audio_language"),
    ("ITA-ENG", "audio_language"), ("Ukr-Eng", "audio_language"), ("ENG+JPN", "audio_language"),
    ("Pol/Eng", "audio_language"), ("EngDub", "audio_language"), ("Dublado", "audio_language"),
    ("Legendado", "subtitle_language"), ("Lat", "audio_language"), ("Latino", "audio_language"),
    ("ITA", "audio_language"), ("GER", "audio_language"), ("Rus", "audio_language"),
]
CJK_LANGUAGES = [("国语", "audio_language"), ("粤语", "audio_language"), ("中字", "subtitle_language"),
                 ("国粤双语", "audio_language"), ("简繁中字", "subtitle_language"), ("中英双字", "subtitle_language")]


def g(*args, **kwargs):
    import synth
    return synth.g(*args, **kwargs)


class Families:
    """Generators of the families above; expects synth.Gen's helpers (self.rnd, self.p, tech, ...)."""

    def _ch(self, p):
        return self.rnd.random() < p

    def _title(self, sep):
        r = self.rnd
        if self._ch(0.5):
            t, _ = r.choice(TRICKY_TITLES)
            return t
        return self.p.latin_title(r)

    def _tail(self, b, sep, kind="scene"):
        parts = self.tech("video", sep, 0.4)
        if parts:
            b.raw(sep)
            self.glue_audio(b, parts, sep)
        self.group_tail(b, sep, kind, 0.8)

    def season_words(self):
        """Season and episode words of many languages, dotted and bracketed numbers."""
        r = self.rnd
        b = NameBuilder()
        sep = r.choice([".", " ", " ", "_"])
        from synth import styled
        b.add(styled(self._title(sep), sep), "MAIN")
        season, episode = r.randint(1, 15), r.randint(1, 30)
        pack = "single"
        numbering = "season_episode"
        form = r.randrange(12)
        dash = sep == " " and self._ch(0.4)
        b.raw(" - " if dash else sep)
        if form <= 4:
            # Underscores around the Korean words read as a range of numbers (시즌_1_7회): not written.
            words = [w for w in SEASON_WORDS if sep != "_" or "시즌" not in w[0]]
            sw, ew = r.choice(words)
            text = styled(sw % (ordinal(season) if "%s" in sw else season), sep)
            if self._ch(0.75):
                # season and episode words together are one marker, which the mapper reads whole
                b.add(text + sep + styled(ew % episode, sep), "season_episode_marker")
            else:
                b.add(text, "season_marker")
                pack = "season"
        elif form == 5:
            b.add(r.choice(["T%02dE%02d", "T%dE%02d"]) % (season, episode), "season_episode_marker")
        elif form == 6:
            b.add(r.choice(["Cap.%d%02d", "Cap %d%02d", "Cap.%d%02d"]) % (season, episode), "season_episode_marker")
        elif form == 7:
            text = "%d.%02d" % (season, episode)
            if self._ch(0.5):
                b.raw("[").add(text, "season_episode_marker").raw("]")
            else:
                b.add(text, "season_episode_marker")
        elif form == 8:
            variant = r.randrange(5)
            if variant == 0:
                b.add(styled(r.choice(["Part%02d", "Part %d", "Pt.%d", "Pt %d", "Part.%d"]) % r.randint(1, 9), sep),
                      "episode_marker")
            elif variant == 1:
                # a part counted in a word: Part.Two, Pt One
                word = r.choice(["One", "Two", "Three", "Four", "Five", "Six"])
                b.add(styled(r.choice(["Part %s", "Pt %s"]) % word, sep), "episode_marker")
            elif variant == 2:
                # the episode before a count: Cd2 Of 3, 3iz6, 5of9
                total = r.randint(2, 12)
                b.add(r.choice(["Cd%d Of %d", "%diz%d", "%dof%d", "Part %d of %d"]) % (r.randint(1, total), total),
                      "episode_marker")
            elif variant == 3:
                b.add("EP #%d.%d" % (season, episode), "episode_marker")
                numbering = "season_episode"
            else:
                # a long-running daily show: five episode digits
                b.add(r.choice(["S%d E%05d", "S%dE%05d"]) % (season + 30, r.randint(10000, 12999)),
                      "episode_marker")
                numbering = "season_episode"
            if variant <= 2:
                numbering = None
        elif form == 9:
            total = r.choice([8, 10, 12, 13, 24])
            ep = min(episode, total)
            b.raw("[").add("%02d" % ep, "episode_marker").raw(" ").add("из %d" % total, "other").raw("]")
            numbering = "absolute"
        elif form == 10:
            variant = r.randrange(4)
            if variant == 0:
                b.add("S%02d" % season, "season_marker").raw(sep)
                b.add(styled(r.choice(["Part %d", "Part.%d"]) % r.randint(1, 3), sep), "episode_marker")
                numbering = None
            elif variant == 1:
                # the season word, a spaced dash and the episode: Season 2 - 09
                b.add(styled("Season %d" % season, sep), "season_marker").raw(" - ")
                b.add("%02d" % episode, "episode_marker")
            elif variant == 2:
                # a season, then a run of its episodes: S02 05-06
                b.add("S%02d" % season, "season_marker").raw(sep)
                b.add("%02d-%02d" % (episode, episode + r.randint(1, 3)), "episode_marker")
                pack = "episode_batch"
            else:
                # a bare number after the season letter: Show.S1.05.2019
                b.add("S%d" % season, "season_marker").raw(sep)
                b.add("%02d" % episode, "episode_marker")
        else:
            a = r.randint(1, 10)
            b.add(styled(r.choice(["%d сезон", "Сезон %d"]) % season, sep), "season_marker").raw(sep)
            b.raw("(").add("%d-%d серии" % (a, a + r.randint(2, 9)), "episode_marker").raw(")")
            pack = "episode_batch"
        self._tail(b, sep)
        self.finish(b, "video", 0.3, sep)
        return b, g("series", numbering=numbering, pack=pack)

    def tricky_title(self):
        """A title with numbers, acronyms or tag words, its year, and an edition after the year."""
        r = self.rnd
        from synth import styled
        b = NameBuilder()
        title, year = r.choice(TRICKY_TITLES)
        sep = r.choice([".", ".", " ", "_"])
        if sep == "." and "/" in title:
            sep = " "
        b.add(styled(title, sep), "MAIN")
        series = self._ch(0.35)
        if year and self._ch(0.8):
            b.raw(" (" if sep == " " and self._ch(0.5) else sep)
            b.add(str(year), "year")
            if b.text[-2].endswith("("):
                b.raw(")")
        if series:
            b.raw(sep).add("S%02dE%02d" % (r.randint(1, 9), r.randint(1, 24)), "season_episode_marker")
        elif self._ch(0.4):
            b.raw(sep).add(styled(r.choice(["Collectors Edition", "Extended", "Directors Cut", "Remastered",
                                            "Final Cut", "Uncut", "Special Edition", "IMAX", "Unrated",
                                            "Theatrical", "PROPER", "REPACK", "Criterion"]), sep), "edition")
        self._tail(b, sep)
        self.finish(b, "video", 0.3, sep)
        return b, g("series", numbering="season_episode") if series else g("movie")

    def daily_words(self):
        """Dates written with month or weekday names, day-first dotted dates, dates after a marker."""
        r = self.rnd
        from synth import styled
        b = NameBuilder()
        sep = r.choice([".", " ", " "])
        b.add(styled(self.p.latin_title(r), sep), "MAIN").raw(sep)
        y, m, d = r.randint(2005, 2025), r.randint(1, 12), r.randint(1, 28)
        form = r.randrange(4)
        if form == 0:
            # a day-first dotted date: the mapper reads 14.03.2024
            b.add("%02d.%02d.%04d" % (d, m, y), "year")
            numbering = "date"
        elif form == 1:
            b.add("S%02dE%02d" % (r.randint(1, 20), r.randint(1, 99)), "season_episode_marker").raw(sep)
            b.add(r.choice(["%04d.%02d.%02d", "%04d-%02d-%02d"]) % (y, m, d), "year")
            numbering = "season_episode"
        else:
            # a date with a month name is one year span (the mapper reads the date from it); a
            # weekday before it stays outside
            if self._ch(0.3):
                b.raw(styled(WEEKDAYS[(d + m) % 7], sep) + sep)
            text = r.choice(["%s %d %d" % (MONTHS[m - 1], d, y), "%d %s %d" % (d, MONTHS[m - 1], y),
                             "%s %s %d" % (ordinal(d), MONTHS[m - 1][:3], y), "%02d-%s-%02d" % (d, MONTHS[m - 1][:3], y % 100)])
            b.add(styled(text, sep), "year")
            numbering = "date"
        self._tail(b, sep)
        self.finish(b, "video", 0.3, sep)
        return b, g("series", numbering=numbering)

    def odd_groups(self):
        """Languages in lists and French tags, groups with + & digits or dashes, tracker tags after them."""
        r = self.rnd
        from synth import styled
        b = NameBuilder()
        sep = r.choice([".", ".", " "])
        b.add(styled(self._title(sep), sep), "MAIN").raw(sep)
        series = self._ch(0.5)
        if series:
            b.add("S%02dE%02d" % (r.randint(1, 9), r.randint(1, 24)), "season_episode_marker").raw(sep)
        else:
            b.add(self.year(), "year").raw(sep)
        n = r.choice([1, 1, 2])
        for i in range(n):
            text, kind = r.choice(LANGUAGE_LISTS)
            if i:
                b.raw(r.choice([sep, "-", "+"]))
            b.add(text, kind)
        parts = self.tech("video", sep, 0.3)
        if parts:
            b.raw(sep)
            self.glue_audio(b, parts, sep)
        b.raw("-").add(r.choice(ODD_GROUPS) if self._ch(0.7) else self.group("scene"), "release_group")
        if self._ch(0.5):
            b.raw(r.choice([" ", "", "."])).raw("[").add(r.choice(["eztv", "rarbg", "TGx", "ettv", "rartv", "eztv.re"]),
                                                         "tracker_tag").raw("]")
        self.finish(b, "video", 0.3, sep)
        return b, g("series", numbering="season_episode") if series else g("movie")

    def cjk_forms(self):
        """Chinese/Japanese/Korean layouts that fail: a group bracket after the title, a Chinese title
        bracket before a Latin name that ends in -GROUP, mixed titles kept whole, ～English～,
        TV 24, [720], a leading yymmdd date, a leading [03] index, 第3話, #05, 第2期, 시즌2 3화."""
        r = self.rnd
        b = NameBuilder()
        native, latin, script = self.p.native_title(r, r.choice(["zh", "ja", "ko"]))
        form = r.randrange(8)
        anime = "true" if script in ("ja",) and self._ch(0.7) else "false"
        content = "animated_series" if anime == "true" else "series"
        numbering, pack = "absolute", "single"
        recorded = False  # a recorder's file has its extension already
        if form == 0:
            # Title S01E02.[某某字幕组].mkv
            b.add(native, "MAIN").raw(r.choice([" ", "."]))
            b.add("S%02dE%02d" % (r.randint(1, 5), r.randint(1, 24)), "season_episode_marker").raw(".")
            b.raw("[").add(r.choice(V.GROUPS_CJK), "release_group").raw("]")
            numbering = "season_episode"
        elif form == 1:
            # [中文名] English.Name.S01E02.1080p.WEB-DL-GROUP
            b.raw("[").add(native, "ALT").raw("]")
            b.raw(r.choice(["", " "])).add(self.p.latin_title(r).replace(" ", "."), "MAIN").raw(".")
            b.add("S%02dE%02d" % (r.randint(1, 5), r.randint(1, 24)), "season_episode_marker").raw(".")
            b.add(r.choice(["1080p", "2160p", "720p"]), "resolution").raw(".")
            b.add(r.choice(["WEB-DL", "WEBRip", "BluRay"]), "source_type").raw("-")
            b.add(self.group("scene"), "release_group")
            numbering = "season_episode"
        elif form == 2:
            # mixed CJK + Latin title kept whole, ～English～ inside
            mix = native + r.choice([" S 级", " Lv1", "第3学期", "（上）", "！", "～%s～" % self.p.composed_latin(r, 1, 3),
                                     " 2nd", " Re:"])
            b.raw("[").add(self.group("cjk"), "release_group").raw("]")
            b.add(mix, "MAIN").raw(" - ")
            b.add("%02d" % r.randint(1, 24), "episode_marker")
            b.raw(" [").add(r.choice(["1080p", "720p", "1080P"]), "resolution").raw("]")
        elif form == 3:
            # TV 24, [TV 01-12], [720]; the serial and season tags ([连载], [2023年10月]) lead some
            if self._ch(0.3):
                b.raw("[").add(r.choice(["连载", "連載", "完结", "新番"]), "other").raw("]")
                if self._ch(0.5):
                    b.raw("[").add("%d年%02d月" % (r.randint(2015, 2026), r.choice([1, 4, 7, 10])), "other").raw("]")
            b.raw("[").add(self.group("cjk"), "release_group").raw("]").raw("[").add(native, "MAIN").raw("]")
            if self._ch(0.5):
                b.raw("[").add("TV %02d" % r.randint(1, 26), "episode_marker").raw("]")
            else:
                b.raw("[").add("TV %02d-%02d" % (1, r.choice([12, 13, 24])), "episode_marker").raw("]")
                pack = "episode_batch"
            b.raw("[").add(r.choice(["720", "1080"]), "resolution").raw("]")
        elif form == 4 and script == "ja" and self._ch(0.4):
            # a recorder's file: 202405061830_番組 #12「副題」[字][デ]_NHK総合.ts; the stamp is the air date,
            # the guide's marks and the channel name no field
            b.add("%04d%02d%02d%02d%02d" % (r.randint(2015, 2026), r.randint(1, 12), r.randint(1, 28), r.randint(0, 23),
                                            r.choice([0, 15, 30, 45])), "year").raw("_")
            b.add(native, "MAIN").raw(" ")
            b.add("#%d" % r.randint(1, 24), "episode_marker")
            if self._ch(0.5):
                b.raw("「").add(self.p.native_title(r, "ja")[0], "episode_title").raw("」")
            for mark in r.sample(["字", "デ", "多", "二", "解"], r.randint(0, 2)):
                b.raw("[").add(mark, "other").raw("]")
            b.raw("_").add(r.choice(["NHK総合", "テレビ東京", "日テレ", "TBS", "フジテレビ", "BS11"]), "other")
            b.raw(".").add("ts", "file_extension")
            recorded = True
            numbering = "date"
            anime = "false"
            content = "series"
        elif form == 4:
            # leading yymmdd, Korean episode and air date
            b.add("%02d%02d%02d" % (r.randint(15, 25), r.randint(1, 12), r.randint(1, 28)), "year").raw(" ")
            b.add(native, "MAIN").raw(" ")
            b.add(r.choice(["ep%02d", "E%02d", "第%d話", "%d화"]) % r.randint(1, 120), "episode_marker")
            numbering = "date"
            anime = "false"
            content = "series"
        elif form == 5:
            # leading [03] index before the group bracket
            b.raw("[").add("%02d" % r.randint(1, 30), "episode_marker").raw("]")
            b.raw("[").add(self.group("cjk"), "release_group").raw("]").add(native, "MAIN")
            b.raw("[").add(r.choice(["1080P", "720P"]), "resolution").raw("]")
        elif form == 6:
            # Japanese and Korean words: 第3話, #05, 第2期, 2nd Season, 시즌2 3화
            b.add(native, "MAIN").raw(" ")
            x = r.randrange(4)
            if x == 0:
                b.add("第%d期" % r.randint(2, 4), "season_marker").raw(" ")
                b.add(r.choice(["第%d話", "#%02d"]) % r.randint(1, 24), "episode_marker")
                numbering = "season_episode"
            elif x == 1:
                b.add(r.choice(["第%d話", "#%02d", "第%02d話"]) % r.randint(1, 24), "episode_marker")
            elif x == 2:
                b.add("%s Season" % ordinal(r.randint(2, 4)), "season_marker").raw(" - ")
                b.add("%02d" % r.randint(1, 24), "episode_marker")
                numbering = "season_episode"
            else:
                b.add("시즌%d" % r.randint(1, 5), "season_marker").raw(" ")
                b.add("%d화" % r.randint(1, 24), "episode_marker")
                numbering = "season_episode"
                anime, content = "false", "series"
        else:
            # Chinese languages
            b.add(native, "MAIN").raw(".")
            b.add("S%02dE%02d" % (r.randint(1, 5), r.randint(1, 24)), "season_episode_marker").raw(".")
            for i in range(r.choice([1, 2])):
                text, kind = r.choice(CJK_LANGUAGES)
                b.add(text, kind).raw(".")
            b.add(r.choice(["1080p", "2160p"]), "resolution").raw(".")
            b.add(r.choice(["WEB-DL", "HDTV"]), "source_type")
            numbering = "season_episode"
        if not recorded:
            self.finish(b, "video", 0.3, " ")
        return b, g(content, numbering=numbering, pack=pack, anime=anime)

    # ----- real-shaped non-video names ----------------------------------------------------
    def scene_music(self):
        """Artist-Album-(CAT123)-WEB-2020-GROUP, Artist - Album (2019) [FLAC 24bit-96kHz], 2CD, 320kbps."""
        r = self.rnd
        from synth import styled
        b = NameBuilder()
        artist = self.p.composed_latin(r, 1, 3)
        album = self.p.composed_latin(r, 1, 4)
        if self._ch(0.55):
            b.add(styled(artist, "_") + "-" + styled(album, "_"), "MAIN")
            if self._ch(0.3):
                b.raw("-").add(r.choice(["(Deluxe_Edition)", "(Remastered)", "(Expanded_Edition)"])[1:-1], "edition")
            if self._ch(0.4):
                b.raw("-(").add("%s%03d" % (r.choice(["CAT", "WARP", "XL", "BEC", "MTR", "ADA"]), r.randint(1, 999)),
                                "other").raw(")")
            if self._ch(0.3):
                b.raw("-").add(r.choice(["2CD", "3CD", "CD", "EP", "Vinyl", "CDM"]), "other")
            if self._ch(0.6):
                b.raw("-").add("WEB", "source_type")
            if self._ch(0.3):
                b.raw("-").add(r.choice(["FLAC", "MP3"]), "audio_codec")
            b.raw("-").add(self.year(), "year")
            b.raw("-").add(self.group("music"), "release_group")
        else:
            b.add(artist + " - " + album, "MAIN")
            if self._ch(0.3):
                b.raw(" (").add(r.choice(["Deluxe Edition", "Remastered", "Anniversary Edition"]), "edition").raw(")")
            b.raw(" (").add(self.year(), "year").raw(")")
            if self._ch(0.3):
                b.raw(" [").add(r.choice(["2CD", "3CD", "Vinyl Rip", "CD"]), "other").raw("]")
            codec = r.choice(["FLAC", "MP3", "ALAC"])
            b.raw(" [").add(codec, "audio_codec")
            if codec != "MP3" and self._ch(0.6):
                b.raw(" ").add(r.choice(["24bit", "16bit"]), "bit_depth").raw("-")
                b.add(r.choice(["96kHz", "44.1kHz", "48kHz", "192kHz"]), "other")
            elif codec == "MP3":
                b.raw(" ").add(r.choice(["320kbps", "320", "V0"]), "other")
            b.raw("]")
        self.finish(b, "audio", 0.1, " ")
        return b, g("music")

    def package_software(self):
        """Software named like real packages: Vendor.Product.v3.2.7-GROUP, x64, Portable, ISO, .dmg."""
        r = self.rnd
        from synth import styled
        b = NameBuilder()
        if self._ch(0.45):
            return self.package_file(b), g("software")
        name, version = open_titles.software_name(r)
        sep = r.choice([".", " ", " ", "_"])
        b.add(styled(name, sep), "MAIN").raw(sep)
        b.add(r.choice(["v", "v", "", "v."]) + version if self._ch(0.8) else version, "other")
        for word, kind in (("x64", "platform"), ("Multilingual", "other"), ("Portable", "other"),
                           ("Pre-Activated", "other"), ("macOS", "platform"), ("Win", "platform")):
            if self._ch(0.12):
                b.raw(sep).add(word, kind)
        if self._ch(0.1):
            b.raw(sep).add("ISO", "other")
        if self._ch(0.6):
            b.raw("-").add(self.group("software"), "release_group")
        if self._ch(0.25):
            b.raw(".").add(r.choice(["dmg", "exe", "zip", "iso", "msi", "tar.gz", "deb", "AppImage"]), "file_extension")
        return b, g("software")

    def package_file(self, b):
        """A package or release archive as projects and distributions name them:
        name-1.2.3.tar.xz, name_1.2.3-1_amd64.deb, name 1.2.3, name-1.2.3-x86_64.AppImage."""
        r = self.rnd
        package, version = open_titles.package_name(r)
        form = r.randrange(6)
        if form == 0:
            b.add(package, "MAIN").raw("-").add(version, "other").raw(".")
            b.add(r.choice(["tar.gz", "tar.xz", "tar.bz2", "zip", "tgz", "7z"]), "file_extension")
        elif form == 1:
            b.add(package, "MAIN").raw("_").add(version + r.choice(["-1", "-2", "-1+deb12u1", "+dfsg-1", "-3ubuntu1"]),
                                                  "other").raw("_")
            b.add(r.choice(["amd64", "all", "i386", "arm64"]), "platform").raw(".")
            b.add(r.choice(["deb", "deb", "rpm"]), "file_extension")
        elif form == 2:
            b.add(package, "MAIN").raw(" ").add(version, "other")
        elif form == 3:
            b.add(package, "MAIN").raw("-").add(version, "other").raw("-")
            b.add(r.choice(["x86_64", "win64", "linux-x64", "macos", "win32", "amd64"]), "platform").raw(".")
            b.add(r.choice(["AppImage", "zip", "exe", "dmg", "msi", "tar.gz"]), "file_extension")
        elif form == 4:
            b.add(package, "MAIN").raw(r.choice(["-", " ", "_"])).add("v" + version, "other")
            if self._ch(0.5):
                b.raw(r.choice(["-", " "])).add(r.choice(["setup", "portable", "installer"]), "other")
            if self._ch(0.5):
                b.raw(".").add(r.choice(["exe", "zip", "dmg"]), "file_extension")
        else:
            b.add(package, "MAIN")
            b.raw("-").add(version, "other").raw(r.choice([".orig.", "-src.", "-source."]))
            b.add(r.choice(["tar.gz", "tar.xz", "zip"]), "file_extension")
        return b

    def scene_game(self):
        """Update.v1.4.17.88213-GROUP, NSW [v65536], Build 12345, GOG, DLC packs."""
        r = self.rnd
        from synth import styled
        b = NameBuilder()
        title = self.p.latin_title(r) if self._ch(0.6) else self.p.composed_latin(r, 1, 4)
        form = r.randrange(4)
        if form == 0:
            b.add(styled(title, "."), "MAIN").raw(".").add("Update", "other").raw(".")
            b.add("v%d.%d.%d.%d" % (r.randint(1, 3), r.randint(0, 9), r.randint(0, 40), r.randint(1000, 99999)), "other")
            b.raw("-").add(r.choice(V.GROUPS_GAME[:24]), "release_group")
        elif form == 1:
            b.add(title, "MAIN").raw(" ").raw("[").add("NSW", "platform").raw("]")
            b.raw(" [").add("v%d" % r.choice([65536, 131072, 196608, 262144]), "other").raw("]")
            if self._ch(0.5):
                b.raw(" [").add(r.choice(["DLC", "Update", "Base", "XCI", "NSP"]), "other").raw("]")
        elif form == 2:
            b.add(title, "MAIN").raw(" ").add("Build %d" % r.randint(1000, 20000000), "other")
            b.raw(" (").add(self.year(), "year").raw(")") if self._ch(0.2) else None
            b.raw(" [").add(r.choice(["GOG", "FitGirl Repack", "DODI Repack"]), None)
            t = b.text.pop(); b.length -= len(t)
            grp = t.split(" ")[0]
            b.add(grp, "release_group")
            if " " in t:
                b.raw(" ").add("Repack", "edition")
            b.raw("]")
        else:
            b.add(styled(title, "."), "MAIN").raw(".")
            b.add(r.choice(["Complete.Edition", "DLC.Pack", "Deluxe.Edition", "Season.Pass"]), "other")
            b.raw(".").add(r.choice(["MULTi%d" % r.randint(2, 14), "MULTi"]), "audio_language") if self._ch(0.4) else None
            b.raw("-").add(r.choice(V.GROUPS_GAME[:24]), "release_group")
        self.finish(b, "software", 0.1, " ")
        return b, g("game")

    def real_book(self):
        """Title by Author [EPUB], Unabridged M4B audiobooks, (retail)."""
        r = self.rnd
        b = NameBuilder()
        title = self.p.composed_latin(r, 1, 5)
        author = self.p.composed_latin(r, 2, 2)
        b.add(title, "MAIN").raw(" by " + author)
        if self._ch(0.5):
            b.raw(" [").add(r.choice(["EPUB", "epub", "PDF", "MOBI", "AZW3"]), "container").raw("]")
        else:
            b.raw(" (").add(r.choice(["Unabridged", "Abridged"]), "edition").raw(")")
            b.raw(" [").add(r.choice(["M4B", "MP3"]), "container").raw("]")
        if self._ch(0.3):
            b.raw(" (").add("retail", "edition").raw(")")
        return b, g("book_document")

    def real_comic(self):
        """Title v03 (2019) (Digital) (Group).cbz, c001-010, Vol. 03."""
        r = self.rnd
        b = NameBuilder()
        title = self.p.latin_title(r) if self._ch(0.5) else self.p.romaji_title(r)
        b.add(title, "MAIN").raw(" ")
        x = r.randrange(3)
        numbering, pack = "volume", "single"
        if x == 0:
            b.add(r.choice(["v%02d", "Vol. %02d", "v%03d"]) % r.randint(1, 40), "volume_marker")
        elif x == 1:
            a = r.randint(1, 200)
            b.add("c%03d-%03d" % (a, a + r.randint(5, 20)), "episode_marker")
            numbering, pack = "absolute", "episode_batch"
        else:
            b.add("%03d" % r.randint(1, 300), "episode_marker")
            numbering = "absolute"
        b.raw(" (").add(self.year(), "year").raw(")")
        b.raw(" (").add("Digital", "other").raw(")")
        b.raw(" (").add(self.group("book"), "release_group").raw(")")
        b.raw(".").add(r.choice(["cbz", "cbr"]), "file_extension")
        return b, g("comic_manga", numbering=numbering, pack=pack)

    FAMILY_KINDS = [("season_words", 5), ("tricky_title", 4), ("daily_words", 1.5), ("odd_groups", 3),
                    ("cjk_forms", 4), ("scene_music", 3), ("package_software", 4), ("scene_game", 2),
                    ("real_book", 1.5), ("real_comic", 1.5)]
