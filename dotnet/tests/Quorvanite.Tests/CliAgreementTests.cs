using System.Diagnostics;
using System.Text.Json;
using System.Text.Json.Nodes;

namespace Quorvanite.Tests;

/// <summary>The records equal the command-line tool's `parse --origins` output
/// for the same names, key by key; the tool runs at test time, so the
/// expectation follows the library.</summary>
public sealed class CliAgreementTests(ParserFixture fixture) : IClassFixture<ParserFixture>
{
    // Keys the tool writes from parts of the record that the C interface does not carry.
    private static readonly HashSet<string> NotCarried =
        ["edition", "bit_depth", "crc32", "site_banner", "tracker_tag", "hybrid", "three_d", "downscaled"];

    // The tool's key for each value of a Release, written as the tool writes it:
    // absent when empty, false or unknown.
    private static readonly (string Key, Func<Release, JsonNode?> Value)[] Keys =
    [
        ("name", r => r.Name),
        ("title", r => r.Title),
        ("alternate_title", r => Strings(r.AlternativeTitles)),
        ("episode_title", r => r.EpisodeTitle),
        ("franchise_prefix", r => r.FranchisePrefix),
        ("year", r => r.Year),
        ("air_date", r => r.AirDate?.ToString("yyyy-MM-dd")),
        ("season", r => r.Season),
        ("season_end", r => r.SeasonEnd),
        ("episode", r => r.Episode),
        ("episode_end", r => r.EpisodeEnd),
        ("episode_count", r => r.EpisodeCount),
        ("absolute_episode", r => r.AbsoluteEpisode),
        ("absolute_episode_end", r => r.AbsoluteEpisodeEnd),
        ("quality", r => r.ScreenSize),
        ("release_source", r => r.Source),
        ("platform", r => r.Platform),
        ("codec", r => r.VideoCodec),
        ("hdr", r => r.Hdr),
        ("hdr_formats", r => HdrNames(r.HdrFormats)),
        ("audio", r => r.AudioCodec),
        ("audio_channels", r => r.AudioChannels),
        ("audio_profile", r => r.AudioProfile),
        ("audio_language", r => Strings(r.Languages)),
        ("subtitle_language", r => Strings(r.SubtitleLanguages)),
        ("subtitle_format", r => r.SubtitleFormat),
        ("editions", r => Strings(r.Editions)),
        ("artist", r => r.Artist),
        ("album", r => r.Album),
        ("author", r => r.Author),
        ("version", r => r.Version),
        ("architecture", r => r.Architecture),
        ("volume", r => r.Volume),
        ("issue", r => r.Issue),
        ("chapter", r => r.Chapter),
        ("release_group", r => r.ReleaseGroup),
        ("release_groups", r => Strings(r.ReleaseGroups)),
        ("container", r => r.Container),
        ("medium", r => r.Medium),
        ("revision", r => r.Revision != 1 ? r.Revision : null),
        ("real_count", r => r.RealCount != 0 ? r.RealCount : null),
        ("proper", r => Flag(r.Proper)),
        ("repack", r => Flag(r.Repack)),
        ("remux", r => Flag(r.Remux)),
        ("pack_marker", r => Flag(r.Pack)),
        ("complete", r => Flag(r.Complete)),
        ("special_marker", r => Flag(r.Special)),
        ("ai_upscale", r => Flag(r.AiUpscale)),
        ("light_encode", r => Flag(r.LightEncode)),
        ("dual_audio", r => Flag(r.DualAudio)),
        ("multi_audio", r => Flag(r.MultiAudio)),
        ("multi_subs", r => Flag(r.MultiSubs)),
        ("english_dub", r => Flag(r.EnglishDub)),
        ("hard_subs", r => Flag(r.HardSubs)),
        ("anime", r => Flag(r.Anime)),
        ("fallback", r => Flag(r.Fallback)),
        ("content_kind", r => Snake(r.ContentKind)),
        ("adult_kind", r => r.AdultKind switch { AdultKind.No => "false", AdultKind.Yes => "true", _ => null }),
        ("numbering_kind", r => Snake(r.NumberingKind)),
        ("pack_scope", r => Snake(r.PackScope)),
        ("special_kind", r => Snake(r.SpecialKind)),
        ("certainty", r => r.Certainty),
        ("needs_review", r => Flag(r.NeedsReview)),
        ("origins", r => new JsonArray(r.Origins.Select(OriginJson).ToArray())),
    ];

    private static readonly Lazy<Dictionary<string, JsonObject>> CliRecords = new(RunCli);

    public static IEnumerable<object[]> Names => ParserFixture.NameRows;

