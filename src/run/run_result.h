// How a run ended, as its controller returns it.
#pragma once

namespace velmora {

struct RunResult {
    bool completed = false;          // the walk ran (not cancelled at the warning)
    bool level_ended_early = false;  // a message was shown or Cancel answered in a level
    bool stopped = false;            // the stop request ended the walk
    bool program_ended = false;      // an error ended the program (no totals)
    // The counts of the totals row, once the run has written it.
    long long file_count = 0;
    long long byte_count = 0;
};

}  // namespace velmora
