// Every download of qz20-cli goes on record, against the virtual programmer on
// a pseudo-terminal; qz20-cli log reads the record back.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/LogRecords.h"
#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The test's own environment, without the log that the test run sets.
QProcessEnvironment Environment(const QStringList& settings = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QZ20_LOG");
  for (const QString& setting : settings) {
    environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
  }
  return environment;
}

ProgramRun Cli(const QStringList& arguments, const QStringList& environment = {}) {
  return RunProgram(QZ20_CLI, arguments, {Environment(environment), {}});
}

class CliRecord : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (dir.Path() / name).string(); }
  QStringList ReportTo(const char* name) const { return {"--report", Q(Path(name))}; }

  TempDir dir;
};

// A sent download: its start and its end name the port as given and the
// device it leads to, the file with the SHA-256 that sha256sum gives, the
// areas the programmer received, and every byte that reached the wire.
TEST_F(CliRecord, ASentDownloadLeavesItsStartAndItsEnd) {
  const std::string file = Path("fw.mot");
  ASSERT_TRUE(MakeThreeAreaFile(file));
  ASSERT_EQ(Cli({"capture", Q(file), "-o", Q(Path("wire.bin"))}).exitCode, 0);
  const auto wireBytes = static_cast<qint64>(std::filesystem::file_size(Path("wire.bin")));
  const std::string programmer = Path("programmer");
  SimProcess sim(QZ20_SIM, ReportTo("report.json") + QStringList{"--link", Q(programmer)});
  ASSERT_FALSE(sim.Device().empty());

  const ProgramRun run =
      Cli({"download", Q(file), "--port", Q(programmer), "--log", Q(Path("log.jsonl"))});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(sim.Finish(true), 0);
  const QJsonArray received = ReadSimReport(Path("report.json"))["areas"].toArray();

  const std::vector<QJsonObject> records = ReadLogRecords(Path("log.jsonl"));
  ASSERT_EQ(records.size(), 2u) << run.err;
  for (const QJsonObject& record : records) {
    SCOPED_TRACE(record["event"].toString().toStdString());
    EXPECT_EQ(record["front_end"], "download");
    EXPECT_EQ(record["slot"], 1);
    EXPECT_EQ(record["round"], 1);
    EXPECT_EQ(record["port"], Q(programmer));
    EXPECT_EQ(record["port_resolved"], Q(sim.Device()));
    EXPECT_TRUE(record["usb_serial"].isNull());  // a pseudo-terminal has none
    EXPECT_EQ(record["file"], Q(file));
    EXPECT_EQ(record["file_sha256"], Q(Sha256Sum(file)));
    const QJsonArray areas = record["areas"].toArray();
    ASSERT_EQ(areas.size(), received.size());
    for (qsizetype area = 0; area < areas.size(); ++area) {
      EXPECT_EQ(areas[area]["start"], received[area]["start"]);
      EXPECT_EQ(areas[area]["bytes"], received[area]["count"]);
      EXPECT_EQ(areas[area]["sha256"], received[area]["sha256"]);
    }
  }
  EXPECT_EQ(records[0]["event"], "start");
  EXPECT_EQ(records[1]["event"], "end");
  EXPECT_EQ(records[1]["download_id"], records[0]["download_id"]);
  EXPECT_EQ(records[1]["result"], "sent");
  EXPECT_EQ(records[1]["reason"], "");
  EXPECT_EQ(records[1]["bytes"].toInteger(), wireBytes);
}

// A programmer pulled mid-download: the end says so, with the reason the
// operator read.
TEST_F(CliRecord, APulledProgrammerLeavesAFailedEndWithItsReason) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 3000, 32)));
  SimProcess sim(QZ20_SIM, ReportTo("report.json") + QStringList{"--hangup-after", "600"});
  const ProgramRun run =
      Cli({"download", Q(file), "--port", Q(sim.Device())}, {"QZ20_LOG=" + Q(Path("log.jsonl"))});
  EXPECT_EQ(run.exitCode, 4) << run.err;
  sim.Finish(true);

  const std::vector<QJsonObject> records = ReadLogRecords(Path("log.jsonl"));
  ASSERT_EQ(records.size(), 2u) << run.err;
  EXPECT_EQ(records[1]["result"], "write_failed");
  const std::string reason = records[1]["reason"].toString().toStdString();
  EXPECT_FALSE(reason.empty());
  EXPECT_NE(run.err.find(reason), std::string::npos) << reason << "\n" << run.err;
}

