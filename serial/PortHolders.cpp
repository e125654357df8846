/*
 * Finds the processes that have a given character device open and words them for a message.
 * FindPortHolders takes the device number of the wanted path, walks the numeric entries of /proc,
 * and for each process Holds walks /proc/PID/fd, statx-ing each descriptor to compare device
 * numbers. A match is recorded with the process's command name. DescribeHolders then joins the
 * result into one Phrase.
 */
#include "serial/PortHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <memory>
#include <optional>

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Accepts only a whole decimal number: an empty text, trailing characters or a value outside int
// give nothing. So "self" or "." are skipped in /proc, while "123" gives 123 and "12a" gives
// nothing.
std::optional<int> Number(const char* text) {
  int value = 0;
  const char* end = text + std::char_traits<char>::length(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || text == end) return std::nullopt;
  return value;
}

// The device number of a character device. statx without syncing, so that a
// descriptor on a stalled network file system cannot hold up the search.
std::optional<dev_t> CharacterDevice(int directory, const char* path) {
  struct statx status {};
  // The path is taken relative to the directory descriptor and the link is followed, so a
  // /proc/PID/fd entry yields the open file itself.
  if (::statx(directory, path, AT_STATX_DONT_SYNC, STATX_TYPE, &status) != 0) return std::nullopt;
  if (!S_ISCHR(status.stx_mode)) return std::nullopt;
  // Rebuilt from major and minor so that it compares equal with the dev_t of another node of the
  // same device.
  return makedev(status.stx_rdev_major, status.stx_rdev_minor);
}

std::string CommandName(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  // An exited or unreadable process leaves the name empty, which DescribeHolders shows as "a
  // process". getline drops the trailing newline.
  std::getline(comm, name);
  return name;
}

// Whether process `pid` has `device` open on a descriptor other than `skipFd`.
bool Holds(int pid, dev_t device, int skipFd) {
  const std::string fdPath = "/proc/" + std::to_string(pid) + "/fd";
  const Directory descriptors(::opendir(fdPath.c_str()));
  if (!descriptors) return false;  // gone, or not ours to read
  const int directory = ::dirfd(descriptors.get());
  while (const dirent* entry = ::readdir(descriptors.get())) {
    const std::optional<int> fd = Number(entry->d_name);
    if (!fd || *fd == skipFd) continue;
    // A descriptor that is not a character device gives an empty optional, which never equals
    // `device`.
    if (CharacterDevice(directory, entry->d_name) == device) return true;
  }
  return false;
}

}  // namespace

std::vector<PortHolder> FindPortHolders(const std::string& device, int ownFd) {
  std::vector<PortHolder> holders;
  // A missing path or one that is not a character device ends the search with no holders.
  const std::optional<dev_t> wanted = CharacterDevice(AT_FDCWD, device.c_str());
  if (!wanted) return holders;
  const Directory processes(::opendir("/proc"));
  if (!processes) return holders;
  const int self = static_cast<int>(::getpid());
  while (const dirent* entry = ::readdir(processes.get())) {
    const std::optional<int> pid = Number(entry->d_name);
    if (!pid) continue;
    // Only this process's own entry skips `ownFd`. Other processes pass -1, which no descriptor
    // entry parses to.
    if (Holds(*pid, *wanted, *pid == self ? ownFd : -1))
      holders.push_back({*pid, CommandName(*pid)});
  }
  return holders;
}

Phrase DescribeHolders(const std::vector<PortHolder>& holders) {
  constexpr std::size_t kNamed = 4;  // a line, not a process list
  const int self = static_cast<int>(::getpid());
  Phrase text;
  for (std::size_t index = 0; index < holders.size(); ++index) {
    // Stops at the fifth holder. With six holders, for example, the first four are joined and "and
    // 2 more" follows.
    if (index == kNamed) {
      return Phrase("PortHolders", "%1 and %2 more")
          .Arg(std::move(text))
          .Arg(std::to_string(holders.size() - kNamed));
    }
    const PortHolder& holder = holders[index];
    Phrase name =
        holder.name.empty() ? Phrase("PortHolders", "a process") : Phrase::AsItIs(holder.name);
    Phrase one = (holder.pid == self ? Phrase("PortHolders", "%1 (pid %2, this program)")
                                     : Phrase::Joined("%1 (pid %2)"))
                     .Arg(std::move(name))
                     .Arg(std::to_string(holder.pid));
    // The first holder starts the text, and each later one is appended after ", ".
    text = text.Empty() ? std::move(one)
                        : Phrase::Joined("%1, %2").Arg(std::move(text)).Arg(std::move(one));
  }
  return text;
}
