/*
 * Builds one board's value for a dry run from the station file's [unit] section and a value the
 * operator gives, then lays its bytes into a loaded image. UnitFromStationFile checks four things
 * in order: the station file reads, it has a [unit] section, the value encodes in its format, and
 * the field fits the image. LoadImageForBoard looks for a unit only once the image has loaded, and
 * patches the image's areas only when a unit comes back.
 */
#include "station/OfflineUnit.h"

#include "control/ExitStatus.h"
#include "station/StationFile.h"
#include "station/UnitPlacement.h"

OfflineUnit UnitFromStationFile(const std::string& stationFile, const std::string& value,
                                const LoadedImage& image) {
  const StationFileRead read = ReadStationFile(stationFile);
  if (!read.setup) return {std::nullopt, read.error, kExitUsage};
  if (!read.setup->unit) {
    return {std::nullopt,
            stationFile + ": no [unit] section: the station gives no board a value of its own",
            kExitUsage};
  }
  const UnitSetup& setup = *read.setup->unit;
  const UnitEncoding encoding = EncodeUnit(setup.format, value);
  // A value that does not fit its format is a usage error. A field that does not fit the image is
  // a refusal, with its own exit status.
  if (!encoding.Fits()) return {std::nullopt, "--unit: " + encoding.error, kExitUsage};
  if (const std::optional<std::string> problem =
          UnitFieldProblem(image, setup.address, setup.format.Bytes())) {
    return {std::nullopt, stationFile + " [unit]: " + *problem, kExitRefused};
  }
  BoardUnit unit;
  unit.value = value;
  unit.address = setup.address;
  unit.format = setup.format.Name();
  unit.bytes = encoding.bytes;
  return {std::move(unit), {}, kExitOk};
}

OfflineImage LoadImageForBoard(const std::string& firmware, const std::string& stationFile,
                               const std::string& value) {
  OfflineImage offline{LoadImageFile(firmware), std::nullopt, {}, kExitOk};
  // When the image does not load, the result goes back as it is. No unit is looked for, and error
  // and exitStatus keep their empty and ok values.
  if (!offline.load.image) return offline;
  OfflineUnit unit = UnitFromStationFile(stationFile, value, *offline.load.image);
  if (!unit.unit) {
    offline.error = unit.error;
    offline.exitStatus = unit.exitStatus;
    return offline;
  }
  // The image's areas are patched only after every check has passed, so a refused value leaves the
  // loaded image untouched.
  PatchUnit(offline.load.image->areas, unit.unit->address, unit.unit->bytes);
  offline.unit = std::move(unit.unit);
  return offline;
}
