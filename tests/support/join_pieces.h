// The bytes a rewrite writes for pieces, spelled out plainly: every piece followed by CR LF.
// The tests hold the rewrite's own stretches to it.
#pragma once

#include <string>
#include <vector>

namespace velmora {

inline std::string JoinPieces(const std::vector<std::string>& pieces) {
    std::string out;
    for (const std::string& piece : pieces) {
        out += piece;
        out += "\r\n";
    }
    return out;
}

}  // namespace velmora
