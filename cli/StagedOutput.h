#pragma once

#include <string>

// An output file that is whole or untouched: the bytes go to a staging file
// beside it, which replaces it only once they are all written. Until then, and
// on any failure, the file keeps what it held. A symlink keeps pointing where it
// did, and the file it points to is the one replaced; a file that is not a
// regular one (/dev/null, a pipe) is written in place.
class StagedOutput {
 public:
  explicit StagedOutput(std::string target);
  ~StagedOutput();  // removes the staging file unless committed
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Makes the staging file; false with the reason in `error`.
  bool Prepare(std::string& error);
  // Where the bytes go.
  const std::string& WritePath() const { return writePath_; }
  // False when the bytes go straight to the target.
  bool Staged() const { return staged_; }
  // Puts the written file in place of the target; false with the reason.
  bool Commit(std::string& error);

 private:
  std::string target_;
  std::string writePath_;
  bool staged_ = false;
  bool committed_ = false;
};
