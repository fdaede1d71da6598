// Chooses the kernel path once per process and switches between exact and
// fast arithmetic. A path is trusted only after its kernels reproduced the
// reference on a built-in product; a file can remember paths that failed or
// crashed during that check, so later processes skip them.
#include "network/dispatch.hpp"

#include <cpuid.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvanite::model::kernels {
namespace {

// The state is split over separate atomics read with relaxed loads. Only the two function pointers
// below use release and acquire, and they carry the ordering for the rest.
std::atomic<Path> activePathValue{Path::scalar};
std::atomic<Accuracy> accuracyValue{Accuracy::exact};
std::atomic<std::int32_t> fastZeroPointValue{128};
// Set once a zero point was asked for (variable or setter): only then does
// fast accuracy on AVX2 run the saturating fast family. Otherwise it runs the
// exact lane kernels, which are faster than the fast family.
std::atomic<bool> zeroPointChosen{false};
std::atomic<bool> demotedFlag{false};
std::atomic<Path> refusedPath{Path::scalar};
// Also serves as the "resolved" flag: it is null until applyDispatchTable has run once, and
// ensureResolved tests nothing else.
std::atomic<MatvecKernel> activeFunction{nullptr};
std::atomic<MatmulKernel> activeMatmul{nullptr};
// Serialises every change to the dispatch state. It is not recursive, so code that runs under it
// must not call ensureResolved or anything that does.
std::mutex resolveMutex;
std::string badPathFile;  // guarded by resolveMutex

// The order matters because detectPath returns the first supported entry. Scalar is left out
// because it is the fallback when none of these fits.
constexpr Path pathsBestFirst[] = {Path::avx512vnni, Path::avx2vnni, Path::avx2};

// Takes long long so that a parsed number is checked before it is narrowed. 4294967424 is rejected
// here, while its low 32 bits would read as 128.
bool validZeroPoint(long long zeroPoint) {
    return zeroPoint == 64 || zeroPoint == 80 || zeroPoint == 96 || zeroPoint == 112 || zeroPoint == 128;
}

// The result comes back split over EDX and EAX and is joined into one word. Call it only after the
// OSXSAVE bit was seen, as readCpuid does.
std::uint64_t readXcr0() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

bool processorMeets(Path path) {
    const detail::CpuFeatures features = detail::decodeFeatures(detail::readCpuid());
    switch (path) {
        case Path::scalar:
            return true;
        case Path::avx2:
            return features.avx2;
        case Path::avx2vnni:
            return features.avxVnni;
        case Path::avx512vnni:
            return features.avx512Vnni;
    }
    // Reached only by a value outside the enum, for example an integer cast to Path; such a path
    // counts as unsupported.
    return false;
}

// Null means there is no kernel to run for the path. pathSupported relies on this, so a path
// without kernels is never detected or forced.
MatvecKernel exactMatvecOf(Path path) {
    switch (path) {
        case Path::scalar:
            return scalarMatvec();
        case Path::avx2:
            return avx2Matvec();
        case Path::avx2vnni:
            return avx2VnniMatvec();
        case Path::avx512vnni:
            return avx512VnniMatvec();
    }
    return nullptr;
}

// Null is a normal answer here, not an error: applyDispatchTable and exactMatmul put loopedMatmul
// in its place, and selfCheck skips the batched comparison.
MatmulKernel exactMatmulOf(Path path) {
    switch (path) {
        case Path::scalar:
            return nullptr;
        case Path::avx2:
            return avx2Matmul();
        case Path::avx2vnni:
            return avx2VnniMatmul();
        case Path::avx512vnni:
            return avx512VnniMatmul();
    }
    return nullptr;
}

const LaneKernels* laneKernelsOf(Path path) {
    switch (path) {
        case Path::scalar:
            return sse2LaneKernels();
        case Path::avx2:
            return avx2LaneKernels();
        case Path::avx2vnni:
            return avx2VnniLaneKernels();
        case Path::avx512vnni:
            return avx512LaneKernels();
    }
    return nullptr;
}

// All four conditions must hold. If the fast family has no kernel for the chosen zero point, the
// exact kernels stay in use although the accuracy says fast.
bool fastKernelsActive() {
    return accuracyValue.load(std::memory_order_relaxed) == Accuracy::fast &&
           zeroPointChosen.load(std::memory_order_relaxed) &&
           activePathValue.load(std::memory_order_relaxed) == Path::avx2 &&
           avx2FastMatvec(fastZeroPointValue.load(std::memory_order_relaxed)) != nullptr;
}

// Installs the kernels for the current path, accuracy and zero point. The
// batched kernel goes first: a thread that sees the new matrix-vector kernel
// then sees the rest as well.
void applyDispatchTable() {
    // Starts from the exact pair and replaces both members together below, because the exact AVX2
    // kernels read int16 activations and the fast ones int8. Callers hold resolveMutex.
    MatvecKernel function = exactMatvecOf(activePathValue.load(std::memory_order_relaxed));
    MatmulKernel batched = exactMatmulOf(activePathValue.load(std::memory_order_relaxed));
    if (fastKernelsActive()) {
        const std::int32_t zeroPoint = fastZeroPointValue.load(std::memory_order_relaxed);
        function = avx2FastMatvec(zeroPoint);
        batched = avx2FastMatmul(zeroPoint);
    }
    // The stored batched kernel is therefore never null, which lets matmul call it without a test.
    if (batched == nullptr) batched = &loopedMatmul;
    activeMatmul.store(batched, std::memory_order_release);
    activeFunction.store(function, std::memory_order_release);
}

// --- bad-path file -------------------------------------------------------

std::string tryingLine(Path path) {
    return std::string("trying ") + pathName(path);
}

// False means the file could not be opened. Lines are compared and written back byte for byte, so
// a line ending in a carriage return matches no record.
bool readLines(const std::string& file, std::vector<std::string>& lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return true;
}

// Both forms condemn a path: the bare name stands for a failed check, the "trying" form for a
// check that never finished. The whole line must match, so "avx2vnni" does not count as a record
// of "avx2".
bool fileRecords(const std::string& file, Path path) {
    std::vector<std::string> lines;
    if (file.empty() || !readLines(file, lines)) return false;
    const std::string name = pathName(path);
    const std::string trying = tryingLine(path);
    for (const std::string& line : lines) {
        if (line == name || line == trying) return true;
    }
    return false;
}

// A file whose last line lacks its newline would otherwise swallow the new
// line into that one and lose the record.
bool endsWithoutNewline(const std::string& file) {
    // Opening at the end makes tellg report the size. A missing or empty file needs no break, so
    // both give false.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0) return false;
    in.seekg(size - 1);
    // Preset to a newline so that a failed read counts as "no break needed".
    char last = '\n';
    in.get(last);
    return last != '\n';
}

// Failures are silent on purpose of flow: without a writable file nothing is remembered, but
// resolution goes on.
void appendLine(const std::string& file, const std::string& line) {
    if (file.empty()) return;
    const bool needsBreak = endsWithoutNewline(file);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return;
    if (needsBreak) out << '\n';
    out << line << '\n';
    out.flush();
}

// Reads the whole file, then rewrites it without any copy of this path's "trying" line and without
// blank lines. "avx512vnni", "trying avx2" becomes just "avx512vnni". A file that cannot be read
// is left alone, because the return comes before the truncating open.
void dropTryingLine(const std::string& file, Path path) {
    std::vector<std::string> lines;
    if (file.empty() || !readLines(file, lines)) return;
    const std::string trying = tryingLine(path);
    std::string kept;
    for (const std::string& line : lines) {
        if (line.empty() || line == trying) continue;
        kept += line;
        kept += '\n';
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << kept;
    out.flush();
}

// --- resolution ------------------------------------------------------------

Path requestedPath(Path detected) {
    const char* text = std::getenv("QUORVANITE_SEGMENTER_KERNEL");
    if (text == nullptr) return detected;
    for (Path requested : {Path::scalar, Path::avx2, Path::avx2vnni, Path::avx512vnni}) {
        if (std::strcmp(text, pathName(requested)) != 0) continue;
        // The variable can only lower the path: take the best supported one
        // not above the request.
        for (int rank = static_cast<int>(requested); rank > 0; --rank) {
            // Example: "avx2vnni" requested on a processor with AVX2 but no AVX-VNNI. Rank 2 is
            // unsupported, rank 1 is supported, so the result is avx2.
            if (pathSupported(static_cast<Path>(rank))) return static_cast<Path>(rank);
        }
        // Reached when scalar was requested, as the loop then has no rank to try, or when no rank
        // up to the request is supported.
        return Path::scalar;
    }
    // Text that names no path is treated like an unset variable.
    return detected;
}

// Records the refusal for pathStatus only; the caller switches to scalar itself. A path lowered by
// the environment variable does not come through here and is not reported as demoted.
void refuse(Path path) {
    demotedFlag.store(true, std::memory_order_relaxed);
    refusedPath.store(path, std::memory_order_relaxed);
}

// Runs with resolveMutex held.
void resolveLocked() {
    // The environment is applied before the check, so only the path that would really be used is
    // checked.
    Path path = requestedPath(detectPath());
    if (path != Path::scalar) {
        if (fileRecords(badPathFile, path)) {
            refuse(path);
            // A refused path falls straight to scalar; the next lower path is not tried.
            path = Path::scalar;
        } else {
            // The "trying" line is on disk before the check runs, so a crash
            // inside the check is remembered by the next process.
            appendLine(badPathFile, tryingLine(path));
            const bool passed = selfCheck(path);
            // Reached only if the check returned. The line goes away whatever the outcome, and a
            // failure then gets its own permanent record below.
            dropTryingLine(badPathFile, path);
            if (!passed) {
                refuse(path);
                appendLine(badPathFile, pathName(path));
                path = Path::scalar;
            }
        }
    }
    // Path, zero point and accuracy must all be stored before applyDispatchTable, which reads them
    // back to pick the kernels.
    activePathValue.store(path, std::memory_order_relaxed);
    if (const char* text = std::getenv("QUORVANITE_SEGMENTER_ZERO_POINT")) {
        const long long zeroPoint = std::strtoll(text, nullptr, 10);
        // Text without a leading number parses as 0, which is rejected, so the zero point stays
        // 128 and zeroPointChosen stays false.
        if (validZeroPoint(zeroPoint)) {
            fastZeroPointValue.store(static_cast<std::int32_t>(zeroPoint), std::memory_order_relaxed);
            zeroPointChosen.store(true, std::memory_order_relaxed);
        }
    }
    const char* accuracyText = std::getenv("QUORVANITE_SEGMENTER_ACCURACY");
    // Anything other than exactly "fast", including an unset variable, selects exact arithmetic.
    const bool fast = accuracyText != nullptr && std::strcmp(accuracyText, "fast") == 0;
    accuracyValue.store(fast ? Accuracy::fast : Accuracy::exact, std::memory_order_relaxed);
    // Must stay last: its final store makes activeFunction non-null, and from then on other
    // threads pass ensureResolved without taking the lock.
    applyDispatchTable();
}

// Double-checked: the acquire load keeps the resolved case free of the lock, and the second test
// stops a thread that waited for the mutex from resolving again.
void ensureResolved() {
    if (activeFunction.load(std::memory_order_acquire) != nullptr) return;
    std::lock_guard<std::mutex> lock(resolveMutex);
    if (activeFunction.load(std::memory_order_relaxed) != nullptr) return;
    resolveLocked();
}

}  // namespace

namespace detail {

// Fields of leaves the processor lacks keep their zero defaults, and decodeFeatures reads zeros as
// "feature absent".
CpuidSnapshot readCpuid() {
    CpuidSnapshot snapshot;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    snapshot.maxLeaf = __get_cpuid_max(0, nullptr);
    if (snapshot.maxLeaf < 1) return snapshot;
    __cpuid_count(1, 0, eax, ebx, ecx, edx);
    snapshot.leaf1Ecx = ecx;
    // xgetbv faults unless the system enabled it (OSXSAVE).
    if ((ecx >> 27) & 1u) snapshot.xcr0 = readXcr0();
    if (snapshot.maxLeaf < 7) return snapshot;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    snapshot.leaf7Ebx = ebx;
    snapshot.leaf7Ecx = ecx;
    __cpuid_count(7, 1, eax, ebx, ecx, edx);
    snapshot.leaf7Sub1Eax = eax;
    return snapshot;
}

// Processor bits alone are not enough. The xcr0 bits tell whether the system saves the wider
// registers, and without that the instructions fault. Both VNNI sets require avx2 but not each
// other, so a processor can support avx512vnni and not avx2vnni.
CpuFeatures decodeFeatures(const CpuidSnapshot& cpu) {
    const auto bit = [](std::uint64_t value, int index) { return ((value >> index) & 1u) != 0; };
    CpuFeatures features;
    features.avx2 = cpu.maxLeaf >= 7 && bit(cpu.leaf1Ecx, 27) && bit(cpu.leaf1Ecx, 28) && bit(cpu.xcr0, 1) &&
                    bit(cpu.xcr0, 2) && bit(cpu.leaf7Ebx, 5);
    features.avxVnni = features.avx2 && bit(cpu.leaf7Sub1Eax, 4);
    features.avx512Vnni = features.avx2 && bit(cpu.leaf7Ebx, 16) && bit(cpu.leaf7Ebx, 30) &&
                          bit(cpu.leaf7Ebx, 31) && bit(cpu.leaf7Ecx, 11) && bit(cpu.xcr0, 5) &&
                          bit(cpu.xcr0, 6) && bit(cpu.xcr0, 7);
    return features;
}

}  // namespace detail

// These strings are also the accepted values of the kernel variable and the records in the
// bad-path file. Renaming one makes existing settings and records stop matching.
const char* pathName(Path path) {
    switch (path) {
        case Path::scalar:
            return "scalar";
        case Path::avx2:
            return "avx2";
        case Path::avx2vnni:
            return "avx2vnni";
        case Path::avx512vnni:
            return "avx512vnni";
    }
    return "unknown";
}

// Looking up the kernel pointer executes none of its instructions, so asking about a path this
// processor cannot run is fine.
bool pathSupported(Path path) {
    if (path == Path::scalar) return true;
    return exactMatvecOf(path) != nullptr && processorMeets(path);
}

Path detectPath() {
    for (Path path : pathsBestFirst) {
        if (pathSupported(path)) return path;
    }
    return Path::scalar;
}

// Runs under resolveMutex when called from resolveLocked. It therefore fetches kernels by path and
// avoids matvec, matmul and activePath, which could lock the mutex again.
bool selfCheck(Path path) {
    if (path == Path::scalar) return true;  // the reference itself
    if (!pathSupported(path)) return false;
    const MatvecKernel exactMatvec = exactMatvecOf(path);
    const MatmulKernel exactBatched = exactMatmulOf(path);

    constexpr int rows = 5;
    constexpr int cols = 192;
    constexpr int windows = 5;
    constexpr int windowStep = 64;
    std::vector<std::int8_t> weights(rows * cols);
    // The remainder is 0 to 254, so weights span -127 to 127 and never reach -128. The activations
    // below follow the same rule.
    for (int i = 0; i < rows * cols; ++i) weights[i] = static_cast<std::int8_t>((89 * i + 17) % 255 - 127);
    // Together with the activations -127 and 127 set below, the first two products are both
    // -16129. They add to -32258 instead of cancelling, which tests kernels that sum neighbouring
    // pairs near the int16 limit.
    weights[0] = 127;
    weights[1] = -127;
    const std::vector<float> scales(rows, 1.0f);
    PackedMatrix matrix;
    matrix.pack(weights.data(), scales.data(), rows, cols);

    // The last window starts at 4 * 64 = 256. The buffer reaches at least one full stride past
    // that, so a kernel reading the padded row width stays inside it.
    const std::size_t length = std::max<std::size_t>(512, 256 + static_cast<std::size_t>(matrix.stride));
    std::vector<std::int8_t> narrow(length, 0);
    std::vector<std::int16_t> wide(length, 0);
    // 448 is the last window's start plus its 192 columns; everything after it stays zero.
    for (int k = 0; k < 448; ++k) narrow[k] = static_cast<std::int8_t>((37 * k + 5) % 255 - 127);
    narrow[0] = -127;
    narrow[1] = 127;
    for (int k = 0; k < 448; ++k) wide[k] = narrow[k];

    // The reference is computed without the diagnostic probe, whose
    // substitution would otherwise make every exact path fail.
    const detail::MatrixView view{matrix.data.data(), matrix.rowSums.data(), matrix.rows, matrix.cols,
                                  matrix.stride};
    std::vector<std::int32_t> expected(rows * windows);
    for (int w = 0; w < windows; ++w)
        detail::referenceMatvec(view, narrow.data() + w * windowStep, &expected[w * rows]);

    // Only the input type differs between paths. Both buffers hold the same numbers, so one set of
    // expected sums serves either.
    const bool wideInput = activationKind(path) == 1;
    const auto window = [&](int start) -> const void* {
        return wideInput ? static_cast<const void*>(wide.data() + start)
                         : static_cast<const void*>(narrow.data() + start);
    };
    std::vector<std::int32_t> actual(rows * windows, 0);
    for (int w = 0; w < windows; ++w) exactMatvec(matrix, window(w * windowStep), &actual[w * rows]);
    if (actual != expected) return false;
    if (exactBatched != nullptr) {
        // Cleared so that correct sums left over from the single-vector pass cannot hide a batched
        // kernel that writes nothing.
        std::fill(actual.begin(), actual.end(), 0);
        exactBatched(matrix, window(0), windows, windowStep, actual.data());
        if (actual != expected) return false;
    }
    if (const LaneKernels* lanes = laneKernelsOf(path)) {
        // Unit scales keep every sum exact in floats.
        LaneMatrix laneMatrix;
        laneMatrix.build(matrix, nullptr, 0);
        std::vector<std::uint8_t> biased(length);
        // Shifts int8 into the unsigned range the lane kernels are given: -127 becomes 1, 127
        // becomes 255 and the zero padding becomes 128.
        for (std::size_t k = 0; k < length; ++k) biased[k] = static_cast<std::uint8_t>(narrow[k] + 128);
        const std::vector<float> unit(windows, 1.0f);
        std::vector<float> products(rows * windows, 0.0f);
        lanes->product(laneMatrix, biased.data(), windows, windowStep, unit.data(), 1, products.data());
        // Exact comparison is valid because no sum exceeds 192 * 127 * 127 = 3096768, well below
        // 2^24, up to which a float holds every integer.
        for (int k = 0; k < rows * windows; ++k)
            if (products[k] != static_cast<float>(expected[k])) return false;
    }
    return true;
}

Path activePath() {
    ensureResolved();
    return activePathValue.load(std::memory_order_relaxed);
}

// The refused path means something only when demoted is true. forcePath leaves both untouched, so
// an earlier refusal stays visible after it.
PathStatus pathStatus() {
    ensureResolved();
    return {activePathValue.load(std::memory_order_relaxed), demotedFlag.load(std::memory_order_relaxed),
            refusedPath.load(std::memory_order_relaxed)};
}

void setAccuracy(Accuracy value) {
    // Must come before the lock, since it takes the same mutex, and before the store, since a
    // later resolution would overwrite the value from the environment.
    ensureResolved();
    std::lock_guard<std::mutex> lock(resolveMutex);
    accuracyValue.store(value, std::memory_order_relaxed);
    applyDispatchTable();
}

void setFastZeroPoint(std::int32_t zeroPoint) {
    // An invalid value returns before anything happens, so it does not even trigger resolution.
    if (!validZeroPoint(zeroPoint)) return;
    ensureResolved();
    std::lock_guard<std::mutex> lock(resolveMutex);
    fastZeroPointValue.store(zeroPoint, std::memory_order_relaxed);
    zeroPointChosen.store(true, std::memory_order_relaxed);
    applyDispatchTable();
}

Accuracy accuracy() {
    return accuracyValue.load(std::memory_order_relaxed);
}
std::int32_t fastZeroPoint() {
    return fastZeroPointValue.load(std::memory_order_relaxed);
}

// With the fast kernels the limit is one below the zero point: 64 gives 63 and 128 gives 127. All
// other kernels use the full 127.
std::int32_t activationLimit() {
    return fastKernelsActive() ? fastZeroPointValue.load(std::memory_order_relaxed) - 1 : 127;
}

void forcePath(Path path) {
    if (!pathSupported(path)) {
        throw std::runtime_error(std::string("segmenter kernels: this CPU cannot run ") + pathName(path));
    }
    // If this runs before any resolution, the table it installs makes ensureResolved return early,
    // so the environment variables and the self-check are skipped from then on.
    std::lock_guard<std::mutex> lock(resolveMutex);
    activePathValue.store(path, std::memory_order_relaxed);
    applyDispatchTable();
}

// Call it before the first resolution to have any effect on the choice. The text is copied, so the
// caller's buffer need not outlive the call.
void rememberBadPaths(const char* filePath) {
    std::lock_guard<std::mutex> lock(resolveMutex);
    badPathFile = filePath != nullptr ? filePath : "";
}

int activationKind(Path path) {
    return path == Path::avx2 ? 1 : 0;
}

int activationKind() {
    ensureResolved();
    // The fast AVX2 kernels take int8 although the path's exact kernels take int16, so the path
    // alone does not decide the input type.
    return fastKernelsActive() ? 0 : activationKind(activePathValue.load(std::memory_order_relaxed));
}

int exactActivationKind() {
    ensureResolved();
    return activationKind(activePathValue.load(std::memory_order_relaxed));
}

const LaneKernels* laneKernels() {
    ensureResolved();
    if (fastKernelsActive()) return avx2FastLaneKernels(fastZeroPointValue.load(std::memory_order_relaxed));
    return laneKernelsOf(activePathValue.load(std::memory_order_relaxed));
}

const LaneKernels* exactLaneKernels() {
    ensureResolved();
    // The lane quantisers clamp to the active limit, which the fast AVX2
    // kernels lower.
    if (fastKernelsActive()) return nullptr;
    return laneKernelsOf(activePathValue.load(std::memory_order_relaxed));
}

MatmulKernel exactMatmul() {
    ensureResolved();
    const MatmulKernel batched = exactMatmulOf(activePathValue.load(std::memory_order_relaxed));
    return batched != nullptr ? batched : &loopedMatmul;
}

void matvec(const PackedMatrix& matrix, const void* activations, std::int32_t* accumulators) {
    // Once resolved, this costs one load and one indirect call.
    MatvecKernel function = activeFunction.load(std::memory_order_acquire);
    if (function == nullptr) {
        ensureResolved();
        function = activeFunction.load(std::memory_order_acquire);
    }
    function(matrix, activations, accumulators);
}

void matmul(const PackedMatrix& matrix, const void* activations, std::int32_t count, std::int32_t inputStride,
            std::int32_t* accumulators) {
    // Tests activeFunction although it calls activeMatmul: the former is stored last, so seeing it
    // set guarantees that the batched kernel is visible too.
    if (activeFunction.load(std::memory_order_acquire) == nullptr) ensureResolved();
    activeMatmul.load(std::memory_order_acquire)(matrix, activations, count, inputStride, accumulators);
}

void loopedMatmul(const PackedMatrix& matrix, const void* activations, std::int32_t count,
                  std::int32_t inputStride, std::int32_t* accumulators) {
    // Input offsets are counted in bytes. With int16 input and a stride of 64, vector 2 starts at
    // 2 * 64 * 2 = 256 bytes, and its sums go to accumulators + 2 * rows.
    const std::size_t elementSize = activationKind(activePath()) == 1 ? 2 : 1;
    const MatvecKernel function = activeFunction.load(std::memory_order_acquire);
    const auto* input = static_cast<const std::uint8_t*>(activations);
    for (std::int32_t v = 0; v < count; ++v) {
        function(matrix,
                 input + static_cast<std::size_t>(v) * static_cast<std::size_t>(inputStride) * elementSize,
                 accumulators + static_cast<std::ptrdiff_t>(v) * matrix.rows);
    }
}

}  // namespace quorvanite::model::kernels
