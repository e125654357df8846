/*
 * Loads a firmware file into the Generico as the window would, through a headless window, or
 * through the station's board loader when a board value is asked for. It then plans a download to
 * the modem target and reports the present areas, the writes of that plan, its ticks and time, and
 * any warnings, as text or as one compact JSON line. With a board value, it also finds every
 * packet of the plan that carries a piece of that value and where those bytes fall in the whole
 * stream. The plan, the warnings and the unit's writes are all built only after the read has
 * filled the Generico, and both outputs read the same three.
 */
#include "cli/InfoCommand.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli/CommandLine.h"
#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "image/LoadReport.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "prepare/HexText.h"
#include "station/OfflineUnit.h"
#include "station/UnitPlacement.h"

namespace {

// The programmer profile whose modem target and timings the plan is built from.
constexpr const ProgrammerProfile& kProgrammer = kQz20Programmer;

// Lowercase hex of the SHA-256 digest, always 64 characters, so an area's data can be compared
// across runs; empty data still gives a digest.
std::string Sha256(const std::vector<std::uint8_t>& data) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(data.data(), static_cast<qsizetype>(data.size())), QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

// Each row becomes an array of its byte values, 0 to 255, in the order sent.
QJsonArray JsonRows(const std::vector<TableRow>& rows) {
  QJsonArray array;
  for (const TableRow& row : rows) {
    QJsonArray values;
    for (const std::uint8_t value : row) values.append(value);
    array.append(values);
  }
  return array;
}

// Milliseconds shown as seconds with two decimals: 1500 gives "1.50 s".
std::string Seconds(std::int64_t milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(milliseconds) / 1000.0);
  return text;
}

// The dropped-data descriptions come first; the refusal is added on the same LeadingAreas test
// that sets download_allowed in the JSON report.
std::vector<std::string> Warnings(const ImageReadResult& result, const DownloadPlan& plan) {
  std::vector<std::string> warnings = DescribeDropped(result.dropped);
  if (!plan.LeadingAreas()) {
    warnings.push_back(
        "The present areas are not the leading ones (an area before a present one is "
        "absent): a download of this image is refused.");
  }
  return warnings;
}

QJsonArray JsonTexts(const std::vector<std::string>& texts) {
  QJsonArray array;
  for (const std::string& text : texts) array.append(QString::fromStdString(text));
  return array;
}

// Bytes sent before area `index`'s own first byte: 0 for an area that begins
// on a page.
std::int64_t PaddingOf(const DroppedDataList& report, int index) {
  // The first entry for the area wins; an area with no entry has no padding.
  for (const AreaPadding& padding : report.padding) {
    if (padding.area == index) return padding.bytes;
  }
  return 0;
}

// A piece of a board's value in one write of the download.
struct UnitWrite {
  FieldInPacket piece;
  std::int64_t write = 0;  // 1-based, FrameB first
  std::int64_t tick = 0;
  std::int64_t streamOffset =
      0;  // of the piece's first byte in the whole stream, as capture writes it
};

// Walks the plan's writes in order, counting them from 1 and summing each write's byte count, so
// `offset` is always the stream position of the current write's first byte. A piece matches only a
// Packet write with its area, page and packet. Example: if FrameB is 5 bytes and the next row 8, a
// matching third write starts at stream byte 13, and a piece at offset 4 in it starts at 17.
// Results follow plan order, then piece order.
std::vector<UnitWrite> UnitWrites(const Generico& generico, const DownloadPlan& plan,
                                  const BoardUnit& unit) {
  std::vector<UnitWrite> found;
  const std::vector<FieldInPacket> pieces =
      PacketsHoldingField(generico.MemoryAreas, unit.address, unit.bytes.size());
  std::int64_t offset = 0;
  std::int64_t number = 0;
  for (const PlannedWrite& write : plan.Writes()) {
    ++number;
    for (const FieldInPacket& piece : pieces) {
      if (write.kind == PlannedWrite::Kind::Packet && write.index == piece.area &&
          write.page == piece.page && write.packet == piece.packet) {
        found.push_back({piece, number, write.tick, offset + piece.offset});
      }
    }
    // Advanced after matching, so the match above used the start of this write, not of the next.
    offset += static_cast<std::int64_t>(plan.BytesOf(write).size());
  }
  return found;
}

