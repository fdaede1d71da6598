namespace Quorvanite;

/// <summary>
/// One parsed release name. Texts, numbers, labels and verdicts are null when
/// the name does not state them; lists are empty then. Everything is copied out
/// of the library, so a Release holds no native memory.
/// </summary>
public sealed record Release
{
    /// <summary>The name (or path) as it was given.</summary>
    public required string Name { get; init; }

    public string? Title { get; init; }
    public ValueList<string> AlternativeTitles { get; init; } = ValueList<string>.Empty;
    public string? EpisodeTitle { get; init; }
    /// <summary>A franchise name before the title ("Marvel's", "Tom Clancy's").</summary>
    public string? FranchisePrefix { get; init; }

    public int? Year { get; init; }
    /// <summary>The date a name gives for a daily show's episode.</summary>
    public DateOnly? AirDate { get; init; }
    public int? Season { get; init; }
    public int? SeasonEnd { get; init; }
    public int? Episode { get; init; }
    public int? EpisodeEnd { get; init; }
    public int? AbsoluteEpisode { get; init; }
    public int? AbsoluteEpisodeEnd { get; init; }
    public int? EpisodeCount { get; init; }

    /// <summary>"480p" to "4320p".</summary>
    public string? ScreenSize { get; init; }
    /// <summary>"BluRay", "WEB-DL", "HDTV", ...</summary>
    public string? Source { get; init; }
    public string? Platform { get; init; }
    /// <summary>"HEVC", "H.264", "AV1", ...</summary>
    public string? VideoCodec { get; init; }
    public string? AudioCodec { get; init; }
    public string? AudioChannels { get; init; }
    public string? AudioProfile { get; init; }
    public string? Hdr { get; init; }
    public HdrFormats HdrFormats { get; init; }
    public ValueList<string> Editions { get; init; } = ValueList<string>.Empty;
    public ValueList<string> Languages { get; init; } = ValueList<string>.Empty;
    public ValueList<string> SubtitleLanguages { get; init; } = ValueList<string>.Empty;
    /// <summary>"SRT", "ASS", "PGS", ...</summary>
    public string? SubtitleFormat { get; init; }
    public string? Container { get; init; }
    /// <summary>"video", "music", "book", "software", ...</summary>
    public string? Medium { get; init; }

    /// <summary>The group that made the release; <see cref="ReleaseGroups"/> lists all when several are named.</summary>
    public string? ReleaseGroup { get; init; }
    public ValueList<string> ReleaseGroups { get; init; } = ValueList<string>.Empty;

    public string? Artist { get; init; }
    public string? Album { get; init; }
    public string? Author { get; init; }
    public string? Version { get; init; }
    public string? Architecture { get; init; }
    public int? Volume { get; init; }
    public int? Issue { get; init; }
    public int? Chapter { get; init; }

    /// <summary>1 unless the name says PROPER or REPACK again (v2, v3, ...).</summary>
    public int Revision { get; init; } = 1;
    /// <summary>How many times REAL is said.</summary>
    public int RealCount { get; init; }

    public bool HasTitle { get; init; }
    public bool Pack { get; init; }
    public bool Special { get; init; }
    public bool Complete { get; init; }
    public bool Remux { get; init; }
    public bool Proper { get; init; }
    public bool Repack { get; init; }
    public bool TenBit { get; init; }
    public bool DualAudio { get; init; }
    public bool MultiAudio { get; init; }
    public bool MultiSubs { get; init; }
    public bool HardSubs { get; init; }
    public bool EnglishDub { get; init; }
    public bool LightEncode { get; init; }
    public bool AiUpscale { get; init; }
    /// <summary>The title and year came from the fallback reading, not the network's spans.</summary>
    public bool Fallback { get; init; }
    public bool Anime { get; init; }

    public ContentKind? ContentKind { get; init; }
    public NumberingKind? NumberingKind { get; init; }
    public PackScope? PackScope { get; init; }
    public SpecialKind? SpecialKind { get; init; }
    public AdultKind? AdultKind { get; init; }
    public float ContentConfidence { get; init; }
    public float NumberingConfidence { get; init; }
    public float PackConfidence { get; init; }
    public float SpecialConfidence { get; init; }
    public float AdultConfidence { get; init; }
    public float AnimeConfidence { get; init; }

    /// <summary>The estimated probability, 0 to 1, that every field this record states is right;
    /// null when the model ships no calibration for it.</summary>
    public float? Certainty { get; init; }
    /// <summary>The certainty is below the model's threshold: a person should check this record.</summary>
    public bool NeedsReview { get; init; }

    /// <summary>The number of tokens the network read.</summary>
    public int TokenCount { get; init; }
    /// <summary>Where each value came from; empty unless the parse asked for origins.</summary>
    public ValueList<Origin> Origins { get; init; } = ValueList<Origin>.Empty;
}
