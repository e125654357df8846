#pragma once

#include <memory>
#include <string>

#include "serial/SerialLink.h"

// A link that does all its work through another, and tells what became of
// each operation as that one does: the base of links that add something to
// some operations (a gate, a measure, a port opened ahead).
class ForwardingLink : public SerialLink {
 public:
  explicit ForwardingLink(std::unique_ptr<SerialLink> link) : link_(std::move(link)) {}

  bool OpenPort(const std::string& deviceName, const std::string& settings) override;
  void ClosePort() override { link_->ClosePort(); }
  std::string ReadPort() override { return link_->ReadPort(); }
  bool FlushPort() override;
  std::string DescribePort(const std::string& deviceName) const override {
    return link_->DescribePort(deviceName);
  }
  std::string DevicePath(const std::string& deviceName) const override {
    return link_->DevicePath(deviceName);
  }
  bool WaitForInput(int milliseconds) override { return link_->WaitForInput(milliseconds); }
  bool RenewOpen() override { return link_->RenewOpen(); }

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override;
  SerialLink& Forwarded() { return *link_; }

 private:
  std::unique_ptr<SerialLink> link_;
};