// A log that was named must take every download, or nothing is sent, not even
// the "V" of the search; the default log only warns, once, and the download
// goes on.
TEST_F(CliRecord, ALogThatCannotBeWrittenRefusesOnlyWhenItWasNamed) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 300, 32)));
  const QString underAFile = Q(dir.Write("not-a-folder", "")) + "/log.jsonl";
  const struct {
    const char* name;
    QStringList options;
    QStringList environment;
    int exitCode;
    const char* says;
  } cases[] = {
      {"--log", {"--log", underAFile}, {}, 6, "Nothing was sent"},
      {"QZ20_LOG", {}, {"QZ20_LOG=" + underAFile}, 6, "Nothing was sent"},
      {"the default log",
       {},
       {"XDG_DATA_HOME=" + Q(Path("not-a-folder"))},
       0,
       "The download goes on without a record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(QZ20_SIM, ReportTo("report.json") + QStringList{"--expect", Q(file)});
    const ProgramRun run =
        Cli(QStringList{"download", Q(file), "--port", Q(sim.Device())} + c.options, c.environment);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(Path("not-a-folder")), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("cannot write the log"), run.err.rfind("cannot write the log"));
    sim.Finish(true);
    const QJsonObject report = ReadSimReport(Path("report.json"));
    if (c.exitCode == 0) {
      EXPECT_TRUE(report["expect"].toObject()["match"].toBool());
    } else {
      EXPECT_EQ(report["bytes_received"].toInteger(), 0);
    }
  }
}

// One board sent and one failed, read back as text, CSV and JSON, from a file
// named or from QZ20_LOG, for all of it or a time range.
TEST_F(CliRecord, LogSummarisesALog) {
  const std::string log = dir.Write(
      "log.jsonl",
      R"({"event":"start","host":"bench","slot":1,"slot_name":"bench","round":1,"port":"/dev/ttyUSB0","file":"/fw/modem.mot","file_sha256":"ab","session_id":"s","download_id":"d1"}
{"event":"end","host":"bench","slot":1,"slot_name":"bench","round":1,"port":"/dev/ttyUSB0","file":"/fw/modem.mot","file_sha256":"ab","session_id":"s","download_id":"d1","result":"sent","reason":""}
{"event":"start","host":"bench","slot":1,"slot_name":"bench","round":2,"port":"/dev/ttyUSB0","file":"/fw/modem.mot","file_sha256":"ab","session_id":"s","download_id":"d2"}
{"event":"end","host":"bench","slot":1,"slot_name":"bench","round":2,"port":"/dev/ttyUSB0","file":"/fw/modem.mot","file_sha256":"ab","session_id":"s","download_id":"d2","result":"write_failed","reason":"the cable was pulled"}
)");
  const std::string missing = Path("missing.jsonl");
  const struct {
    QStringList arguments;
    QStringList environment;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {{"log", Q(log)},
       {},
       0,
       "Boards: 1 sent, 0 rejected, 1 still held; 2 attempts; first-pass yield 100.0 %\n",
       ""},
      {{"log", Q(log), "--csv"}, {}, 0, "\nall,all,1,0,1,0,2,100.0\n", ""},
      {{"log", Q(log), "--since", "2d", "--until", "2000-01-01"}, {}, 0, "Boards: 0 sent", ""},
      {{"log", Q(log), "--since", "yesterday"}, {}, 64, "", "--since yesterday: give an ISO 8601"},
      {{"log", Q(log), "--json"}, {}, 0, "\"shift\":{", ""},
      {{"log"}, {"QZ20_LOG=" + Q(log)}, 0, "write_failed: the cable was pulled\n", ""},
      {{"log", Q(log), "--json"}, {}, 0, "\"failed\":1,", ""},
      {{"log", Q(missing)}, {}, 2, "", "cannot read the log " + missing},
      {{"log", "--json", Q(missing)}, {}, 2, "\"failure\":\"cannot read the log", ""},
      {{"log", ""}, {}, 64, "", "FILE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ProgramRun run = Cli(c.arguments, c.environment);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    if (c.arguments.contains("--json")) {
      EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).isObject());
    }
  }
}

