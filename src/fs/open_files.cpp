/*
 * Compares the process's soft descriptor limit with the count asked for and calls setrlimit only
 * when it falls short.
 */
#include "fs/open_files.h"

#include <sys/resource.h>

namespace velmora {

std::size_t RaiseOpenFileLimit(std::size_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const auto wanted_limit = static_cast<rlim_t>(wanted);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted_limit) {
        rlimit raised = limit;
        // Soft 1024, hard 4096, wanted 10000: asks for 4096.
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted_limit
                              ? wanted_limit
                              : limit.rlim_max;
        // A refused raise leaves limit as read, so the old soft limit is returned.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // Unlimited comes back as wanted, not as RLIM_INFINITY's marker value.
    return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace velmora
