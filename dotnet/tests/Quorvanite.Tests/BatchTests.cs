namespace Quorvanite.Tests;

/// <summary>A batch, in every form, gives the records that single parses give, in input order.</summary>
public sealed class BatchTests(ParserFixture fixture) : IClassFixture<ParserFixture>
{
    private Parser Parser => fixture.Parser;

    [Theory]
    [InlineData(0)]
    [InlineData(1)]
    [InlineData(2)]
    public void BatchEqualsSingleParses(int threads)
    {
        var names = ParserFixture.Names;
        var single = names.Select(name => Parser.Parse(name, includeOrigins: true)).ToList();
        Assert.Equal(single, Parser.ParseBatch(names, threads, includeOrigins: true));
    }

    [Fact]
    public void PathBatchEqualsSinglePathParses()
    {
        var single = ParserFixture.Paths.Select(path => Parser.ParsePath(path)).ToList();
        Assert.Equal(single, Parser.ParsePathBatch(ParserFixture.Paths));
    }

    [Fact]
    public async Task AsyncFormsEqualTheBlockingOnes()
    {
        var name = ParserFixture.Names[0];
        Assert.Equal(Parser.Parse(name), await Parser.ParseAsync(name));
        Assert.Equal(Parser.ParseBatch(ParserFixture.Names), await Parser.ParseBatchAsync(ParserFixture.Names));
    }

    [Fact]
    public async Task CancelledBatchDoesNotStart()
    {
        using var cancelled = new CancellationTokenSource();
        cancelled.Cancel();
        await Assert.ThrowsAnyAsync<OperationCanceledException>(
            () => Parser.ParseBatchAsync(ParserFixture.Names, cancellationToken: cancelled.Token));
    }

    [Fact]
    public void EmptyBatchGivesNoRecords() => Assert.Empty(Parser.ParseBatch([]));

    [Fact]
    public void OriginsOnlyOnRequest()
    {
        var name = ParserFixture.Names[0];
        Assert.Empty(Parser.Parse(name).Origins);
        Assert.Contains(Parser.Parse(name, includeOrigins: true).Origins, origin => origin.Field == "title");
    }
}
