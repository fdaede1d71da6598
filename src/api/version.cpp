// Library version, so the shared library always has at least one symbol.
#include "quorvanite/export.h"

extern "C" QUORVANITE_API const char* quorvanite_version_string() { return "1.0.0"; }
