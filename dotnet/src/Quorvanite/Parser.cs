using Quorvanite.Native;
using static Quorvanite.Native.NativeMethods;

namespace Quorvanite;

/// <summary>
/// Parses release names and file paths with one loaded model. Safe to share
/// between threads: the library parses with one parser on one thread at a
/// time, so calls take turns (give each thread its own Parser, or use
/// <see cref="ParseBatch"/>, to parse in parallel).
/// </summary>
public sealed unsafe class Parser : IDisposable
{
    // Batches go to the library in slices of this many names, so that a
    // cancellation is seen between slices.
    private const int BatchSlice = 4096;
    private const int InterfaceVersion = 4, InterfaceMinorVersion = 1;

    private readonly ParserHandle _handle;
    private readonly object _gate = new();
    private int _batchThreads;  // 0: the library's automatic count, which it starts with

    /// <summary>A parser over the model found as the command-line tool finds it
    /// (QUORVANITE_MODEL_DIR, the package's copy beside the application, the installed one).</summary>
    public Parser() : this(ModelLocation.Find()) { }

    /// <summary>A parser over the five model files in <paramref name="modelDirectory"/>.</summary>
    /// <exception cref="QuorvaniteException">The model is missing or could not be loaded.</exception>
    public Parser(string modelDirectory)
    {
        RequireInterface();
        Span<byte> buffer = stackalloc byte[512];
        var bytes = Utf8Text.Encode(modelDirectory, nameof(modelDirectory), buffer, out var rented);
        try
        {
            ParserHandle handle;
            int status;
            fixed (byte* directory = bytes) status = rp_parser_new(directory, out handle);
            if (status != 0)
            {
                // The message is the calling thread's, so it is read at once on this thread.
                var message = Text(rp_global_error_message()) ?? "";
                handle.Dispose();
                throw new QuorvaniteException((QuorvaniteStatus)status, message);
            }
            _handle = handle;
        }
        finally
        {
            Utf8Text.Return(rented);
        }
        ModelDirectory = modelDirectory;
    }

    /// <summary>The model directory this parser loaded.</summary>
    public string ModelDirectory { get; }

    /// <summary>Where <see cref="Parser()"/> would load the model from.</summary>
    public static string FindModelDirectory() => ModelLocation.Find();

    /// <summary>Parses one release name.</summary>
    /// <param name="name">The name; it may not hold a NUL character.</param>
    /// <param name="includeOrigins">Also copy where each value came from into <see cref="Release.Origins"/>.</param>
    public Release Parse(string name, bool includeOrigins = false) => ParseOne(name, nameof(name), includeOrigins, path: false);

    /// <summary>Parses a file path ('/' or '\' separated): the file name, with what it lacks
    /// filled in from the folders above it. The path is never opened.</summary>
    public Release ParsePath(string path, bool includeOrigins = false) => ParseOne(path, nameof(path), includeOrigins, path: true);

    /// <summary>Parses many names on the library's worker threads; the records come back in input order.</summary>
    /// <param name="names">The names; none may be null or hold a NUL character.</param>
    /// <param name="threads">Worker threads; 0 lets the library choose.</param>
    /// <param name="includeOrigins">Also copy where each value came from.</param>
    public IReadOnlyList<Release> ParseBatch(IReadOnlyList<string> names, int threads = 0, bool includeOrigins = false) =>
        ParseMany(names, nameof(names), threads, includeOrigins, paths: false, CancellationToken.None);

    /// <summary>Like <see cref="ParseBatch"/>, for file paths.</summary>
    public IReadOnlyList<Release> ParsePathBatch(IReadOnlyList<string> paths, int threads = 0, bool includeOrigins = false) =>
        ParseMany(paths, nameof(paths), threads, includeOrigins, paths: true, CancellationToken.None);

    /// <summary><see cref="Parse"/> on a thread-pool thread.</summary>
    public Task<Release> ParseAsync(string name, bool includeOrigins = false, CancellationToken cancellationToken = default)
    {
        ArgumentNullException.ThrowIfNull(name);
        return Task.Run(() => Parse(name, includeOrigins), cancellationToken);
    }

