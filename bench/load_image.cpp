// Loads and packetizes one firmware file as the window does, then reports the
// wall time and the peak resident memory of the whole process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "prepare/Generico.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qz20-bench-load FILE.mot\n");
    return 1;
  }
  Generico generico;
  HeadlessWindow window;
  const auto start = std::chrono::steady_clock::now();
  const ImageReadResult result = ImageRead(generico, window, argv[1]);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (result.status != kImageReadLoaded) {
    std::fprintf(stderr, "errore lettura: %s\n", result.failure.Describe().c_str());
    return 2;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  long long bytes = 0;
  for (const MemoryArea& area : generico.MemoryAreas) bytes += area.byteCount;
  std::printf("seconds %.4f peak_kib %ld area_bytes %lld\n", elapsed.count(), usage.ru_maxrss,
              bytes);
  return 0;
}
