namespace Quorvanite;

/// <summary>Labels of the values the C interface gives only as numbers, indexed
/// by that number (0 is "not known"). They follow the library's vocabulary.</summary>
internal static class Vocabulary
{
    internal static readonly string?[] ScreenSizes = [null, "480p", "720p", "1080p", "1440p", "2160p", "4320p"];

    internal static readonly string?[] Sources =
        [null, "BluRay", "WEB-DL", "WEBRip", "HDTV", "DVD", "CAM", "Screener", "DCP", "Film", "WEB", "HDRip"];

    internal static readonly string?[] VideoCodecs =
        [null, "AV1", "HEVC", "H.264", "XviD", "MPEG-2", "VP9", "VC-1", "WMV", "VVC", "VP8", "RealVideo"];

    internal static readonly string?[] Media =
        [null, "video", "music", "audiobook", "book", "comic", "software", "game", "image", "subtitle", "archive"];

    internal static readonly string?[] SubtitleFormats = [null, "SRT", "ASS", "VOBSUB", "PGS", "VTT", "SMI"];

    internal static readonly string?[] Editions =
    [
        null, "IMAX", "Criterion", "Open Matte", "Remastered", "Unrated", "Uncut", "Uncensored", "Special Edition",
        "Deluxe", "Redux", "Extended", "Director's Cut", "Final Cut", "Theatrical", "Despecialized", "Assembly Cut",
        "Anniversary", "Signature", "Imperial", "Diamond", "2in1", "Preair", "Internal", "Limited", "Untouched",
        "Dirfix", "Custom", "Widescreen", "Download", "Retail", "Collector", "Final", "Original", "Fix",
        "Complete Edition", "Unabridged", "Re-encode", "Numbered Edition", "Regional", "High Quality", "Ultimate",
        "Censored", "Fan Edit", "Bootleg", "Unofficial", "Bonus", "Festival", "Multi-Disc", "Alternate Cut",
        "Shortened", "Leaked", "Colorized", "Fullscreen", "Standard", "Creditless", "Re-recorded", "Commentary",
        "Explicit", "Reissue", "Original Aspect Ratio", "Restored",
    ];

    internal static readonly string[] FieldKeys =
    [
        "title", "subtitle", "alternate_title", "episode_title", "year", "air_date", "season", "episode",
        "absolute_episode", "pack_marker", "special_marker", "quality", "release_source", "platform", "edition",
        "codec", "hdr", "bit_depth", "remux", "proper", "repack", "ai_upscale", "hybrid", "light_encode", "three_d",
        "downscaled", "audio", "audio_language", "subtitle_language", "dual_audio", "multi_audio", "multi_subs",
        "english_dub", "hard_subs", "subtitle_format", "release_group", "site_banner", "tracker_tag", "container",
        "crc32", "medium", "content_kind", "adult_kind", "numbering_kind", "pack_scope", "special_kind",
        "franchise_prefix", "artist", "album", "author", "version", "architecture", "volume", "issue", "chapter",
    ];

    /// <summary>The label of a value; null for 0. A value a newer library added keeps its number.</summary>
    internal static string? Label(string?[] table, int value) =>
        value < table.Length ? table[value] : value.ToString(System.Globalization.CultureInfo.InvariantCulture);

    internal static string FieldKey(uint field) =>
        field < (uint)FieldKeys.Length ? FieldKeys[field] : field.ToString(System.Globalization.CultureInfo.InvariantCulture);

    /// <summary>The enumeration member for a verdict's number, or null for 0 and numbers it lacks.</summary>
    internal static T? Verdict<T>(byte value, int last) where T : struct, Enum
    {
        int number = value;
        return number >= 1 && number <= last ? System.Runtime.CompilerServices.Unsafe.As<int, T>(ref number) : null;
    }
}