    [Theory]
    [MemberData(nameof(Names))]
    public void RecordMatchesTheTool(string name)
    {
        var expected = CliRecords.Value[name];
        var release = fixture.Parser.Parse(name, includeOrigins: true);

        var actual = new JsonObject();
        foreach (var (key, value) in Keys)
            if (value(release) is { } node) actual[key] = node;
        var toolKeys = expected.Select(pair => pair.Key).Where(key => !NotCarried.Contains(key) && key != "confidences");
        Assert.Equal(toolKeys.Order(), actual.Select(pair => pair.Key).Order());
        foreach (var (key, node) in actual)
            Assert.True(JsonNode.DeepEquals(Normalised(expected[key]), node),
                $"{key}: the tool wrote {expected[key]?.ToJsonString()}, the binding read {node?.ToJsonString()}");

        // The tool states the confidence of each verdict the network gave.
        var confidences = expected["confidences"]?.AsObject() ?? [];
        foreach (var (key, node) in confidences)
        {
            var confidence = key switch
            {
                "content_kind" => release.ContentConfidence,
                "adult_kind" => release.AdultConfidence,
                "numbering_kind" => release.NumberingConfidence,
                "pack_scope" => release.PackConfidence,
                "special_kind" => release.SpecialConfidence,
                "anime" => release.AnimeConfidence,
                _ => throw new Xunit.Sdk.XunitException($"the tool wrote an unknown confidence {key}"),
            };
            Assert.Equal((float)node!.GetValue<double>(), confidence);
        }
    }

    private static JsonNode? Strings(IReadOnlyList<string> values) =>
        values.Count == 0 ? null : new JsonArray(values.Select(value => (JsonNode?)value).ToArray());

    private static JsonNode? Flag(bool value) => value ? true : null;

    private static JsonNode? Snake<T>(T? value) where T : struct, Enum =>
        value is { } kind ? JsonNamingPolicy.SnakeCaseLower.ConvertName(kind.ToString()) : null;

    private static JsonNode? HdrNames(HdrFormats formats)
    {
        (HdrFormats Bit, string Name)[] names =
            [(HdrFormats.Hdr10, "HDR10"), (HdrFormats.DolbyVision, "DV"), (HdrFormats.Hdr10Plus, "HDR10+"), (HdrFormats.Hlg, "HLG")];
        return Strings(names.Where(entry => formats.HasFlag(entry.Bit)).Select(entry => entry.Name).ToArray());
    }

    private static JsonNode OriginJson(Origin origin) => new JsonObject
    {
        ["field"] = origin.Field, ["value"] = origin.Value, ["text"] = origin.Text, ["begin"] = origin.Begin,
        ["end"] = origin.End, ["confidence"] = origin.Confidence, ["unresolved"] = origin.Unresolved,
    };

    // The tool writes a float as the double with the float's shortest digits;
    // read back as floats, numbers compare exactly.
    private static JsonNode? Normalised(JsonNode? node) => node switch
    {
        JsonObject value => new JsonObject(value.Select(pair => KeyValuePair.Create(pair.Key, Normalised(pair.Value)))),
        JsonArray value => new JsonArray(value.Select(Normalised).ToArray()),
        JsonValue value when value.GetValueKind() == JsonValueKind.Number && value.ToJsonString().Contains('.') =>
            (float)value.GetValue<double>(),
        JsonValue value when value.GetValueKind() == JsonValueKind.Number => value.GetValue<long>(),
        _ => node?.DeepClone(),
    };

    private static Dictionary<string, JsonObject> RunCli()
    {
        var tool = Environment.GetEnvironmentVariable("QUORVANITE_CLI") is { Length: > 0 } given
            ? given
            : Path.Combine(ParserFixture.BuildDirectory, "tools", "quorvanite", "quorvanite");
        Assert.True(File.Exists(tool), $"the command-line tool is not at {tool}: build it (scripts/run.sh) or set QUORVANITE_CLI");
        var start = new ProcessStartInfo(tool)
        {
            ArgumentList = { "--model", Parser.FindModelDirectory(), "parse", "--origins" },
            RedirectStandardInput = true,
            RedirectStandardOutput = true,
            RedirectStandardError = true,
            StandardInputEncoding = new System.Text.UTF8Encoding(false),
            StandardOutputEncoding = System.Text.Encoding.UTF8,
        };
        using var process = Process.Start(start)!;
        foreach (var name in ParserFixture.Names) process.StandardInput.Write(name + "\n");
        process.StandardInput.Close();
        var errors = process.StandardError.ReadToEndAsync();
        var lines = process.StandardOutput.ReadToEnd().Split('\n', StringSplitOptions.RemoveEmptyEntries);
        process.WaitForExit();
        Assert.True(process.ExitCode == 0, $"the tool failed: {errors.Result}");
        return lines.Select(line => JsonNode.Parse(line)!.AsObject()).ToDictionary(record => (string)record["name"]!);
    }
}
