// A large file read and rewritten a stretch at a time, so that its size never sets the memory
// its conversion takes: the same open as ReadFileTextIn, and the same hidden temporary file
// beside it as PrepareRewriteIn makes, which takes the file's place through CommitPreparedIn.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/rewrite.h"
#include "fs/unique_fd.h"

namespace velmora {

// The file of that name in a folder held open, read from its start to its end.
class ChunkedRead {
  public:
    // Opens the file as ReadFileTextIn does. Throws PlatformError as it does.
    ChunkedRead(const FolderRef& folder, const std::string& name);

    // The file's status at the open.
    const struct stat& opened() const { return opened_; }
    // The file's next bytes, at most `most` of them, into `into`: how many, fewer only at its
    // end. Throws PlatformError.
    std::size_t ReadMore(char* into, std::size_t most);
    // The bytes read so far.
    unsigned long long read_bytes() const { return offset_; }

    // After the last read: the file as it stands, for its rewrite. Throws PlatformError 62 when
    // it ended before its length at the open less shortfall, or when it changed while it was
    // read (its length or its bytes' time moved), as a file read whole that ends early.
    FileIdentity Finish(int shortfall);

    // True when the file holds the bytes of the stretches, one after another, from offset on;
    // false on any difference and where a read fails. Compared a block at a time.
    bool Holds(const std::vector<std::string_view>& stretches, unsigned long long offset) const;
    // True when the file, of that identity, is still as it was read and ends at length.
    bool EndsAt(unsigned long long length, const FileIdentity& identity) const;

    UniqueFd& file() { return fd_; }

  private:
    std::string path_;
    struct stat opened_ {};  // before fd_, whose open fills it
    UniqueFd fd_;
    unsigned long long offset_ = 0;
};

// New bytes of a file written to its temporary file as they come.
class ChunkedRewrite {
  public:
    // Makes the temporary file beside the file of that name. Where the disk is full, the
    // space the context holds is freed and, when that does not do, more_space is asked (true
    // when it freed some) before one more try. Throws PlatformError as PrepareRewriteIn does,
    // with nothing left behind.
    ChunkedRewrite(const FolderRef& folder, const std::string& name, const RewriteContext& context,
                   std::function<bool()> more_space);
    ~ChunkedRewrite() { Drop(); }
    ChunkedRewrite(const ChunkedRewrite&) = delete;
    ChunkedRewrite& operator=(const ChunkedRewrite&) = delete;

    // The first `length` bytes of the file read (read_fd), as the first new bytes: those that
    // came out as they were.
    void CopyOld(int read_fd, unsigned long long length);
    // The stretches after the bytes written so far; their writing to the disk starts at once.
    void Append(const std::vector<std::string_view>& stretches);
    unsigned long long written() const { return written_; }
    // The temporary file, open for reading too: where the file must be written in place, the
    // new bytes come from here.
    int fd() const { return fd_.get(); }

    // True when the temporary file can take everything the file read (read_fd, of that
    // identity) passes on: where it cannot, a rename would lose something of the file, and
    // Finish would find that only after all the bytes are written. Throws PlatformError.
    bool KeepsEverything(int read_fd, const FileIdentity& identity);
    // The rewrite, with everything the file read (read_fd, of that identity) passes on, to be
    // put in place by CommitPreparedIn; in_place() where a rename would lose something of the
    // file (the temporary file is gone then). Throws PlatformError, with nothing left behind.
    PreparedRewrite Finish(int read_fd, const FileIdentity& identity);
    // The temporary file removed.
    void Drop();

  private:
    // Runs a write; where the disk is full, frees space as the constructor says, truncates
    // the temporary file back to the bytes written before and runs it once more. Throws.
    template <typename Write>
    void Retrying(Write write);

    const FolderRef& folder_;
    std::string path_;
    const RewriteContext& context_;
    std::function<bool()> more_space_;
    std::string tmp_name_;
    UniqueFd fd_;
    unsigned long long written_ = 0;
};

}  // namespace velmora
