using System.Runtime.InteropServices;
using Quorvanite.Native;
using static Quorvanite.Native.NativeMethods;

namespace Quorvanite;

/// <summary>Copies a C result into a <see cref="Release"/>: the flat view in one
/// call, then what it lacks through the accessors.</summary>
internal static unsafe class ReleaseReader
{
    internal static Release Read(nint result, string name, bool includeOrigins)
    {
        ReleaseView view;
        rp_view(result, &view);
        var flags = view.Flags;
        bool Flag(int bit) => (flags >> bit & 1) != 0;
        return new Release
        {
            Name = name,
            Title = NonEmpty(view.Title),
            AlternativeTitles = List(result, view.AlternativeTitleCount, &rp_alternative_title_at),
            EpisodeTitle = NonEmpty(view.EpisodeTitle),
            FranchisePrefix = NonEmpty(view.FranchisePrefix),
            Year = Number(result, view, ViewBits.PresentYear, view.Year, IntYear),
            AirDate = Date(view.AirDateYear, view.AirDateMonth, view.AirDateDay),
            Season = Number(result, view, ViewBits.PresentSeason, view.Season, IntSeason),
            SeasonEnd = Number(view, ViewBits.PresentSeasonEnd, view.SeasonEnd),
            Episode = Number(result, view, ViewBits.PresentEpisode, view.Episode, IntEpisode),
            EpisodeEnd = Number(view, ViewBits.PresentEpisodeEnd, view.EpisodeEnd),
            AbsoluteEpisode = Number(result, view, ViewBits.PresentAbsoluteEpisode, view.AbsoluteEpisode, IntAbsoluteEpisode),
            AbsoluteEpisodeEnd = Number(view, ViewBits.PresentAbsoluteEpisodeEnd, view.AbsoluteEpisodeEnd),
            EpisodeCount = Number(view, ViewBits.PresentEpisodeCount, view.EpisodeCount),
            ScreenSize = Vocabulary.Label(Vocabulary.ScreenSizes, view.ScreenSize),
            Source = Vocabulary.Label(Vocabulary.Sources, view.Source),
            Platform = NonEmpty(view.Platform),
            VideoCodec = Vocabulary.Label(Vocabulary.VideoCodecs, view.VideoCodec),
            AudioCodec = NonEmpty(view.AudioCodec),
            AudioChannels = NonEmpty(view.AudioChannels),
            AudioProfile = NonEmpty(view.AudioProfile),
            Hdr = NonEmpty(view.Hdr),
            HdrFormats = (HdrFormats)view.HdrFormats,
            Editions = Editions(result, view.EditionCount),
            Languages = List(result, view.LanguageCount, &rp_language_at),
            SubtitleLanguages = List(result, view.SubtitleLanguageCount, &rp_subtitle_language_at),
            SubtitleFormat = Vocabulary.Label(Vocabulary.SubtitleFormats, view.SubtitleFormat),
            Container = NonEmpty(view.Container),
            Medium = Vocabulary.Label(Vocabulary.Media, view.Medium),
            ReleaseGroup = NonEmpty(rp_str(result, StrReleaseGroup)),
            ReleaseGroups = List(result, view.ReleaseGroupCount, &rp_release_group_at),
            Artist = NonEmpty(rp_str(result, StrArtist)),
            Album = NonEmpty(rp_str(result, StrAlbum)),
            Author = NonEmpty(rp_str(result, StrAuthor)),
            Version = NonEmpty(rp_str(result, StrVersion)),
            Architecture = NonEmpty(rp_str(result, StrArchitecture)),
            Volume = Number(result, IntVolume),
            Issue = Number(result, IntIssue),
            Chapter = Number(result, IntChapter),
            Revision = view.Revision,
            RealCount = view.RealCount,
            HasTitle = Flag(ViewBits.HasTitle),
            Pack = Flag(ViewBits.Pack),
            Special = Flag(ViewBits.Special),
            Complete = Flag(ViewBits.Complete),
            Remux = Flag(ViewBits.Remux),
            Proper = Flag(ViewBits.Proper),
            Repack = Flag(ViewBits.Repack),
            TenBit = Flag(ViewBits.TenBit),
            DualAudio = Flag(ViewBits.DualAudio),
            MultiAudio = Flag(ViewBits.MultiAudio),
            MultiSubs = Flag(ViewBits.MultiSubs),
            HardSubs = Flag(ViewBits.HardSubs),
            EnglishDub = Flag(ViewBits.EnglishDub),
            LightEncode = Flag(ViewBits.LightEncode),
            AiUpscale = Flag(ViewBits.AiUpscale),
            Fallback = Flag(ViewBits.Fallback),
            Anime = Flag(ViewBits.Anime),
            ContentKind = Vocabulary.Verdict<ContentKind>(view.ContentKind, (int)Quorvanite.ContentKind.Series),
            NumberingKind = Vocabulary.Verdict<NumberingKind>(view.NumberingKind, (int)Quorvanite.NumberingKind.None),
            PackScope = Vocabulary.Verdict<PackScope>(view.PackScope, (int)Quorvanite.PackScope.Complete),
            SpecialKind = Vocabulary.Verdict<SpecialKind>(view.SpecialKind, (int)Quorvanite.SpecialKind.Movie),
            AdultKind = Vocabulary.Verdict<AdultKind>(view.AdultKind, (int)Quorvanite.AdultKind.Yes),
            ContentConfidence = view.ContentConfidence,
            NumberingConfidence = view.NumberingConfidence,
            PackConfidence = view.PackConfidence,
            SpecialConfidence = view.SpecialConfidence,
            AdultConfidence = view.AdultConfidence,
            AnimeConfidence = view.AnimeConfidence,
            Certainty = rp_certainty(result) is var certainty and > 0f ? certainty : null,
            NeedsReview = rp_needs_review(result) != 0,
            TokenCount = view.TokenCount,
            Origins = includeOrigins ? Origins(result, view.OriginCount) : ValueList<Origin>.Empty,
        };
    }

