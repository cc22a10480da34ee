// How many descriptors the program may hold open.
#pragma once

#include <cstddef>

namespace velmora {

// Raises the program's soft limit on open descriptors towards wanted, as far as its hard limit
// allows (never lowers it), and returns the soft limit in force then; 0 when it cannot be read.
// The program waits on descriptors with poll, never select, so descriptors past 1024 are fine.
std::size_t RaiseOpenFileLimit(std::size_t wanted);

}  // namespace velmora
