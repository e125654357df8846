#pragma once

#include <string>

// A symlink to the device, so that the host can be given a fixed name.
class DeviceLink {
 public:
  DeviceLink() = default;
  ~DeviceLink() { Remove(); }
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Replaces a symlink left by an earlier run, never any other file. Returns
  // false with the reason in `error`.
  bool Make(const std::string& path, const std::string& device, std::string& error);
  // Removes the link while it still points to our device.
  void Remove();

 private:
  std::string path_;
  std::string device_;
};
