// What a file passes on to the file that takes its place under its name: its owner, its group,
// its mode with the set-user-ID and set-group-ID bits, its extended attributes (the access
// control lists among them) and its inode flags.
#pragma once

#include "fs/file_read.h"

namespace velmora {

// Gives the new file (new_fd, made by this program and not yet in place) everything of the old
// file (old_fd, open for reading, of that identity, with the inode flags old_flags), as far as
// the system lets this program. Returns 0 or an errno value; kept tells whether all of it holds
// now. Where it does not (the runner may not give the owner or the group, may not set an
// attribute or a flag, cannot see all of the old file's attributes, or the system dropped a
// set-ID bit), a rename would lose what the file had.
int PassOnEverything(int new_fd, int old_fd, const FileIdentity& old, unsigned old_flags,
                     bool& kept);

}  // namespace velmora
