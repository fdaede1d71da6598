using System.Reflection;
using System.Runtime.InteropServices;

namespace Quorvanite.Native;

/// <summary>
/// Finds libquorvanite.so.1, which the runtime's own probing misses because of
/// the version suffix: QUORVANITE_LIBRARY when set, then the runtime's native
/// folders and the package layout beside the assembly, then the system's.
/// </summary>
internal static class LibraryResolver
{
    private const string SonameFile = "libquorvanite.so.1";

    /// <summary>Where the library was loaded from, when it was found by path.</summary>
    internal static string? LoadedFrom { get; private set; }

    internal static void Register(Assembly assembly) => NativeLibrary.SetDllImportResolver(assembly, Resolve);

    private static nint Resolve(string name, Assembly assembly, DllImportSearchPath? searchPath)
    {
        if (name != NativeMethods.Library) return 0;
        var fromEnvironment = Environment.GetEnvironmentVariable("QUORVANITE_LIBRARY");
        if (!string.IsNullOrEmpty(fromEnvironment)) return Load(fromEnvironment);
        foreach (var candidate in BesideAssembly(assembly))
            if (File.Exists(candidate) && NativeLibrary.TryLoad(candidate, out var handle))
            {
                LoadedFrom = candidate;
                return handle;
            }
        // The runtime's probing: folders a package's deps.json names, then the system's.
        foreach (var file in new[] { SonameFile, "libquorvanite.so" })
            if (NativeLibrary.TryLoad(file, assembly, searchPath, out var handle))
                return handle;
        return 0;  // the runtime then throws DllNotFoundException naming the library
    }

    private static nint Load(string path)
    {
        var handle = NativeLibrary.Load(path);
        LoadedFrom = path;
        return handle;
    }

    private static IEnumerable<string> BesideAssembly(Assembly assembly)
    {
        var folders = new List<string> { AppContext.BaseDirectory };
        if (Path.GetDirectoryName(assembly.Location) is { Length: > 0 } own && own != folders[0]) folders.Add(own);
        foreach (var folder in folders)
        {
            var native = Path.Combine(folder, "runtimes", RuntimeInformation.RuntimeIdentifier, "native");
            yield return Path.Combine(native, SonameFile);
            yield return Path.Combine(folder, "runtimes", "linux-x64", "native", SonameFile);
            yield return Path.Combine(folder, SonameFile);
        }
    }
}