    /// <summary><see cref="ParseBatch"/> on a thread-pool thread; a cancellation stops it between slices of names.</summary>
    public Task<IReadOnlyList<Release>> ParseBatchAsync(IReadOnlyList<string> names, int threads = 0,
        bool includeOrigins = false, CancellationToken cancellationToken = default)
    {
        ArgumentNullException.ThrowIfNull(names);
        ArgumentOutOfRangeException.ThrowIfNegative(threads);
        return Task.Run<IReadOnlyList<Release>>(() => ParseMany(names, nameof(names), threads, includeOrigins, paths: false, cancellationToken),
            cancellationToken);
    }

    /// <summary>Frees the native parser once no call is using it.</summary>
    public void Dispose() => _handle?.Dispose();

    private Release ParseOne(string text, string parameter, bool includeOrigins, bool path)
    {
        Span<byte> buffer = stackalloc byte[1024];
        var bytes = Utf8Text.Encode(text, parameter, buffer, out var rented);
        nint result;
        try
        {
            lock (_gate)
            {
                ThrowIfDisposed();
                int status;
                fixed (byte* name = bytes)
                    status = path ? rp_parse_path(_handle, name, out result) : rp_parse(_handle, name, out result);
                if (status != 0) throw Failure(status);
            }
        }
        finally
        {
            Utf8Text.Return(rented);
        }
        // A result does not need its parser, so it is read outside the lock.
        try
        {
            return ReleaseReader.Read(result, text, includeOrigins);
        }
        finally
        {
            rp_result_free(result);
        }
    }

    private ValueList<Release> ParseMany(IReadOnlyList<string> names, string parameter, int threads,
        bool includeOrigins, bool paths, CancellationToken cancellationToken)
    {
        ArgumentNullException.ThrowIfNull(names, parameter);
        ArgumentOutOfRangeException.ThrowIfNegative(threads);
        var starts = new int[names.Count];
        var bytes = Utf8Text.EncodeAll(names, parameter, starts);
        var releases = new Release[names.Count];
        var pointers = new nint[names.Count];
        fixed (byte* first = bytes)
        fixed (nint* pointer = pointers)
        {
            for (var i = 0; i < pointers.Length; i++) pointers[i] = (nint)(first + starts[i]);
            for (var from = 0; from < releases.Length; from += BatchSlice)
            {
                cancellationToken.ThrowIfCancellationRequested();
                var count = Math.Min(BatchSlice, releases.Length - from);
                nint batch;
                lock (_gate)
                {
                    ThrowIfDisposed();
                    var status = 0;
                    if (threads != _batchThreads)
                    {
                        status = rp_set_batch_threads(_handle, threads);
                        if (status != 0) throw Failure(status);
                        _batchThreads = threads;
                    }
                    var slice = (byte**)(pointer + from);
                    status = paths ? rp_parse_path_batch(_handle, slice, (nuint)count, out batch)
                                   : rp_parse_batch(_handle, slice, (nuint)count, out batch);
                    if (status != 0) throw Failure(status);
                }
                try
                {
                    for (var i = 0; i < count; i++)
                        releases[from + i] = ReleaseReader.Read(rp_batch_at(batch, (nuint)i), names[from + i], includeOrigins);
                }
                finally
                {
                    rp_batch_free(batch);
                }
            }
        }
        return new ValueList<Release>(releases);
    }

    private void ThrowIfDisposed() => ObjectDisposedException.ThrowIf(_handle.IsClosed, this);

    // Called under the lock, so the parser's message is this call's.
    private QuorvaniteException Failure(int status) =>
        new((QuorvaniteStatus)status, Text(rp_last_error_message(_handle)) ?? "");

    /// <summary>Loads the native library and checks that it has the interface this package reads.</summary>
    internal static void RequireInterface()
    {
        if (s_interfaceChecked) return;
        int version = rp_abi_version(), minor = rp_abi_minor_version();
        if (version != InterfaceVersion || minor < InterfaceMinorVersion)
            throw new NotSupportedException(
                $"libquorvanite{(LibraryResolver.LoadedFrom is { } path ? " at " + path : "")} has interface version " +
                $"{version}.{minor}; this package needs {InterfaceVersion}.{InterfaceMinorVersion} or a later {InterfaceVersion}.x");
        s_interfaceChecked = true;
    }

    private static bool s_interfaceChecked;
}
