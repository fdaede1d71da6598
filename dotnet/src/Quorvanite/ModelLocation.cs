using Quorvanite.Native;

namespace Quorvanite;

/// <summary>
/// Finds the model directory as the command-line tool does: QUORVANITE_MODEL_DIR,
/// then the package's copy beside the application, then the installed one
/// relative to the native library or the executable, then the installed share
/// folders.
/// </summary>
internal static class ModelLocation
{
    private const string Installed = "share/quorvanite/models/default";

    internal static string Find()
    {
        var fromEnvironment = Environment.GetEnvironmentVariable("QUORVANITE_MODEL_DIR");
        if (!string.IsNullOrEmpty(fromEnvironment)) return fromEnvironment;
        Parser.RequireInterface();  // loads the library, whose folder is one of the places
        var candidates = Candidates().ToList();
        foreach (var candidate in candidates)
            if (HoldsNetwork(candidate)) return candidate;
        throw new QuorvaniteException(QuorvaniteStatus.ModelFiles,
            "no model directory found: pass one to new Parser(directory) or set QUORVANITE_MODEL_DIR (looked in "
            + string.Join(", ", candidates.Distinct()) + ")");
    }

    // Only the network is checked here; the library checks the rest and says what is missing.
    private static bool HoldsNetwork(string directory) => File.Exists(Path.Combine(directory, "segmenter.bin"));

    private static IEnumerable<string> Candidates()
    {
        yield return Path.Combine(AppContext.BaseDirectory, "models", "default");
        if (Path.GetDirectoryName(typeof(ModelLocation).Assembly.Location) is { Length: > 0 } assemblyFolder)
            yield return Path.Combine(assemblyFolder, "models", "default");
        // An installed library sits in PREFIX/lib (or lib/<triplet>), a tool in PREFIX/bin.
        if (Path.GetDirectoryName(LibraryResolver.LoadedFrom) is { Length: > 0 } libraryFolder)
        {
            yield return Path.GetFullPath(Path.Combine(libraryFolder, "..", Installed));
            yield return Path.GetFullPath(Path.Combine(libraryFolder, "..", "..", Installed));
        }
        if (Path.GetDirectoryName(Environment.ProcessPath) is { Length: > 0 } executableFolder)
            yield return Path.GetFullPath(Path.Combine(executableFolder, "..", Installed));
        yield return "/usr/local/" + Installed;
        yield return "/usr/" + Installed;
    }
}
