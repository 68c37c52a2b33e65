#pragma once
// A file written beside its target and renamed over it only once it is complete, so that a
// failure leaves the target as it was (or absent).
#include <string>

namespace QuorventaTool {

class TFileAside {
public:
    // Creates the temporary file in the target's folder; EFOpenError names the target.
    explicit TFileAside(std::string target);
    // Removes the temporary file unless Commit moved it into place.
    ~TFileAside();
    TFileAside(const TFileAside&) = delete;
    TFileAside& operator=(const TFileAside&) = delete;

    // The open descriptor of the temporary file; whoever takes it closes it.
    int TakeDescriptor();
    // Renames the finished file over the target; EWriteError names the target.
    void Commit();

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace QuorventaTool
