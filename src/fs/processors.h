// The processors the program may run on.
#pragma once

namespace velmora {

// The processors of the program's affinity mask (what taskset or a container's cpuset leaves
// it), or the online ones where the mask cannot be read; at least 1.
int UsableProcessors();

}  // namespace velmora
