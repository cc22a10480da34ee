// Runs part of a test as an ordinary user when the test runs as root, so that permissions bind
// as they do for the program's users: while an OrdinaryUser lives, the effective user and group
// are those of nobody (65534), and the folders it was given belong to that user.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace velmora::testing {

// The ordinary user that tests run as, or run vlm as, where root's rights would hide a
// permission: nobody.
inline constexpr uid_t kNobody = 65534;

class OrdinaryUser {
  public:
    static constexpr uid_t kNobody = testing::kNobody;

    explicit OrdinaryUser(const std::vector<std::string>& folders) {
        if (::geteuid() != 0)
            return;
        for (const std::string& folder : folders) {
            Give(folder);
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                Give(it->path().string());
            }
            EXPECT_FALSE(ec) << folder << ": " << ec.message();
        }
        if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) {
            ADD_FAILURE() << "cannot run as an ordinary user";
            Restore();
            return;
        }
        dropped_ = true;
    }
    ~OrdinaryUser() {
        if (dropped_)
            Restore();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  private:
    static void Give(const std::string& path) {
        EXPECT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    }
    static void Restore() {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }

    bool dropped_ = false;
};

}  // namespace velmora::testing
