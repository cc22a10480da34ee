// What a converter hands to its turn's end (Finish): the file's new bytes as the counters and the
// checks saw them. The bytes themselves stay with the converter, which writes them.
#pragma once

#include <string>

#include "fs/file_read.h"
#include "run/report/counters.h"
#include "text/convert_text.h"
#include "text/page_job.h"

namespace velmora {

struct ConvertedFile {
    FileIdentity identity;   // of the file read (its write permission given back: updated)
    CounterMark mark;        // the byte counter before the file's first piece
    long long counted = 0;   // what the byte counter got from the file
    long long length = 0;    // of the new bytes
    bool unchanged = false;  // the new bytes are the file's bytes
    ChangeCounts changes;    // what would change, in a check run
    MisreadBytes misread;    // what the new code page would misread, in a check run
    // A row of its own after its row (a page that claims UTF-8 falsely), or nothing.
    std::string next_row;
};

}  // namespace velmora
