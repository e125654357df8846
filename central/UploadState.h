#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How far the central record has a log: a small file beside the log
// (LOG.uploaded), replaced whole and synced after each batch that the
// database has taken. It names the log file by device and inode, so that a
// new log at the same path (a rotation) starts from its beginning, and the
// record_id of the line that ends at the offset, so that a log that was
// rewritten under the same inode is never skipped: the upload then starts
// again from the beginning, and the conflict rule on record_id stores
// nothing twice.
struct UploadState {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t offset = 0;  // the bytes of the log that are in the database
  std::string recordId;     // of the line that ends at offset; empty at 0
};

std::string UploadStatePath(const std::string& logPath);

// The state kept beside the log; nothing when there is none or it cannot be
// read (the upload then starts at the beginning).
std::optional<UploadState> ReadUploadState(const std::string& logPath);

// Replaces the state whole: written beside it, synced, renamed over it, and
// the folder synced. Why it failed, or nothing.
std::optional<std::string> WriteUploadState(const std::string& logPath, const UploadState& state);
