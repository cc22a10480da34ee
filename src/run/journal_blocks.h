// The files of a level's folder that a journal beside them keeps from being rewritten: one that
// no run of this user may settle (another user's), or one of this user's that stayed while its
// file may still need it. Rewriting such a file would leave the journal holding bytes for a
// file that has moved on, which its owner's next run would then put back.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velmora {

class JournalBlocks {
  public:
    // The file named target (or, where whole is false, any whose name begins with it) is kept
    // for the journal at journal_path.
    void Add(std::string target, bool whole, std::string journal_path) {
        blocks_.push_back({std::move(target), whole, std::move(journal_path)});
    }

    // The path of the journal that keeps the file of that name, or nothing.
    const std::string* Blocking(const std::string& name) const {
        for (const Block& block : blocks_) {
            if (block.whole ? name == block.target : name.rfind(block.target, 0) == 0)
                return &block.journal_path;
        }
        return nullptr;
    }

  private:
    struct Block {
        std::string target;
        bool whole = true;
        std::string journal_path;
    };
    std::vector<Block> blocks_;
};

}  // namespace velmora
