/*
 * Creates a uniquely named directory in the system temp folder with mkdtemp and removes it, with
 * its contents, on destruction. Files in it are read and written whole, as raw bytes. RunShell
 * turns the wait status of system() into an exit code.
 */
#include "tests/support/TempDir.h"

#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qz20-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern becomes the created path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  const std::string file = (path_ / name).string();
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  // A command ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
