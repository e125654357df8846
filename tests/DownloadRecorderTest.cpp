// The recorder behind the window and `qz20-cli download`, on the state
// machine with a scripted link: what the records say of the file, the image
// and the rounds, and what happens when the log cannot take them.
#include <QJsonArray>
#include <filesystem>

#include "log/DownloadRecord.h"
#include "log/DownloadRecorder.h"
#include "tests/support/ControllerFixture.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/LogRecords.h"

namespace {

class Recorder : public ControllerFixture {
 protected:
  void SetUp() override { Identify(); }

  void Attach(DownloadRecorder& recorder) {
    controller.AddObserver(&recorder);
    recorder.onFailure = [this](const RecordFailure& failure) { failures.push_back(failure); };
  }
  std::string Path(const char* name) const { return (dir.Path() / name).string(); }
  // Starts a download and runs it to its end; the bytes it wrote.
  std::int64_t DownloadAll() {
    link.writes.clear();
    if (controller.StartDownload() != StartOutcome::Started) return -1;
    TickUntilIdle();
    return static_cast<std::int64_t>(Flatten(link.writes).size());
  }

  std::vector<RecordFailure> failures;
};

// The record names the file that made the image being sent, with the SHA-256
// of the bytes read for it: a failed load and a file changed since change
// neither. Each download is a round of the same session.
TEST_F(Recorder, NamesTheFileWhoseBytesMadeTheImage) {
  DownloadRecorder recorder(generico, "window", Path("downloads.jsonl"),
                            DownloadRecorder::LogNeed::Required);
  Attach(recorder);
  const std::string firmware = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 700, 32)));
  const std::string firstSha256 = Sha256Sum(firmware);
  ASSERT_EQ(recorder.OpenFile(controller, firmware).status, kImageReadLoaded);
  const std::vector<AreaDigest> firstAreas = AreaDigestsOf(generico.MemoryAreas);
  dir.Write("fw.mot", mot::File(mot::Run(0x9000, 0x9000 + 64, 32)));
  const std::string broken = dir.Write("broken.mot", mot::File({"S2050080"}));
  ASSERT_NE(recorder.OpenFile(controller, broken).status, kImageReadLoaded);
  const std::int64_t firstBytes = DownloadAll();
  ASSERT_GT(firstBytes, 0);

  ASSERT_EQ(recorder.OpenFile(controller, firmware).status, kImageReadLoaded);
  ASSERT_GT(DownloadAll(), 0);
  EXPECT_TRUE(failures.empty());

  const std::vector<QJsonObject> records = ReadLogRecords(Path("downloads.jsonl"));
  ASSERT_EQ(records.size(), 4u);
  const QJsonObject& start = records[0];
  EXPECT_EQ(start["event"], "start");
  EXPECT_EQ(start["file"], QString::fromStdString(std::filesystem::absolute(firmware).string()));
  EXPECT_EQ(start["file_sha256"], QString::fromStdString(firstSha256));
  ASSERT_EQ(start["areas"].toArray().size(), 1);
  EXPECT_EQ(start["areas"][0]["start"], 0x8000);
  EXPECT_EQ(start["areas"][0]["bytes"], 700);
  EXPECT_EQ(start["areas"][0]["sha256"], QString::fromStdString(firstAreas[0].sha256));
  EXPECT_EQ(start["front_end"], "window");
  EXPECT_EQ(start["slot"], 1);
  EXPECT_EQ(start["slot_name"], "bench");
  EXPECT_TRUE(start["board"].isNull());
  EXPECT_EQ(records[1]["event"], "end");
  EXPECT_EQ(records[1]["result"], "sent");
  EXPECT_EQ(records[1]["bytes"].toInteger(), firstBytes);

  EXPECT_EQ(records[2]["file_sha256"], QString::fromStdString(Sha256Sum(firmware)));
  EXPECT_EQ(records[2]["areas"][0]["start"], 0x9000);
  for (int download = 0; download < 2; ++download) {
    SCOPED_TRACE(download);
    const QJsonObject& begun = records[static_cast<std::size_t>(2 * download)];
    const QJsonObject& ended = records[static_cast<std::size_t>(2 * download + 1)];
    EXPECT_EQ(begun["round"], download + 1);
    EXPECT_EQ(ended["download_id"], begun["download_id"]);
    EXPECT_EQ(ended["session_id"], start["session_id"]);
  }
  EXPECT_NE(records[2]["download_id"], records[0]["download_id"]);
}

// A log that was named must take the start record, or nothing is sent; the
// default log is only a help, whose failure is told once.
TEST_F(Recorder, ALogThatCannotBeWrittenStopsOnlyWhereItIsRequired) {
  const std::string notAFolder = dir.Write("not-a-folder", "");
  const struct {
    DownloadRecorder::LogNeed need;
    bool sends;
  } cases[] = {{DownloadRecorder::LogNeed::Required, false},
               {DownloadRecorder::LogNeed::BestEffort, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sends ? "the default log" : "a named log");
    failures.clear();
    DownloadRecorder recorder(generico, "download", notAFolder + "/downloads.jsonl", c.need);
    Attach(recorder);
    for (int download = 0; download < 2; ++download) {
      OpenFile({mot::S2(0x8000, {0xAB})});
      EXPECT_EQ(DownloadAll() > 0, c.sends);
      if (!c.sends) {
        EXPECT_TRUE(link.writes.empty());
      }
    }
    ASSERT_EQ(failures.size(), c.sends ? 1u : 2u);
    EXPECT_NE(failures[0].reason.find(notAFolder), std::string::npos) << failures[0].reason;
    EXPECT_EQ(failures[0].refused, !c.sends);
  }
}

// The window's log (QZ20_LOG) named as the firmware, under any name: File >
// Open refuses the file with "errore lettura" and the reason, so no download
// can append records to the firmware.
TEST_F(Recorder, TheLogItselfIsNoFirmware) {
  const std::string content = mot::File(mot::Run(0x8000, 0x8100, 32));
  const std::string firmware = dir.Write("fw.mot", content);
  std::filesystem::create_symlink(firmware, Path("link.mot"));
  std::filesystem::create_hard_link(firmware, Path("hard.mot"));
  for (const std::string& log : {firmware, Path("link.mot"), Path("hard.mot")}) {
    SCOPED_TRACE(log);
    window.messages.clear();
    DownloadRecorder recorder(generico, "window", log, DownloadRecorder::LogNeed::BestEffort);
    Attach(recorder);
    const ImageReadResult result = recorder.OpenFile(controller, firmware);
    EXPECT_EQ(result.status, kImageReadFailed);
    EXPECT_NE(result.failure.reason.English().find("is the firmware file"), std::string::npos)
        << result.failure.reason.English();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, "errore lettura");
    EXPECT_EQ(controller.StartDownload(), StartOutcome::Refused);
  }
  EXPECT_EQ(dir.Read("fw.mot"), content);
}

}  // namespace
