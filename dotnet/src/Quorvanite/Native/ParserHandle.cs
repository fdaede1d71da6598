using Microsoft.Win32.SafeHandles;

namespace Quorvanite.Native;

/// <summary>Owns an rp_parser; freed once no call uses it any more.</summary>
internal sealed class ParserHandle : SafeHandleZeroOrMinusOneIsInvalid
{
    public ParserHandle() : base(ownsHandle: true) { }

    protected override bool ReleaseHandle()
    {
        NativeMethods.rp_parser_free(handle);
        return true;
    }
}
