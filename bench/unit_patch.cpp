// The cost of giving one board its own value: the copy of the image with the
// value laid in and the SHA-256 of the areas it touches (what a station does
// per board, before the board's first byte), next to the time of the board's
// download at the programmer's pace.
#include <chrono>
#include <cstdio>

#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "station/BoardUnits.h"
#include "station/StationFirmware.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qz20-bench-unit-patch FILE.mot ADDRESS\n");
    return 1;
  }
  const FirmwareRead read = ReadStationFirmware(argv[1], {}, false);
  if (!read.firmware) {
    std::fprintf(stderr, "%s\n", read.error.c_str());
    return 2;
  }
  const StationFirmware& firmware = *read.firmware;
  BoardUnit unit{"1000", "000003e8", std::stoll(argv[2], nullptr, 0), "u32be", {0, 0, 3, 0xE8}};

  constexpr int kBoards = 200;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::size_t bytes = 0;
  for (int board = 0; board < kBoards; ++board) {
    unit.bytes[3] = static_cast<std::uint8_t>(board);
    const BoardImage image = ImageForBoard(firmware, unit);
    bytes += image.areas.size();
  }
  const double patchMs =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kBoards;

  // What the slot does with either image: load it and cut its packets.
  Generico generico;
  HeadlessWindow window;
  const auto loadStart = Clock::now();
  for (int board = 0; board < kBoards / 10; ++board) {
    if (CompleteImageRead(generico, window, {firmware.image, {}}).status != kImageReadLoaded) {
      std::fprintf(stderr, "the image does not load\n");
      return 2;
    }
  }
  const double loadMs =
      std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count() / (kBoards / 10);
  const std::int64_t roundMs = PlanDownload(generico, kQz20Programmer.modemTarget).Milliseconds();
  std::int64_t imageBytes = 0;
  for (const MemoryArea& area : firmware.image.areas)
    imageBytes += static_cast<std::int64_t>(area.data.size());
  std::printf(
      "image_bytes %lld patch_ms_per_board %.3f load_and_packetize_ms %.3f download_ms %lld "
      "patch_share_of_download %.5f (%zu)\n",
      static_cast<long long>(imageBytes), patchMs, loadMs, static_cast<long long>(roundMs),
      patchMs / static_cast<double>(roundMs), bytes);
  return 0;
}
