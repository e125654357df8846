#include "cli/StagedOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::string Reason(const std::string& path) { return path + ": " + std::strerror(errno); }

// The file a write to `path` lands in: the end of its symlinks.
std::string Resolved(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target.string();
}

// A new file gets the mode the user's umask gives; a replaced one keeps its own.
mode_t ModeFor(const struct stat* existing) {
  if (existing != nullptr) return existing->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

StagedOutput::StagedOutput(std::string target) : target_(Resolved(target)) {}

StagedOutput::~StagedOutput() {
  if (staged_ && !committed_) ::unlink(writePath_.c_str());
}

bool StagedOutput::Prepare(std::string& error) {
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    error = Reason(target_);
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    writePath_ = target_;
    return true;
  }
  const std::filesystem::path target(target_);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error = Reason(target_);
    return false;
  }
  writePath_ = pattern.data();
  staged_ = true;
  const bool moded = ::fchmod(fd, ModeFor(exists ? &existing : nullptr)) == 0;
  ::close(fd);
  if (!moded) {
    error = Reason(writePath_);
    return false;
  }
  return true;
}

bool StagedOutput::Commit(std::string& error) {
  if (!staged_) return true;
  // On disk before it takes the target's name, so that a crash leaves the old
  // file or the new one, never an empty one.
  const int fd = ::open(writePath_.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced || ::rename(writePath_.c_str(), target_.c_str()) != 0) {
    error = Reason(target_);
    return false;
  }
  committed_ = true;
  return true;
}
