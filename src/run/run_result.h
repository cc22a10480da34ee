// How a run ended, as its controller returns it.
#pragma once

namespace velmora {

struct RunResult {
    bool completed = false;          // the walk ran (not cancelled at the warning)
    bool level_ended_early = false;  // a message was shown or Cancel answered in a level
    bool stopped = false;            // the stop request ended the walk
    bool program_ended = false;      // an error ended the program (no totals)
};

}  // namespace velmora
