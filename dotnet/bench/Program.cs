// What the binding costs on top of the C interface: the same names parsed
// through the raw imports (rp_parse + rp_result_free) and through
// Parser.Parse, round after round; medians of the rounds, and of the
// differences of names parsed both ways back to back.
//   dotnet run -c Release --project dotnet/bench [-- ROUNDS [NAMES_PER_ROUND]]
using System.Diagnostics;
using System.Text;
using Quorvanite;
using Quorvanite.Native;

var rounds = args.Length > 0 ? int.Parse(args[0]) : 7;
var perRound = args.Length > 1 ? int.Parse(args[1]) : 2000;

string[] samples =
[
    "The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP",
    "[Group] 進撃の巨人 第2期 - 05 [1080p].mkv",
    "The.Matrix.1999.2160p.UHD.BluRay.x265.10bit.HDR.DTS-HD.MA.5.1-GRP",
    "[SubsPlease] Sousou no Frieren - 12 (1080p) [ABCD1234].mkv",
    "流浪地球 第二季 1080p WEB-DL",
    "Pink Floyd - The Dark Side of the Moon (1973) [FLAC]",
    "Adobe.Photoshop.2024.v25.1.x64-GRP",
    "Some.Series.S02.COMPLETE.1080p.AMZN.WEB-DL.DDP5.1.H.264-GRP",
    "Dune.Part.Two.2024.2160p.WEB-DL.DV.HDR10+.DDP5.1.Atmos.H.265-GRP",
    "[Judas] Vinland Saga (Season 2) [1080p][HEVC x265 10bit][Dual-Audio][Multi-Subs] (Batch)",
];
var names = Enumerable.Range(0, perRound).Select(i => samples[i % samples.Length]).ToArray();
var encoded = names.Select(name => Encoding.UTF8.GetBytes(name + "\0")).ToArray();

using var parser = new Parser();
var raw = RawParser.Open(parser.ModelDirectory);

double RawRound()
{
    var clock = Stopwatch.StartNew();
    foreach (var name in encoded) raw.ParseAndFree(name);
    return clock.Elapsed.TotalMicroseconds / names.Length;
}

double BindingRound(bool origins)
{
    var clock = Stopwatch.StartNew();
    foreach (var name in names) parser.Parse(name, origins);
    return clock.Elapsed.TotalMicroseconds / names.Length;
}

// Each name through both, back to back in alternating order, so that the
// machine's load changes little between the two: the median of the
// differences is the binding's cost per name.
void PairedRound(List<double> differences)
{
    for (var i = 0; i < names.Length; i++)
    {
        var start = Stopwatch.GetTimestamp();
        if (i % 2 == 0) raw.ParseAndFree(encoded[i]); else parser.Parse(names[i]);
        var middle = Stopwatch.GetTimestamp();
        if (i % 2 == 0) parser.Parse(names[i]); else raw.ParseAndFree(encoded[i]);
        var end = Stopwatch.GetTimestamp();
        var first = Stopwatch.GetElapsedTime(start, middle).TotalMicroseconds;
        var second = Stopwatch.GetElapsedTime(middle, end).TotalMicroseconds;
        differences.Add(i % 2 == 0 ? second - first : first - second);
    }
}

// Copying a record out on its own: one result read many times.
double ReadRound(bool origins)
{
    const int reads = 20000;
    var clock = Stopwatch.StartNew();
    for (var i = 0; i < reads; i++) raw.Read(i % samples.Length, origins);
    return clock.Elapsed.TotalMicroseconds / reads;
}

// Turning a name into the library's NUL-terminated UTF-8, as Parse does.
double EncodeRound()
{
    var clock = Stopwatch.StartNew();
    Span<byte> buffer = stackalloc byte[1024];
    foreach (var name in names) Utf8Text.Encode(name, "name", buffer, out _);
    return clock.Elapsed.TotalMicroseconds / names.Length;
}

