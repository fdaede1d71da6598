using System.Buffers;
using System.Text;

namespace Quorvanite.Native;

/// <summary>Strings to and from the library's NUL-terminated UTF-8.</summary>
internal static class Utf8Text
{
    private static readonly UTF8Encoding Encoding = new(encoderShouldEmitUTF8Identifier: false);

    internal static string Decode(ReadOnlySpan<byte> bytes) => Encoding.GetString(bytes);

    /// <summary>
    /// Writes <paramref name="text"/> and a closing NUL into <paramref name="buffer"/>,
    /// or into a rented array when it does not fit (return it with <see cref="Return"/>).
    /// A NUL inside the text would silently shorten it, so it is refused.
    /// </summary>
    internal static Span<byte> Encode(string text, string parameter, Span<byte> buffer, out byte[]? rented)
    {
        ArgumentNullException.ThrowIfNull(text, parameter);
        if (text.Contains('\0'))
            throw new ArgumentException("the text holds a NUL character, which would end it early", parameter);
        rented = null;
        var needed = Encoding.GetMaxByteCount(text.Length) + 1;
        if (needed > buffer.Length)
        {
            needed = Encoding.GetByteCount(text) + 1;
            if (needed > buffer.Length) buffer = rented = ArrayPool<byte>.Shared.Rent(needed);
        }
        var written = Encoding.GetBytes(text, buffer);
        buffer[written] = 0;
        return buffer[..(written + 1)];
    }

    internal static void Return(byte[]? rented)
    {
        if (rented != null) ArrayPool<byte>.Shared.Return(rented);
    }

    /// <summary>Every text NUL-terminated, one after another, and where each begins.</summary>
    internal static byte[] EncodeAll(IReadOnlyList<string> texts, string parameter, int[] starts)
    {
        var total = 0;
        for (var i = 0; i < texts.Count; i++)
        {
            var text = texts[i] ?? throw new ArgumentNullException(parameter, $"{parameter}[{i}] is null");
            if (text.Contains('\0'))
                throw new ArgumentException($"{parameter}[{i}] holds a NUL character, which would end it early", parameter);
            starts[i] = total;
            total += Encoding.GetByteCount(text) + 1;
        }
        var bytes = new byte[total];
        for (var i = 0; i < texts.Count; i++)
            bytes[starts[i] + Encoding.GetBytes(texts[i], bytes.AsSpan(starts[i]))] = 0;
        return bytes;
    }
}
