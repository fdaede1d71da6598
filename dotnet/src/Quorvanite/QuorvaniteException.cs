namespace Quorvanite;

/// <summary>A failure the library reported, with its status code and message.</summary>
public sealed class QuorvaniteException : Exception
{
    public QuorvaniteException(QuorvaniteStatus status, string message) : base(message) => Status = status;

    /// <summary>The C interface's status code (its number is the code).</summary>
    public QuorvaniteStatus Status { get; }
}
