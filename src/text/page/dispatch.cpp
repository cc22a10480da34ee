// Which form of the whole-page loops the conversion takes: the one the scans take, so that one
// switch (fast::UseVectorPath) turns every vector form off for the tests.
#include "text/page/kernels.h"
#include "text/scan/scan.h"

namespace velmora::page {

const PageKernels& ActivePageKernels() {
    // The processor does not change while the program runs: the form is chosen at the first
    // call, once for all threads.
    static const PageKernels& fastest =
        Avx2PageKernels() != nullptr ? *Avx2PageKernels() : PlainPageKernels();
    return fast::HasVectorPath() ? fastest : PlainPageKernels();
}

}  // namespace velmora::page
