using System.Reflection;

namespace Quorvanite.Tests;

/// <summary>The names the tests parse, and one parser shared by the tests of a class.</summary>
public sealed class ParserFixture : IDisposable
{
    public static readonly string[] Names =
        File.ReadAllLines(Path.Combine(AppContext.BaseDirectory, "names.txt")).Where(line => line.Length > 0).ToArray();

    public static IEnumerable<object[]> NameRows => Names.Select(name => new object[] { name });

    // A few paths whose folders fill in what the file name lacks.
    public static readonly string[] Paths =
    [
        "/media/tv/Some Series (2019)/Season 02/Some.Series.S02E05.1080p.WEB-DL.mkv",
        @"D:\Anime\[Group] Title (2021)\Title - 07 [1080p].mkv",
        "Movies/Blade Runner (1982)/movie.mkv",
    ];

    public Parser Parser { get; } = new();

    public void Dispose() => Parser.Dispose();

    /// <summary>The CMake build folder the tested library came from.</summary>
    public static string BuildDirectory =>
        typeof(ParserFixture).Assembly.GetCustomAttributes<AssemblyMetadataAttribute>()
            .First(attribute => attribute.Key == "QuorvaniteBuildDir").Value!;
}
