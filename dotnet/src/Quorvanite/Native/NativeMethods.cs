using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Quorvanite.Native;

/// <summary>The library's C interface, marshalled by source-generated stubs.</summary>
/// <remarks>
/// Results and batches are plain pointers: the reader copies everything out and
/// frees them in the same call, so nothing of them reaches a caller. The cheap
/// accessors skip the GC transition; they neither block nor call back.
/// </remarks>
internal static unsafe partial class NativeMethods
{
    internal const string Library = "quorvanite";

    internal const int StrTitle = 0, StrEdition = 7, StrReleaseGroup = 8;
    internal const int StrArtist = 14, StrAlbum = 15, StrAuthor = 16, StrVersion = 17, StrArchitecture = 18;
    internal const int IntYear = 0, IntSeason = 1, IntEpisode = 3, IntAbsoluteEpisode = 5;
    internal const int IntVolume = 9, IntIssue = 10, IntChapter = 11;

    static NativeMethods() => LibraryResolver.Register(typeof(NativeMethods).Assembly);

    [LibraryImport(Library)]
    internal static partial int rp_abi_version();

    [LibraryImport(Library)]
    internal static partial int rp_abi_minor_version();

    [LibraryImport(Library)]
    internal static partial int rp_parser_new(byte* modelDirectory, out ParserHandle parser);

    [LibraryImport(Library)]
    internal static partial void rp_parser_free(nint parser);

    [LibraryImport(Library)]
    internal static partial byte* rp_last_error_message(ParserHandle parser);

    [LibraryImport(Library)]
    internal static partial byte* rp_global_error_message();

    [LibraryImport(Library)]
    internal static partial int rp_parse(ParserHandle parser, byte* name, out nint result);

    [LibraryImport(Library)]
    internal static partial int rp_parse_path(ParserHandle parser, byte* path, out nint result);

    [LibraryImport(Library)]
    internal static partial void rp_result_free(nint result);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial int rp_view(nint result, ReleaseView* view);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial byte* rp_str(nint result, int index);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial int rp_int(nint result, int index);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial int rp_int_present(nint result, int index);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial float rp_certainty(nint result);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial int rp_needs_review(nint result);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial int rp_edition_at(nint result, nuint index);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial byte* rp_alternative_title_at(nint result, nuint index);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial byte* rp_release_group_at(nint result, nuint index);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial byte* rp_language_at(nint result, nuint index);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial byte* rp_subtitle_language_at(nint result, nuint index);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial nuint rp_origins_fill(nint result, OriginRecord* origins, nuint capacity);

    [LibraryImport(Library)]
    internal static partial int rp_parse_batch(ParserHandle parser, byte** names, nuint count, out nint batch);

    [LibraryImport(Library)]
    internal static partial int rp_parse_path_batch(ParserHandle parser, byte** paths, nuint count, out nint batch);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial nuint rp_batch_size(nint batch);

    [LibraryImport(Library), SuppressGCTransition]
    internal static partial nint rp_batch_at(nint batch, nuint index);

    [LibraryImport(Library)]
    internal static partial void rp_batch_free(nint batch);

    [LibraryImport(Library)]
    internal static partial int rp_set_batch_threads(ParserHandle parser, int threads);

    /// <summary>A NUL-terminated UTF-8 string the library owns, copied; null for a null pointer.</summary>
    internal static string? Text(byte* text) =>
        text == null ? null : Utf8Text.Decode(MemoryMarshal.CreateReadOnlySpanFromNullTerminated(text));

    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    internal static string? NonEmpty(byte* text) => text == null || *text == 0 ? null : Text(text);
}