    private static int? Number(in ReleaseView view, uint bit, int value) =>
        (view.Present & bit) != 0 ? value : null;

    // The view also counts as present a year, season, episode or absolute
    // episode that the mapping recorded and later cleared (it then reads 0),
    // so a 0 under those bits is checked once more.
    private static int? Number(nint result, in ReleaseView view, uint bit, int value, int index) =>
        (view.Present & bit) == 0 ? null
        : value != 0 || rp_int_present(result, index) != 0 ? value
        : null;

    private static int? Number(nint result, int index) =>
        rp_int(result, index) is var value && (value != 0 || rp_int_present(result, index) != 0) ? value : null;

    private static DateOnly? Date(short year, byte month, byte day) =>
        year > 0 && month is >= 1 and <= 12 && day >= 1 && day <= DateTime.DaysInMonth(year, month)
            ? new DateOnly(year, month, day)
            : null;

    private static ValueList<string> List(nint result, uint count, delegate*<nint, nuint, byte*> at)
    {
        if (count == 0) return ValueList<string>.Empty;
        var items = new string[count];
        for (var i = 0u; i < count; i++) items[i] = Text(at(result, i)) ?? "";
        return new ValueList<string>(items);
    }

    private static ValueList<string> Editions(nint result, uint count)
    {
        if (count == 0) return ValueList<string>.Empty;
        var items = new string[count];
        for (var i = 0u; i < count; i++)
            items[i] = Vocabulary.Label(Vocabulary.Editions, rp_edition_at(result, i)) ?? "";
        return new ValueList<string>(items);
    }

    private static ValueList<Origin> Origins(nint result, uint count)
    {
        if (count == 0) return ValueList<Origin>.Empty;
        Span<OriginRecord> records = count <= 64 ? stackalloc OriginRecord[(int)count] : new OriginRecord[count];
        nuint filled;
        fixed (OriginRecord* first = records) filled = rp_origins_fill(result, first, count);
        var origins = new Origin[filled];
        for (var i = 0; i < origins.Length; i++)
        {
            ref readonly var record = ref records[i];
            var value = Text(record.Value) ?? "";
            // The text is often the value itself ("1080p"): one string serves both.
            var text = SameText(record.Value, record.Text) ? value : Text(record.Text) ?? "";
            origins[i] = new Origin(Vocabulary.FieldKey(record.Field), value, text, record.Begin, record.End,
                record.Confidence, record.Unresolved != 0);
        }
        return new ValueList<Origin>(origins);
    }

    private static bool SameText(byte* first, byte* second) =>
        first == second || (first != null && second != null &&
            MemoryMarshal.CreateReadOnlySpanFromNullTerminated(first)
                .SequenceEqual(MemoryMarshal.CreateReadOnlySpanFromNullTerminated(second)));
}