// At least six uppercase hex digits, zero-padded: 8000 gives "0x001F40"; larger addresses get more
// digits.
std::string HexAddress(std::int64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(address));
  return text;
}

// Ranges are inclusive, hence the -1: a 4-byte piece at offset 10 prints as bytes 10 to 13.
void PrintUnitText(const BoardUnit& unit, const std::vector<UnitWrite>& writes, std::ostream& out) {
  out << "\nValue '" << unit.value << "' (" << unit.format << ") at " << HexAddress(unit.address)
      << ": " << HexText(unit.bytes) << '\n';
  for (const UnitWrite& write : writes) {
    out << "  " << write.piece.bytes << (write.piece.bytes == 1 ? " byte" : " bytes")
        << " in packet " << write.piece.packet << " of page " << write.piece.page << " of area "
        << write.piece.area << " (its bytes " << write.piece.offset << " to "
        << write.piece.offset + write.piece.bytes - 1 << "): write " << write.write << ", tick "
        << write.tick << ", bytes " << write.streamOffset << " to "
        << write.streamOffset + write.piece.bytes - 1 << " of the stream\n";
  }
}

// The 64-bit values are cast to qint64 so QJsonValue takes them as numbers; `offset` is the
// piece's place in its packet, `field_offset` its place in the value.
QJsonObject UnitJson(const BoardUnit& unit, const std::vector<UnitWrite>& writes) {
  QJsonArray packets;
  for (const UnitWrite& write : writes) {
    packets.append(QJsonObject{{"area", write.piece.area},
                               {"page", static_cast<qint64>(write.piece.page)},
                               {"packet", write.piece.packet},
                               {"offset", write.piece.offset},
                               {"bytes", write.piece.bytes},
                               {"field_offset", static_cast<qint64>(write.piece.fieldOffset)},
                               {"write", static_cast<qint64>(write.write)},
                               {"tick", static_cast<qint64>(write.tick)},
                               {"stream_offset", static_cast<qint64>(write.streamOffset)}});
  }
  return {{"value", QString::fromStdString(unit.value)},
          {"address", static_cast<qint64>(unit.address)},
          {"format", QString::fromStdString(unit.format)},
          {"bytes", QString::fromStdString(HexText(unit.bytes))},
          {"packets", packets}};
}

// Only present areas are listed, each under its own slot index, so an absent area shows as a gap
// in the indexes. The unit object is added only when a board value was asked for.
void PrintJson(const std::string& fileName, const Generico& generico, const ImageReadResult& result,
               const DownloadPlan& plan, const std::vector<std::string>& warnings,
               const std::optional<BoardUnit>& unit, const std::vector<UnitWrite>& unitWrites,
               std::ostream& out) {
  QJsonArray areas;
  // Areas are visited by slot, so the JSON order matches the plan's area numbering.
  for (int index = 0; index < kAreaCount; ++index) {
    const MemoryArea& area = generico.MemoryAreas[index];
    if (!area.IsPresent()) continue;
    QJsonObject entry;
    entry["index"] = index;
    entry["start"] = static_cast<qint64>(area.startAddress);
    entry["count"] = static_cast<qint64>(area.byteCount);
    entry["pages"] = static_cast<qint64>(PageCountOf(area.byteCount));
    entry["sha256"] = QString::fromStdString(Sha256(area.data));
    entry["padding"] = static_cast<qint64>(PaddingOf(result.dropped, index));
    areas.append(entry);
  }

  QJsonObject report;
  report["file"] = QString::fromStdString(fileName);
  report["areas"] = areas;
  report["target"] = plan.Target();
  report["default_rows"] = JsonRows(plan.RowsSent(PlannedWrite::Kind::DefaultRow));
  report["rows"] = JsonRows(plan.RowsSent(PlannedWrite::Kind::Row));
  report["packets"] = static_cast<qint64>(plan.CountOf(PlannedWrite::Kind::Packet));
  report["ticks"] = static_cast<qint64>(plan.Ticks());
  report["milliseconds"] = static_cast<qint64>(plan.Milliseconds());
  // Same test as the refusal warning, so this flag and that warning always agree.
  report["download_allowed"] = plan.LeadingAreas();
  report["notes"] = JsonTexts(DescribePadding(result.dropped));
  report["warnings"] = JsonTexts(warnings);
  if (unit) report["unit"] = UnitJson(*unit, unitWrites);
  out << QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString() << '\n';
}

