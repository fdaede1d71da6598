namespace Quorvanite;

/// <summary>Where one recorded value came from.</summary>
/// <param name="Field">The field's key, as the command-line tool writes it ("title", "quality", ...);
/// a field this version does not know keeps its number.</param>
/// <param name="Value">The value recorded.</param>
/// <param name="Text">The text it was read from.</param>
/// <param name="Begin">First byte of <paramref name="Text"/> in the UTF-8 form of the trimmed name; -1 for verdicts.</param>
/// <param name="End">Byte after it; -1 for verdicts.</param>
/// <param name="Confidence">The network's confidence, 0 to 1.</param>
/// <param name="Unresolved">Whether the value could not be turned into a field.</param>
public readonly record struct Origin(
    string Field, string Value, string Text, int Begin, int End, float Confidence, bool Unresolved);
