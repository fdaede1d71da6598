namespace Quorvanite;

/// <summary>What a release holds. Movie and Series are given when live action
/// and animation could not be told apart.</summary>
public enum ContentKind
{
    LiveActionMovie = 1, LiveActionSeries, AnimatedMovie, AnimatedSeries, Music, BookDocument, ComicManga,
    Software, Game, Other, Movie, Series,
}

/// <summary>How the parts of a release are numbered.</summary>
public enum NumberingKind { SeasonEpisode = 1, Absolute, Volume, Date, None }

/// <summary>How much of a work a release covers.</summary>
public enum PackScope { Single = 1, EpisodeBatch, Volume, Season, MultiSeason, Complete }

/// <summary>Whether a release is a special, and which kind.</summary>
public enum SpecialKind { None = 1, Ova, Special, Movie }

/// <summary>Whether a release is adult content.</summary>
public enum AdultKind { No = 1, Yes }

/// <summary>High dynamic range formats a name states.</summary>
[Flags]
public enum HdrFormats { None = 0, Hdr10 = 1, DolbyVision = 2, Hdr10Plus = 4, Hlg = 8 }

/// <summary>Status codes of the library's C interface.</summary>
public enum QuorvaniteStatus
{
    /// <summary>A required argument was missing or out of range.</summary>
    Argument = 1,
    /// <summary>The model directory lacks one of the model files.</summary>
    ModelFiles = 2,
    /// <summary>Building the parser failed.</summary>
    ModelLoad = 3,
    /// <summary>The library ran out of memory.</summary>
    OutOfMemory = 4,
    /// <summary>Any other failure.</summary>
    Internal = 5,
}
