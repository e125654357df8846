#include "log/HashedImageLoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The file as the loader reads it: every byte read is hashed on its way.
struct HashingSource {
  int descriptor = -1;
  QCryptographicHash hash{QCryptographicHash::Sha256};
};

ssize_t ReadAndHash(void* cookie, char* buffer, std::size_t size) {
  auto& source = *static_cast<HashingSource*>(cookie);
  ssize_t got = 0;
  do {
    got = ::read(source.descriptor, buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got > 0) source.hash.addData(QByteArrayView(buffer, got));
  return got;
}

int CloseSource(void* cookie) { return ::close(static_cast<HashingSource*>(cookie)->descriptor); }

HashedImageLoad Failed(const std::string& fileName, std::int64_t line, Phrase reason) {
  return {{std::nullopt, {fileName, line, std::move(reason)}}, {}};
}

Phrase CannotOpen(int error) {
  return Phrase("ImageFile", "cannot open: %1").Arg(std::strerror(error));
}

}  // namespace

HashedImageLoad LoadHashedImageFile(const std::string& fileName) {
  HashingSource source;
  source.descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (source.descriptor < 0) return Failed(fileName, 0, CannotOpen(errno));
  struct stat status {};
  if (::fstat(source.descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(source.descriptor);
    return Failed(fileName, 0, Phrase("ImageFile", "is a directory, not a file"));
  }

  const cookie_io_functions_t functions{ReadAndHash, nullptr, nullptr, CloseSource};
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
      ::fopencookie(&source, "rb", functions), &std::fclose);
  if (!stream) {
    const int error = errno;
    ::close(source.descriptor);
    return Failed(fileName, 0, CannotOpen(error));
  }
  HashedImageLoad hashed{LoadImageStream(stream.get(), fileName), {}};
  if (!hashed.load.image) return hashed;

  // A load that succeeds has read the file to its end; should anything be
  // left, it is hashed too, so that the digest is always the whole file's.
  char rest[4096];
  while (std::fread(rest, 1, sizeof rest, stream.get()) > 0) {
  }
  if (std::ferror(stream.get())) {
    return Failed(fileName, 0, Phrase("ImageFile", "cannot read: %1").Arg(std::strerror(errno)));
  }
  hashed.sha256 = source.hash.result().toHex().toStdString();
  return hashed;
}
