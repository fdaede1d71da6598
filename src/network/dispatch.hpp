// Run-time choice of the int8 kernel path: processor feature detection,
// environment overrides, a self-check before a path is trusted, a file that
// remembers paths that failed or crashed, and the exact/fast accuracy switch.
#pragma once

#include <cstdint>

#include "network/kernels.hpp"
#include "quorvanite/export.h"

namespace quorvanite::model::kernels {

// Ranked: a higher path needs more of the processor.
enum class Path : std::uint8_t { scalar = 0, avx2 = 1, avx2vnni = 2, avx512vnni = 3 };

enum class Accuracy : std::uint8_t { exact = 0, fast = 1 };

struct PathStatus {
    Path active = Path::scalar;
    bool demoted = false;
    Path refused = Path::scalar;
};

// "scalar", "avx2", "avx2vnni", "avx512vnni" (static text).
QUORVANITE_API const char* pathName(Path path);

// Best path whose processor features are present and whose kernels this build
// holds; queries the processor on every call.
QUORVANITE_API Path detectPath();
QUORVANITE_API bool pathSupported(Path path);

// Runs the built-in test product on the path's exact kernels against the
// reference; true means the path may be used.
QUORVANITE_API bool selfCheck(Path path);

// These resolve the dispatch first when nothing resolved it yet.
QUORVANITE_API Path activePath();
QUORVANITE_API PathStatus pathStatus();
QUORVANITE_API void setAccuracy(Accuracy accuracy);
// Fast accuracy on `avx2` runs the saturating fast AVX2 family only once a
// zero point was chosen, here or by QUORVANITE_SEGMENTER_ZERO_POINT; without
// one it runs the exact lane kernels like every other path.
QUORVANITE_API void setFastZeroPoint(std::int32_t zeroPoint);  // 64, 80, 96, 112 or 128; else ignored

// These do not resolve: before resolution they report the initial values.
QUORVANITE_API Accuracy accuracy();
QUORVANITE_API std::int32_t fastZeroPoint();
QUORVANITE_API std::int32_t activationLimit();

// Makes the path active without self-check; throws std::runtime_error
// "segmenter kernels: this CPU cannot run <name>" when unsupported.
QUORVANITE_API void forcePath(Path path);

// File that records failed ("name") and unfinished ("trying name") self-checks;
// null or empty means none. Only a later resolution reads it.
QUORVANITE_API void rememberBadPaths(const char* filePath);

// Activation kind (0: int8, 1: int16) of a path's exact kernels.
QUORVANITE_API int activationKind(Path path);
// Activation kind the active kernels expect (0 when the fast AVX2 kernels run).
QUORVANITE_API int activationKind();
// Activation kind and batched kernel of the active path's exact kernels,
// whatever the accuracy.
QUORVANITE_API int exactActivationKind();
QUORVANITE_API MatmulKernel exactMatmul();

// The active kernels on the lane layout (kernels.hpp): the fast AVX2 family's
// while it runs, else the active path's; null when there are none. The
// network prefers them over `matmul` and `finish` when present.
QUORVANITE_API const LaneKernels* laneKernels();
// The lane kernels that compute what the active path's exact kernels do, or
// null (so while the fast AVX2 kernels run).
QUORVANITE_API const LaneKernels* exactLaneKernels();

// Products on the active kernels.
QUORVANITE_API void matvec(const PackedMatrix& matrix, const void* activations, std::int32_t* accumulators);
QUORVANITE_API void matmul(const PackedMatrix& matrix, const void* activations, std::int32_t count,
                           std::int32_t inputStride, std::int32_t* accumulators);

namespace detail {

// The processor words that feature detection reads.
struct CpuidSnapshot {
    std::uint32_t maxLeaf = 0;       // highest basic CPUID leaf
    std::uint32_t leaf1Ecx = 0;      // leaf 1 ECX (OSXSAVE, AVX)
    std::uint32_t leaf7Ebx = 0;      // leaf 7.0 EBX (AVX2, AVX-512 F/BW/VL)
    std::uint32_t leaf7Ecx = 0;      // leaf 7.0 ECX (AVX-512 VNNI)
    std::uint32_t leaf7Sub1Eax = 0;  // leaf 7.1 EAX (AVX-VNNI)
    std::uint64_t xcr0 = 0;          // register state the system enabled
};

// Which feature sets the processor and the system provide.
struct CpuFeatures {
    bool avx2 = false;
    bool avxVnni = false;
    bool avx512Vnni = false;
};

CpuidSnapshot readCpuid();
CpuFeatures decodeFeatures(const CpuidSnapshot& cpu);

}  // namespace detail

}  // namespace quorvanite::model::kernels
