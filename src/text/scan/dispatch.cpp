// Which form of the scan loops the scanners take.
#include <atomic>

#include "text/scan/kernels.h"
#include "text/scan/scan.h"

namespace velmora::fast {
namespace {

// Off only while a test checks the plain loops on a processor that has the vector ones.
std::atomic<bool> vector_allowed{true};

const ScanKernels& FastestKernels() {
    // The processor does not change while the program runs: the form is chosen at the first
    // call, once for all threads (the initialisation of a local static is thread-safe).
    static const ScanKernels& fastest = Avx2Kernels() != nullptr ? *Avx2Kernels() : PlainKernels();
    return fastest;
}

}  // namespace

const ScanKernels& ActiveKernels() {
    return vector_allowed.load(std::memory_order_relaxed) ? FastestKernels() : PlainKernels();
}

bool HasVectorPath() {
    return &ActiveKernels() != &PlainKernels();
}

void UseVectorPath(bool on) {
    vector_allowed.store(on, std::memory_order_relaxed);
}

}  // namespace velmora::fast
