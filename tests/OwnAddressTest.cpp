// Every byte at its own address, end to end: qz20-cli download puts a file on
// the wire and the virtual programmer rebuilds each area at the address its
// row gives, then compares it with the file byte by byte.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>

#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Sha256(const std::vector<std::uint8_t>& data) {
  return QCryptographicHash::hash(QByteArrayView(data.data(), static_cast<qsizetype>(data.size())),
                                  QCryptographicHash::Sha256)
      .toHex();
}

class OwnAddress : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

  // Downloads `file` into a virtual programmer that expects `expected`;
  // returns the programmer's report once its session is over.
  QJsonObject DownloadInto(const std::string& file, const std::string& expected, int& simExitCode) {
    SimProcess sim(QZ20_SIM, {"--report", Q(Path("report.json")), "--expect", Q(expected)});
    const ProgramRun cli = RunProgram(
        QZ20_CLI, {"download", Q(file), "--port", Q(sim.Device()), "--log", Q(Path("log.jsonl"))});
    EXPECT_TRUE(cli.ended);
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    simExitCode = sim.Finish(true);
    return ReadSimReport(Path("report.json"));
  }

  TempDir dir;
  // Code from 0x8000, and reset vectors in the last 64 bytes below 0x10000:
  // area 1 begins at 0xFFC0, inside page 0xFF.
  const std::vector<std::uint8_t> vectors = mot::BytesAt(0xFFC0, 64);
  const std::vector<std::string> code = mot::Run(0x8000, 0x8200, 32);
};

// The device is told page 0xFF and puts area 1's first byte at 0xFF00: the
// area goes out from there, 0xFF before the vectors, and each vector lands at
// its own address, 0xFFFE included.
TEST_F(OwnAddress, ResetVectorsInsideAPageLandAtTheirAddresses) {
  std::vector<std::string> lines = code;
  lines.push_back(mot::S2(0xFFC0, {vectors.begin(), vectors.begin() + 32}));
  lines.push_back(mot::S2(0xFFE0, {vectors.begin() + 32, vectors.end()}));
  const std::string file = dir.Write("fw.mot", mot::File(lines));

  int simExitCode = -1;
  const QJsonObject report = DownloadInto(file, file, simExitCode);
  EXPECT_TRUE(report["expect"]["match"].toBool())
      << report["expect"]["differences"].toArray().first().toString().toStdString();
  const QJsonObject area1 = report["areas"].toArray()[1].toObject();
  EXPECT_EQ(area1["start"].toInteger(), 0xFF00);
  EXPECT_EQ(area1["count"].toInteger(), 256);
  std::vector<std::uint8_t> page(256, 0xFF);
  std::copy(vectors.begin(), vectors.end(), page.begin() + 0xC0);
  EXPECT_EQ(area1["sha256"].toString(), Sha256(page));
}

// What was sent before for such a file, area 1's bytes from the start of its
// page, is what a file holding them at 0xFF00 sends: the programmer that
// expects the vectors at 0xFFC0 says where they landed instead of "match".
TEST_F(OwnAddress, AShiftedAreaIsADifference) {
  std::vector<std::string> meant = code;
  meant.push_back(mot::S2(0xFFC0, {vectors.begin(), vectors.begin() + 32}));
  meant.push_back(mot::S2(0xFFE0, {vectors.begin() + 32, vectors.end()}));
  std::vector<std::string> shifted = code;
  shifted.push_back(mot::S2(0xFF00, {vectors.begin(), vectors.begin() + 32}));
  shifted.push_back(mot::S2(0xFF20, {vectors.begin() + 32, vectors.end()}));

  int simExitCode = -1;
  const QJsonObject report = DownloadInto(dir.Write("shifted.mot", mot::File(shifted)),
                                          dir.Write("meant.mot", mot::File(meant)), simExitCode);
  EXPECT_EQ(simExitCode, 1);
  EXPECT_FALSE(report["expect"]["match"].toBool());
  QStringList differences;
  for (const QJsonValue& difference : report["expect"]["differences"].toArray()) {
    differences << difference.toString();
  }
  EXPECT_EQ(differences,
            (QStringList{"area 1: 64 bytes, the file has 256",
                         "area 1: 256 of 256 addresses differ, the first 0x00FF00: the device has "
                         "0x" +
                             QString::number(vectors[0], 16).toUpper().rightJustified(2, '0') +
                             ", the file 0xFF"}));
}

}  // namespace
