// Feeds arbitrary text through the whole load as the window runs it: line
// decoding and checks, placement, the tables of every target and the packets
// of every present area. A crash, a sanitizer report, or a broken property of
// LoadProperties.h fails the run: bytes of S2 records that are neither placed
// nor reported, packets that do not carry exactly their area's bytes, or a
// one-character damage of a data line that changes the image in silence.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "fuzz/LoadProperties.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"

namespace {

// Each mutant is a whole load of the input again: the damage check of one input
// reads at most about this many bytes, and tries at most kMaxMutations changes.
constexpr std::size_t kMutationWork = 2 << 20;
constexpr std::size_t kMaxMutations = 64;

[[noreturn]] void Broken(const char* property, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", property, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ImageFileLoad load = load_properties::LoadText(text);
  if (!load.image) return 0;
  if (auto fault = load_properties::CheckLoad(text, *load.image)) Broken("load", *fault);

  Generico generico;
  HeadlessWindow window;
  generico.InitFrameA();
  const ImageReadResult result = CompleteImageRead(generico, window, std::move(load));
  if (result.status != kImageReadLoaded) Broken("load", "a loaded image was not taken");
  for (int target = 0; target < kQz20Programmer.targetCount; ++target) {
    generico.BuildTargetTable(target);
    // Every planned write has its bytes: a walk reads them all.
    if (PlanDownload(generico, target).ByteCount() <= 0) Broken("plan", "nothing planned");
  }
  if (auto fault = load_properties::CheckPackets(generico)) Broken("packets", *fault);

  // Which mutations of a large input are tried follows from its size, so that
  // inputs of different sizes cover different characters.
  const std::size_t budget = std::min(kMaxMutations, kMutationWork / (size + 1));
  if (auto fault = load_properties::CheckDataLineDamage(text, budget, size * 7919)) {
    Broken("damage", *fault);
  }
  return 0;
}
