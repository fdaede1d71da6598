using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using Quorvanite.Native;

namespace Quorvanite.Tests;

/// <summary>Names at the edges: long ones, text that is not ASCII, and the
/// native structures the reader copies them out of.</summary>
public sealed class NameTests(ParserFixture fixture) : IClassFixture<ParserFixture>
{
    [Theory]
    [InlineData("The.Show.S01E02.1080p.WEB-DL-GRP ")]
    [InlineData("[Group] 進撃の巨人 第2期 - 05 [1080p].mkv ")]
    public void SixteenKibNameParsesAsInABatch(string start)
    {
        var name = string.Concat(Enumerable.Repeat(start, 16 * 1024 / start.Length + 1))[..(16 * 1024)];
        var release = fixture.Parser.Parse(name, includeOrigins: true);
        Assert.Equal(name, release.Name);
        Assert.NotNull(release.Title);
        Assert.Equal(release, fixture.Parser.ParseBatch([name], includeOrigins: true)[0]);
    }

    [Fact]
    public void TextComesBackAsUnicode()
    {
        var release = fixture.Parser.Parse("Мастер и Маргарита 2024 WEB-DL 1080p", includeOrigins: true);
        Assert.Equal("Мастер и Маргарита", release.Title);
        // Origin spans are byte offsets into the UTF-8 name.
        var title = Assert.Single(release.Origins, origin => origin.Field == "title");
        Assert.Equal("Мастер и Маргарита".Length * 2 - 2, title.End - title.Begin);
    }

    public static TheoryData<string, int> ViewOffsets => new()
    {
        { nameof(ReleaseView.AirDateYear), 130 },
        { nameof(ReleaseView.ContentConfidence), 136 },
        { nameof(ReleaseView.Present), 192 },
    };

    [Theory]
    [MemberData(nameof(ViewOffsets))]
    public void ViewLayoutMatchesTheHeader(string field, int offset)
    {
        Assert.Equal(200, Unsafe.SizeOf<ReleaseView>());
        Assert.Equal(offset, (int)Marshal.OffsetOf<ReleaseView>(field));
    }

    [Fact]
    public void OriginLayoutMatchesTheHeader()
    {
        Assert.Equal(40, Unsafe.SizeOf<OriginRecord>());
        Assert.Equal(8, (int)Marshal.OffsetOf<OriginRecord>(nameof(OriginRecord.Value)));
        Assert.Equal(36, (int)Marshal.OffsetOf<OriginRecord>(nameof(OriginRecord.Unresolved)));
    }
}
