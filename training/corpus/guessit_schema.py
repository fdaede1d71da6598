"""guessit's test expectations in the corpora schema (for alignment and for validation files).

Only values that the file name itself states are kept: guessit's suites also read folders, and
a folder is not part of a release name.
"""
import re

from guessit.api import default_api

import real

SOURCES = {"Blu-ray": "BluRay", "Ultra HD Blu-ray": "BluRay", "HD-DVD": "BluRay", "DVD": "DVD",
           "HDTV": "HDTV", "Ultra HDTV": "HDTV", "Analog HDTV": "HDTV", "Camera": "CAM",
           "HD Camera": "CAM", "Telesync": "CAM", "HD Telesync": "CAM", "Telecine": "CAM",
           "HD Telecine": "CAM", "Screener": "Screener", "Workprint": "CAM", "Video on Demand": None}
VIDEO_CODECS = {"H.264": "H.264", "H.265": "HEVC", "Xvid": "XviD", "MPEG-2": "MPEG-2", "VC-1": "VC-1",
                "VP9": "VP9", "AV1": "AV1", "VP8": "VP8", "WMV": "WMV"}
AUDIO_CODECS = {"Dolby Digital": "DD", "Dolby Digital Plus": "DDP", "Dolby TrueHD": "TrueHD",
                "DTS": "DTS", "DTS-HD": "DTS-HD MA", "DTS:X": "DTS:X", "AAC": "AAC", "FLAC": "FLAC",
                "MP3": "MP3", "Opus": "OPUS", "PCM": "PCM", "Dolby Atmos": "Atmos", "MP2": "MP2",
                "Vorbis": "VORBIS", "ALAC": "ALAC"}
RESOLUTIONS = {"480p", "720p", "1080p", "1440p", "2160p", "4320p"}


def basename(path):
    base = path.replace("\\", "/").rsplit("/", 1)[-1].strip()
    return base or None


def _lang_codes(values):
    if not isinstance(values, list):
        values = [values]
    out = []
    for v in values:
        code = getattr(v, "alpha3", None)
        if code is None:
            try:
                import babelfish
                code = babelfish.Language.fromguessit(str(v)).alpha3 if hasattr(babelfish.Language, "fromguessit") \
                    else babelfish.Language.fromname(str(v).capitalize()).alpha3
            except Exception:
                code = None
        if code and code != "und":
            out.append({"fre": "fra", "ger": "deu", "chi": "zho", "dut": "nld", "cze": "ces"}.get(code, code))
    return out


# Values a folder may have supplied: kept only when guessit reads the same from the file name alone.
FOLDER_PRONE = ("resolution", "source", "video_codec", "audio_codec", "audio_channels", "languages",
                "subtitle_languages", "remux", "proper")


def to_corpora(name, exp):
    """A corpora-schema record {"name", "origin", "expect"} for one guessit test name."""
    record = _converted(name, exp)
    try:
        alone = dict(default_api.guessit(name))
    except Exception:
        alone = {}
    from_name = _converted(name, alone)
    for key in FOLDER_PRONE:
        if key in record["expect"] and record["expect"][key] != from_name["expect"].get(key):
            del record["expect"][key]
    return record


def _converted(name, exp):
    out = {}
    low = name.lower()
    title = exp.get("title")
    if isinstance(title, str) and real.find_text(name, title):
        out["title"] = title
    ep_title = exp.get("episode_title")
    if isinstance(ep_title, str) and real.find_text(name, ep_title):
        out["episode_title"] = ep_title
    year = exp.get("year")
    if isinstance(year, int) and str(year) in name:
        out["year"] = year
    for key, many in (("season", "seasons"), ("episode", "episodes")):
        v = exp.get(key)
        if isinstance(v, list) and v and all(isinstance(x, int) for x in v):
            out[key] = v[0]
            out[many] = v
        elif isinstance(v, int):
            if re.search(r"(?<!\d)0*%d(?!\d)" % v, name):
                out[key] = v
    if "season" in out and not re.search(r"(?<!\d)0*%d(?!\d)" % out["season"], name):
        out.pop("season")
        out.pop("seasons", None)
    size = exp.get("screen_size")
    if size in RESOLUTIONS:
        out["resolution"] = size
    src = exp.get("source")
    other = exp.get("other") or []
    other = other if isinstance(other, list) else [other]
    if isinstance(src, str):
        if src == "Web":
            if "Rip" in other:
                out["source"] = "WEBRip"
            elif re.search(r"web[ ._-]?dl", low):
                out["source"] = "WEB-DL"
            else:
                out["source"] = "WEB"
        elif SOURCES.get(src):
            out["source"] = SOURCES[src]
    if "Remux" in other:
        out["remux"] = True
    if "Proper" in other:
        out["proper"] = True
    vc = exp.get("video_codec")
    if isinstance(vc, str) and vc in VIDEO_CODECS:
        out["video_codec"] = VIDEO_CODECS[vc]
    ac = exp.get("audio_codec")
    if isinstance(ac, list):
        ac = ac[0] if ac else None
    if isinstance(ac, str) and ac in AUDIO_CODECS:
        out["audio_codec"] = AUDIO_CODECS[ac]
        if ac == "DTS-HD" and "Master Audio" not in str(exp.get("audio_profile")):
            out["audio_codec"] = "DTS-HD MA" if "ma" in low else "DTS"
    ch = exp.get("audio_channels")
    if isinstance(ch, str) and re.fullmatch(r"\d\.\d", ch):
        out["audio_channels"] = ch
    grp = exp.get("release_group")
    if isinstance(grp, str) and grp in name:
        out["release_group"] = grp
    ctr = exp.get("container")
    if isinstance(ctr, str) and low.endswith("." + ctr.lower()):
        out["container"] = ctr.lower()
    if "language" in exp:
        codes = _lang_codes(exp["language"])
        if codes:
            out["languages"] = codes
    if "subtitle_language" in exp:
        codes = _lang_codes(exp["subtitle_language"])
        if codes:
            out["subtitle_languages"] = codes
    crc = exp.get("crc32")
    if isinstance(crc, str) and crc in name:
        out["crc32"] = crc
    kind = exp.get("type")
    if kind in ("movie", "episode"):
        out["kind"] = kind
    date = exp.get("date")
    if date is not None and hasattr(date, "isoformat"):
        out["air_date"] = date.isoformat()
    return {"name": name, "origin": "guessit", "expect": out}