// Each board label with the value written into it: a retried board holds its
// latest attempt's value, a rejected board keeps the one it was given, and a
// board never given one shows none; in text, CSV and JSON alike.
TEST_F(CliRecord, LogBoardsShowEachBoardsUnitValue) {
  struct Line {
    const char* event;
    int slot;
    const char* id;
    const char* board;
    int attempt;
    const char* unit;    // none: nullptr
    const char* result;  // of an end, or "rejected" for the rejection
  };
  const Line lines[] = {
      {"start", 1, "d1", "SN-1", 1, "1000", ""},
      {"end", 1, "d1", "SN-1", 1, "1000", "write_failed"},
      {"start", 2, "d2", "SN-2", 1, nullptr, ""},
      {"end", 2, "d2", "SN-2", 1, nullptr, "sent"},
      {"start", 1, "d3", "SN-1", 2, "1001", ""},
      {"end", 1, "d3", "SN-1", 2, "1001", "sent"},
      {"start", 2, "d4", "SN-3", 1, "1002", ""},
      {"end", 2, "d4", "SN-3", 1, "1002", "interrupted"},
      {"rejected", 2, "d4", "SN-3", 1, "1002", ""},
  };
  std::string text;
  int second = 0;
  for (const Line& line : lines) {
    QJsonObject record{
        {"time", QString("2026-12-13T06:00:%1.000Z").arg(second++, 2, 10, QChar('0'))},
        {"event", line.event},
        {"host", "pc4"},
        {"station", "line4"},
        {"session_id", "s"},
        {"download_id", line.id},
        {"slot", line.slot},
        {"slot_name", QString("slot %1").arg(line.slot)},
        {"round", line.attempt},
        {"board", line.board},
        {"attempt", line.attempt},
        {"port", QString("/dev/ttyUSB%1").arg(line.slot)},
        {"file", "/fw/modem.mot"},
        {"file_sha256", "ab"}};
    if (line.unit != nullptr) {
      record["unit"] = QJsonObject{{"value", line.unit}, {"address", 65280}, {"format", "u32be"}};
    }
    if (std::string(line.event) == "end") {
      record["result"] = line.result;
      record["reason"] = "";
    }
    text += QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString() + '\n';
  }
  const std::string log = dir.Write("units.jsonl", text);
  const struct {
    const char* board;
    const char* unit;  // as the text shows it
    const char* csv;   // its row's beginning
    QJsonValue json;
  } boards[] = {
      {"SN-1", "1001", "SN-1,1001,2,sent,", "1001"},
      {"SN-2", "-", "SN-2,,1,sent,", QJsonValue()},
      {"SN-3", "1002", "SN-3,1002,1,rejected,", "1002"},
  };

  const ProgramRun shown = Cli({"log", Q(log), "--boards"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  std::map<std::string, std::string> unitShown;  // the second cell of each board's row
  std::istringstream rows(shown.out.substr(shown.out.find("Boards by label:")));
  for (std::string row; std::getline(rows, row);) {
    std::istringstream cells(row);
    std::string board, unit;
    cells >> board >> unit;
    unitShown[board] = unit;
  }
  EXPECT_EQ(unitShown["board"], "unit") << shown.out;

  const ProgramRun csv = Cli({"log", Q(log), "--boards", "--csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("board,unit,attempts,disposition,first,last,slots\n", 0), 0u) << csv.out;

  const ProgramRun json = Cli({"log", Q(log), "--boards", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const QJsonArray listed = QJsonDocument::fromJson(QByteArray::fromStdString(json.out))
                                .object()["shift"]
                                .toObject()["boards"]
                                .toArray();
  ASSERT_EQ(listed.size(), 3) << json.out;

  for (std::size_t n = 0; n < std::size(boards); ++n) {
    const auto& board = boards[n];
    SCOPED_TRACE(board.board);
    EXPECT_EQ(unitShown[board.board], board.unit) << shown.out;
    EXPECT_NE(csv.out.find(std::string("\n") + board.csv), std::string::npos) << csv.out;
    const QJsonObject object = listed[static_cast<qsizetype>(n)].toObject();
    EXPECT_EQ(object["board"], board.board);
    EXPECT_EQ(object["unit"], board.json);
  }
  // Each attempt keeps the value it was given: the retried board's first one too.
  EXPECT_EQ(listed[0].toObject()["attempts"].toArray()[0].toObject()["unit"], "1000");
}

}  // namespace
