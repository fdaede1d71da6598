namespace Quorvanite.Tests;

/// <summary>Failures surface as .NET exceptions, never as shortened names or crashes.</summary>
public sealed class ErrorTests(ParserFixture fixture) : IClassFixture<ParserFixture>
{
    [Fact]
    public void ModelDirectoryWithoutTheModelFiles()
    {
        var empty = Directory.CreateTempSubdirectory("quorvanite-empty-model").FullName;
        try
        {
            var error = Assert.Throws<QuorvaniteException>(() => new Parser(empty));
            Assert.Equal(QuorvaniteStatus.ModelFiles, error.Status);
            Assert.Equal(2, (int)error.Status);
            Assert.NotEmpty(error.Message);
        }
        finally
        {
            Directory.Delete(empty);
        }
    }

    public static TheoryData<string, Func<Parser, object>> ArgumentCases => new()
    {
        { "NUL in a name", parser => parser.Parse("The.Show\0.S01E01") },
        { "NUL in a path", parser => parser.ParsePath("/media/The.Show\0.S01E01.mkv") },
        { "NUL in a batch name", parser => parser.ParseBatch(["fine", "The.Show\0.S01E01"]) },
        { "NUL in an async name", parser => parser.ParseAsync("\0").GetAwaiter().GetResult() },
        { "NUL in a model directory", _ => new Parser("models\0/default") },
        { "null name", parser => parser.Parse(null!) },
        { "null path", parser => parser.ParsePath(null!) },
        { "null batch", parser => parser.ParseBatch(null!) },
        { "null inside a batch", parser => parser.ParseBatch(["fine", null!]) },
        { "null async name", parser => parser.ParseAsync(null!) },
        { "null model directory", _ => new Parser(null!) },
        { "negative thread count", parser => parser.ParseBatch(["fine"], threads: -1) },
    };

    [Theory]
    [MemberData(nameof(ArgumentCases))]
    public void BadArgumentsAreRefused(string _, Func<Parser, object> call)
    {
        var error = Assert.ThrowsAny<ArgumentException>(() => call(fixture.Parser));
        Assert.False(string.IsNullOrEmpty(error.ParamName));
    }

    [Fact]
    public async Task DisposedParserRefusesEveryCall()
    {
        var parser = new Parser();
        parser.Dispose();
        parser.Dispose();  // a second time is harmless
        Assert.Throws<ObjectDisposedException>(() => parser.Parse("The.Show.S01E01"));
        Assert.Throws<ObjectDisposedException>(() => parser.ParsePath("The.Show.S01E01.mkv"));
        Assert.Throws<ObjectDisposedException>(() => parser.ParseBatch(["The.Show.S01E01"]));
        await Assert.ThrowsAsync<ObjectDisposedException>(() => parser.ParseAsync("The.Show.S01E01"));
    }
}
