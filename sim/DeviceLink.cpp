/*
 * Makes a symlink at a fixed path to the device and removes it again. Make remembers the path and
 * its target, and Remove, which the destructor also runs, deletes the link only while it still
 * points there.
 */
#include "sim/DeviceLink.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool DeviceLink::Make(const std::string& path, const std::string& device, std::string& error) {
  std::error_code failure;
  const fs::file_status status = fs::symlink_status(path, failure);
  if (fs::is_symlink(status)) {
    fs::remove(path, failure);
  } else if (fs::exists(status)) {
    error = "--link " + path + ": a file that is not a symlink is in the way";
    return false;
  }
  fs::create_symlink(device, path, failure);
  if (failure) {
    error = "--link " + path + ": " + failure.message();
    return false;
  }
  path_ = path;
  device_ = device;
  return true;
}

void DeviceLink::Remove() {
  if (path_.empty()) return;
  std::error_code failure;
  // A link that was repointed since Make is left in place.
  if (fs::read_symlink(path_, failure) == device_ && !failure) fs::remove(path_, failure);
  path_.clear();
}
