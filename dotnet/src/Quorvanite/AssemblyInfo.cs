// Every import is source-generated over blittable types, so the runtime is
// told never to marshal: a signature that would need it fails to compile.
[assembly: System.Runtime.CompilerServices.DisableRuntimeMarshalling]