raw.KeepResults(samples);
for (var warm = 0; warm < 2; warm++) { RawRound(); BindingRound(false); BindingRound(true); ReadRound(false); ReadRound(true); EncodeRound(); }

List<double> rawTimes = [], bindingTimes = [], originTimes = [], readTimes = [], readOriginTimes = [], encodeTimes = [], pairDifferences = [];
for (var round = 0; round < rounds; round++)
{
    rawTimes.Add(RawRound());
    bindingTimes.Add(BindingRound(false));
    originTimes.Add(BindingRound(true));
    readTimes.Add(ReadRound(false));
    readOriginTimes.Add(ReadRound(true));
    encodeTimes.Add(EncodeRound());
    PairedRound(pairDifferences);
}

var batchClock = Stopwatch.StartNew();
var batchNames = Enumerable.Repeat(names, 5).SelectMany(n => n).ToArray();
parser.ParseBatch(batchNames);
var batchRate = batchNames.Length / batchClock.Elapsed.TotalSeconds;

static double Median(List<double> values) => values.Order().ElementAt(values.Count / 2);
Console.WriteLine($"{rounds} rounds of {perRound} names, medians (µs per name)");
Console.WriteLine($"  C interface alone (rp_parse + rp_result_free): {Median(rawTimes),8:F2}  ({1e6 / Median(rawTimes),8:F0} names/s)");
Console.WriteLine($"  Parser.Parse:                                 {Median(bindingTimes),8:F2}  ({1e6 / Median(bindingTimes),8:F0} names/s)");
Console.WriteLine($"  Parser.Parse with origins:                    {Median(originTimes),8:F2}  ({1e6 / Median(originTimes),8:F0} names/s)");
Console.WriteLine($"  binding cost, median of paired differences:   {Median(pairDifferences),8:F2}");
// The parse itself takes far longer than the binding's work and varies more
// between rounds, so the binding's parts are also timed on their own.
Console.WriteLine($"  name to UTF-8:                                {Median(encodeTimes),8:F2}");
Console.WriteLine($"  record copy:                                  {Median(readTimes),8:F2}");
Console.WriteLine($"  record copy with origins:                     {Median(readOriginTimes),8:F2}");
Console.WriteLine($"  binding's own work (UTF-8 + record copy):     {Median(encodeTimes) + Median(readTimes),8:F2}");
Console.WriteLine($"  ParseBatch (automatic threads): {batchRate:F0} names/s");
raw.Dispose();

/// <summary>The C interface through the raw imports, without the binding's work.</summary>
unsafe sealed class RawParser : IDisposable
{
    private readonly ParserHandle _handle;
    private nint[] _kept = [];

    private RawParser(ParserHandle handle) => _handle = handle;

    public static RawParser Open(string modelDirectory)
    {
        var directory = Encoding.UTF8.GetBytes(modelDirectory + "\0");
        ParserHandle handle;
        fixed (byte* text = directory)
            if (NativeMethods.rp_parser_new(text, out handle) != 0) throw new InvalidOperationException("no parser");
        return new RawParser(handle);
    }

    public void ParseAndFree(byte[] name)
    {
        nint result;
        fixed (byte* text = name) NativeMethods.rp_parse(_handle, text, out result);
        NativeMethods.rp_result_free(result);
    }

    public void KeepResults(string[] names)
    {
        _kept = new nint[names.Length];
        for (var i = 0; i < names.Length; i++)
        {
            var name = Encoding.UTF8.GetBytes(names[i] + "\0");
            fixed (byte* text = name) NativeMethods.rp_parse(_handle, text, out _kept[i]);
        }
    }

    public Release Read(int index, bool origins) => ReleaseReader.Read(_kept[index], "", origins);

    public void Dispose()
    {
        foreach (var result in _kept) NativeMethods.rp_result_free(result);
        _handle.Dispose();
    }
}
