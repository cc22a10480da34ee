#include "fs/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmora {
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
constexpr std::size_t kWorthIt = std::size_t{8} << 20;

}  // namespace

void ReserveLargeText(std::string& text, std::size_t size) {
    text.reserve(size);
    if (size < kWorthIt)
        return;
#ifdef MADV_HUGEPAGE
    // Only the whole large pages inside the block; the advice is a hint, and its failure
    // changes nothing.
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + size) & ~(kLargePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace velmora