// Prints one line per FrameB, default row and row in plan order; packets and FrameA are not listed
// one by one but counted after their area's row, and any other kind of write is skipped in the
// loop.
void PrintText(const std::string& fileName, const Generico& generico, const ImageReadResult& result,
               const DownloadPlan& plan, const std::vector<std::string>& warnings,
               std::ostream& out) {
  out << "File: " << fileName << '\n';
  const std::vector<std::string> areas = DescribeAreas(generico.MemoryAreas);
  if (areas.empty()) out << "No area: the file holds no data to download.\n";
  for (const std::string& area : areas) out << area << '\n';
  for (const std::string& note : DescribePadding(result.dropped)) out << note << '\n';

  using Kind = PlannedWrite::Kind;
  out << "\nA download from the window (target " << plan.Target() << ") sends:\n";
  for (const PlannedWrite& write : plan.Writes()) {
    const int index = write.index;
    if (write.kind == Kind::FrameB) {
      out << "  FrameB          " << HexText(plan.BytesOf(write)) << '\n';
    } else if (write.kind == Kind::DefaultRow) {
      out << "  default row " << index << "   " << HexText(plan.BytesOf(write)) << '\n';
    } else if (write.kind == Kind::Row) {
      // CountOf with an index counts only that area's writes; FrameA is named only when the area
      // has at least one.
      out << "  row " << index << "           " << HexText(plan.BytesOf(write)) << "  then "
          << plan.CountOf(Kind::Packet, index) << " packets of area " << index
          << (plan.CountOf(Kind::FrameA, index) > 0 ? " and FrameA" : "") << '\n';
    }
  }
  out << "Packets: " << plan.CountOf(Kind::Packet) << '\n';
  out << "Ticks: " << plan.Ticks() << " of " << plan.TickMilliseconds() << " ms, "
      << Seconds(plan.Milliseconds()) << '\n';
  for (const std::string& warning : warnings) out << "Warning: " << warning << '\n';
}

}  // namespace

// Without a unit the file is read directly. With one, the station config places the board value:
// an image that loaded but gave no unit ends here with the loader's own error and exit status, and
// any other load goes on to CompleteImageRead. Any read status other than loaded returns
// kExitFile; otherwise kExitOk, whatever the warnings say.
int RunInfo(const InfoOptions& options, Generico& generico, std::ostream& out, std::ostream& err) {
  const std::string& fileName = options.firmware;
  HeadlessWindow window;
  std::optional<BoardUnit> unit;
  ImageReadResult result;
  if (options.unit.empty()) {
    result = ImageRead(generico, window, fileName);
  } else {
    OfflineImage board = LoadImageForBoard(fileName, options.config, options.unit);
    if (board.load.image && !board.unit) {
      err << "qz20-cli info: " << board.error << '\n';
      return board.exitStatus;
    }
    unit = board.unit;
    result = CompleteImageRead(generico, window, std::move(board.load));
  }
  if (result.status != kImageReadLoaded) {
    err << "errore lettura: " << result.failure.Describe() << '\n';
    return kExitFile;
  }
  // A download from a front end always concerns "Modem".
  const DownloadPlan plan = PlanDownload(generico, kProgrammer.modemTarget, kProgrammer);
  const std::vector<std::string> warnings = Warnings(result, plan);
  // Empty when no board value was asked for, so both outputs skip the unit part.
  const std::vector<UnitWrite> unitWrites =
      unit ? UnitWrites(generico, plan, *unit) : std::vector<UnitWrite>{};
  if (options.json) {
    PrintJson(fileName, generico, result, plan, warnings, unit, unitWrites, out);
  } else {
    PrintText(fileName, generico, result, plan, warnings, out);
    if (unit) PrintUnitText(*unit, unitWrites, out);
  }
  return kExitOk;
}
