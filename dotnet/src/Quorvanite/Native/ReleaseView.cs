using System.Runtime.InteropServices;

namespace Quorvanite.Native;

/// <summary>rp_release_view, field for field: 200 bytes on 64-bit targets.</summary>
[StructLayout(LayoutKind.Sequential)]
internal unsafe struct ReleaseView
{
    public byte* Title;
    public byte* EpisodeTitle;
    public byte* FranchisePrefix;
    public byte* Platform;
    public byte* AudioCodec;
    public byte* AudioChannels;
    public byte* AudioProfile;
    public byte* Hdr;
    public byte* Container;
    public int Year;
    public int Season;
    public int SeasonEnd;
    public int Episode;
    public int EpisodeEnd;
    public int AbsoluteEpisode;
    public int AbsoluteEpisodeEnd;
    public int EpisodeCount;
    public int TokenCount;
    public int Revision;
    public int RealCount;
    public byte ScreenSize;
    public byte Source;
    public byte VideoCodec;
    public byte Medium;
    public byte ContentKind;
    public byte NumberingKind;
    public byte SpecialKind;
    public byte AdultKind;
    public byte PackScope;
    public byte SubtitleFormat;
    public byte HasTitle;
    public byte Pack;
    public byte Special;
    public byte Fallback;
    public short AirDateYear;
    public byte AirDateMonth;
    public byte AirDateDay;
    public float ContentConfidence;
    public float AdultConfidence;
    public float NumberingConfidence;
    public float PackConfidence;
    public float SpecialConfidence;
    public float AnimeConfidence;
    public uint EditionCount;
    public uint ReleaseGroupCount;
    public uint LanguageCount;
    public uint SubtitleLanguageCount;
    public uint AlternativeTitleCount;
    public uint OriginCount;
    public uint Flags;
    public uint HdrFormats;
    public uint Present;
}

/// <summary>rp_origin: 40 bytes.</summary>
[StructLayout(LayoutKind.Sequential)]
internal unsafe struct OriginRecord
{
    public uint Field;
    public byte* Value;
    public byte* Text;
    public int Begin;
    public int End;
    public float Confidence;
    public uint Unresolved;
}

/// <summary>Bit numbers of <see cref="ReleaseView.Flags"/> and bits of <see cref="ReleaseView.Present"/>.</summary>
internal static class ViewBits
{
    public const int HasTitle = 0, Pack = 1, Special = 2, Complete = 3, Remux = 4, Proper = 5, Repack = 6,
        TenBit = 7, DualAudio = 8, MultiAudio = 9, MultiSubs = 10, HardSubs = 11, EnglishDub = 12,
        LightEncode = 13, AiUpscale = 14, Fallback = 15, Anime = 16;

    public const uint PresentYear = 1, PresentSeason = 2, PresentSeasonEnd = 4, PresentEpisode = 8,
        PresentEpisodeEnd = 16, PresentAbsoluteEpisode = 32, PresentAbsoluteEpisodeEnd = 64,
        PresentEpisodeCount = 128;
}
