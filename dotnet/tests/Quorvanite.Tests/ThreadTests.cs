namespace Quorvanite.Tests;

/// <summary>Parsers work side by side, and one parser shared by threads gives
/// the records it gives on one thread.</summary>
public sealed class ThreadTests(ParserFixture fixture) : IClassFixture<ParserFixture>
{
    private const int Threads = 4;

    [Fact]
    public void ParsersOnSeveralThreadsAtOnce()
    {
        var expected = ParserFixture.Names.Select(name => fixture.Parser.Parse(name)).ToList();
        var results = new List<Release>[Threads];
        var threads = Enumerable.Range(0, Threads).Select(index => new Thread(() =>
        {
            using var parser = new Parser();
            results[index] = ParserFixture.Names.Select(name => parser.Parse(name)).ToList();
        })).ToList();
        threads.ForEach(thread => thread.Start());
        threads.ForEach(thread => thread.Join());
        Assert.All(results, result => Assert.Equal(expected, result));
    }

    [Fact]
    public async Task OneParserSharedByTasks()
    {
        var expected = ParserFixture.Names.Select(name => fixture.Parser.Parse(name)).ToList();
        var results = await Task.WhenAll(Enumerable.Range(0, Threads).Select(_ => Task.Run(
            () => ParserFixture.Names.Select(name => fixture.Parser.Parse(name)).ToList())));
        Assert.All(results, result => Assert.Equal(expected, result));
    }
}
