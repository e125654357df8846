/*
 * Tests the download log against real files in a temporary folder. It covers the JSON lines that
 * StartRecord and EndRecord build and how ParseLogRecord and ReadLog read them back, the SHA-256
 * helpers, and appends from many threads, during rotation and from a process that is killed. It
 * also covers paths that cannot take a log and writes cut short by a file size limit. OpenLog and
 * AppendOrFail turn open and append failures into test failures, and Lines and ParsedObject check
 * that each line is whole and parses as a JSON object.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "log/DownloadLog.h"
#include "log/DownloadRecord.h"
#include "log/LogReader.h"
#include "log/LogRecord.h"
#include "log/RecordId.h"
#include "tests/support/LogRecords.h"
#include "tests/support/TempDir.h"

namespace {

// The SHA-256 of "abc", as sha256sum prints it.
constexpr const char* kAbcSha256 =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Sets every field the records carry except station and usbSerial, so tests can see how unset
// fields come out. Both areas use the digest of "abc"; nothing here checks it against area
// contents.
DownloadStart SampleStart() {
  DownloadStart start;
  start.downloadId = NewLogId();
  start.sessionId = NewLogId();
  start.slot = 2;
  start.slotName = "right fixture";
  start.round = 3;
  start.port = "/dev/serial/by-id/usb-programmer-if00";
  start.portResolved = "/dev/ttyUSB1";
  start.file = "/srv/firmware/modem 1.2.mot";
  start.fileSha256 = kAbcSha256;
  start.areas = {{0, 0xC000, 4096, kAbcSha256}, {1, 0x10000, 512, kAbcSha256}};
  start.board = "SN-0042";
  start.frontEnd = "station";
  return start;
}

// An open failure is recorded as a test failure with its reason, but the log pointer, null in that
// case, is still returned.
std::unique_ptr<DownloadLog> OpenLog(const std::string& path) {
  LogOpening opening = DownloadLog::Open(path);
  EXPECT_TRUE(opening.log) << opening.failure;
  return std::move(opening.log);
}

void AppendOrFail(DownloadLog& log, const std::string& record) {
  const std::optional<std::string> failure = log.Append(record);
  // The message is streamed only when the expectation fails, so *failure is read only when it
  // holds a value.
  EXPECT_FALSE(failure) << *failure;
}

// The lines of a file; the test fails when the last one has no newline.
std::vector<std::string> Lines(const std::string& text) {
  // A text without a final newline also loses its last fragment in the loop below. For example,
  // "a\nb" gives only "a", while "a\nb\n" gives "a" and "b".
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the file ends in a torn line";
  std::vector<std::string> lines;
  for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    lines.push_back(text.substr(begin, end - begin));
  }
  return lines;
}

// On bad input the test fails here and an empty object comes back, so later field checks fail
// instead of reading garbage.
QJsonObject ParsedObject(const std::string& line) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError)
      << error.errorString().toStdString() << ": " << line;
  EXPECT_TRUE(document.isObject()) << line;
  return document.object();
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  // The old value is saved before it is changed, so the destructor can restore it. A null value
  // unsets the variable.
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the saved value, or unsets the variable when it had none before.
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DownloadLog, RecordsAreWholeLinesOfJsonWithEveryField) {
  TempDir dir;
  // The missing folders new/folder show that opening the log creates them.
  const std::string path = (dir.Path() / "new/folder/downloads.jsonl").string();
  const DownloadStart start = SampleStart();
  // The outcome gives the result, the reason, 2880 bytes, 47 writes and 940 ms, as the end-record
  // checks below read them back.
  DownloadOutcome end{DownloadResult::WriteFailed, "the programmer went away", 2880, 47, 940};
  {
    const std::unique_ptr<DownloadLog> log = OpenLog(path);
    AppendOrFail(*log, StartRecord(start));
    AppendOrFail(*log, EndRecord(start, end));
  }
  // Masking with perms::all compares only the permission bits, which must be 0644.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));

  const std::string text = dir.Read("new/folder/downloads.jsonl");
  // Neither record may carry anything named "verified".
  EXPECT_EQ(text.find("verified"), std::string::npos);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 2u);
  const QJsonObject first = ParsedObject(lines[0]);
  const QJsonObject second = ParsedObject(lines[1]);

  // Times are UTC with exactly three millisecond digits. Download ids are 32 lowercase hex digits.
  // Record ids are version-4 UUIDs whose variant digit is 8, 9, a or b.
  const QRegularExpression utcMilliseconds(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");
  const QRegularExpression hex128("^[0-9a-f]{32}$");
  const QRegularExpression uuid(
      "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_NE(first["record_id"], second["record_id"]);
  for (const QJsonObject& record : {first, second}) {
    EXPECT_TRUE(uuid.match(record["record_id"].toString()).hasMatch())
        << record["record_id"].toString().toStdString();
    // A record of a station that was given no name carries the host's.
    EXPECT_EQ(record["station"].toString(), QSysInfo::machineHostName());
    EXPECT_TRUE(utcMilliseconds.match(record["time"].toString()).hasMatch())
        << record["time"].toString().toStdString();
    EXPECT_EQ(record["host"].toString(), QSysInfo::machineHostName());
    EXPECT_TRUE(hex128.match(record["download_id"].toString()).hasMatch());
    EXPECT_EQ(record["download_id"], QString::fromStdString(start.downloadId));
    EXPECT_EQ(record["session_id"], QString::fromStdString(start.sessionId));
    EXPECT_EQ(record["slot"], 2);
    EXPECT_EQ(record["slot_name"], "right fixture");
    EXPECT_EQ(record["round"], 3);
    EXPECT_EQ(record["board"], "SN-0042");
    EXPECT_EQ(record["port"], "/dev/serial/by-id/usb-programmer-if00");
    EXPECT_EQ(record["port_resolved"], "/dev/ttyUSB1");
    // usb_serial is unset in SampleStart and must appear as a JSON null. A missing key would read
    // as undefined and fail isNull.
    EXPECT_TRUE(record["usb_serial"].isNull());
    EXPECT_EQ(record["file"], "/srv/firmware/modem 1.2.mot");
    EXPECT_EQ(record["file_sha256"], kAbcSha256);
    EXPECT_EQ(record["areas"].toArray().size(), 2);
    EXPECT_EQ(
        record["areas"][1].toObject(),
        (QJsonObject{{"index", 1}, {"start", 0x10000}, {"bytes", 512}, {"sha256", kAbcSha256}}));
    EXPECT_EQ(record["front_end"], "station");
    EXPECT_FALSE(record["version"].toString().isEmpty());
  }
  EXPECT_EQ(first["event"], "start");
  // Only the end record carries a result.
  EXPECT_FALSE(first.contains("result"));
  EXPECT_EQ(second["event"], "end");
  EXPECT_EQ(second["result"], "write_failed");
  EXPECT_EQ(second["reason"], "the programmer went away");
  EXPECT_EQ(second["bytes"], 2880);
  EXPECT_EQ(second["writes"], 47);
  EXPECT_EQ(second["duration_ms"], 940);
  // The time and the event lead, so that a person reading the log sees them first.
  EXPECT_EQ(lines[1].rfind(R"({"time":")", 0), 0u);
  // The time's closing Z is followed directly by the event, with no other field between.
  EXPECT_NE(lines[1].find(R"(Z","event":"end",)"), std::string::npos);
}

TEST(DownloadLog, ANamedStationGoesIntoEveryRecord) {
  DownloadStart start = SampleStart();
  start.station = "line 3";
  // The end record gets a default outcome; only the station and host matter here.
  for (const std::string& line : {StartRecord(start), EndRecord(start, {})}) {
    const std::optional<LogRecord> record = ParseLogRecord(line);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->station, "line 3");
    // Naming a station leaves the host as the machine's name.
    EXPECT_EQ(record->host, QSysInfo::machineHostName().toStdString());
  }
}

TEST(DownloadLog, ARecordWithoutItsOwnIdGetsOneDerivedFromItsBytes) {
  const std::string withId = StartRecord(SampleStart());
  const QJsonObject own = ParsedObject(withId);
  ASSERT_TRUE(ParseLogRecord(withId));
  // A record that carries a record_id keeps it when parsed.
  EXPECT_EQ(ParseLogRecord(withId)->recordId, own["record_id"].toString().toStdString());

  // Lines of a log written before records had ids: the same line always gets
  // the same id, two lines two ids, and a value that is no UUID is not taken.
  const std::string old1 =
      R"({"time":"2024-05-02T08:00:00.000Z","event":"start","host":"pc7","download_id":"a1"})";
  const std::string old2 =
      R"({"time":"2024-05-02T08:00:00.000Z","event":"start","host":"pc7","download_id":"a2"})";
  // This line has no time or host, and its record_id "12" is not a UUID, so a derived id replaces
  // it.
  const std::string notUuid = R"({"event":"start","download_id":"a3","record_id":"12"})";
  // The derived id is valid and stable: parsing the same line again gives the same id. old2
  // differs from old1 only in download_id, and that alone gives another id.
  const std::string id1 = ParseLogRecord(old1)->recordId;
  EXPECT_TRUE(IsRecordId(id1)) << id1;
  EXPECT_EQ(ParseLogRecord(old1)->recordId, id1);
  EXPECT_NE(ParseLogRecord(old2)->recordId, id1);
  EXPECT_TRUE(IsRecordId(ParseLogRecord(notUuid)->recordId));
  EXPECT_NE(ParseLogRecord(notUuid)->recordId, "12");
  // An old record names no station: the host is its station.
  EXPECT_EQ(ParseLogRecord(old1)->station, "pc7");
}

TEST(DownloadLog, EachResultHasItsWordAndNoneClaimsMoreThanSent) {
  // NotRecorded is the one result whose word differs from its name: it is written as "log_failed".
  const std::pair<DownloadResult, const char*> words[] = {
      {DownloadResult::Sent, "sent"},
      {DownloadResult::WriteFailed, "write_failed"},
      {DownloadResult::NoProgrammer, "no_programmer"},
      {DownloadResult::PortError, "port_error"},
      {DownloadResult::Interrupted, "interrupted"},
      {DownloadResult::Refused, "refused"},
      {DownloadResult::NotRecorded, "log_failed"},
  };
  for (const auto& [result, word] : words) EXPECT_STREQ(ResultWord(result), word);

  DownloadStart start = SampleStart();
  // Dropping the board writes it as null, and setting a USB serial writes it as a string.
  start.board.reset();
  start.usbSerial = "A10K3XQ2";
  // A default outcome ends as "sent" with an empty reason.
  const QJsonObject record = ParsedObject(EndRecord(start, {}));
  EXPECT_EQ(record["result"], "sent");
  EXPECT_EQ(record["reason"], "");
  EXPECT_TRUE(record["board"].isNull());
  EXPECT_EQ(record["usb_serial"], "A10K3XQ2");
}

TEST(DownloadLog, DigestsAreThoseSha256sumPrints) {
  TempDir dir;
  EXPECT_EQ(FileSha256(dir.Write("abc.bin", "abc")), kAbcSha256);
  // A file that cannot be read gives no digest, not an empty one.
  EXPECT_FALSE(FileSha256((dir.Path() / "missing.mot").string()));

  MemoryAreaArray areas;
  // Both present areas hold the bytes "abc", so each digest must equal kAbcSha256.
  areas[0] = {0x8000, {'a', 'b', 'c'}, 3};
  areas[2] = {0x20000, {'a', 'b', 'c'}, 3};
  const std::vector<AreaDigest> digests = AreaDigestsOf(areas);
  ASSERT_EQ(digests.size(), 2u);  // absent areas are left out
  // A digest keeps the index the area had in the array (2), not its position in the list (1).
  EXPECT_EQ(digests[1].index, 2);
  EXPECT_EQ(digests[1].start, 0x20000);
  EXPECT_EQ(digests[1].bytes, 3);
  EXPECT_EQ(digests[1].sha256, kAbcSha256);

  // Two fresh ids must differ.
  EXPECT_NE(NewLogId(), NewLogId());
}

TEST(DownloadLog, EightThreadsAtOnceLeaveOnlyWholeLines) {
  constexpr int kThreads = 8;
  constexpr int kRecordsEach = 50;
  TempDir dir;
  const std::string path = (dir.Path() / "downloads.jsonl").string();
  const std::unique_ptr<DownloadLog> log = OpenLog(path);
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&log, thread] {
        DownloadStart start = SampleStart();
        // Five areas make each line longer, so writes from different threads that mixed would be
        // more likely to tear lines.
        start.areas.resize(5, start.areas[0]);  // a longer line
        start.slot = thread + 1;
        for (int record = 0; record < kRecordsEach; ++record) {
          start.downloadId = std::to_string(thread) + "-" + std::to_string(record);
          AppendOrFail(*log, StartRecord(start));
        }
      });
    }
  }
  std::set<QString> ids;
  for (const std::string& line : Lines(dir.Read("downloads.jsonl"))) {
    ids.insert(ParsedObject(line)["download_id"].toString());
  }
  // Every download id is unique by construction. 400 distinct ids means no record was lost, and
  // ParsedObject fails on any torn or mixed line.
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads * kRecordsEach));
}

// Records of many slots at once, while the log is rotated under them: each
// record is whole, in the file that was at the path when it was written or
// in a later one, and none is lost or written twice.
TEST(DownloadLog, ManyThreadsAtOnceWhileTheLogIsRotatedLoseNoRecord) {
  constexpr int kThreads = 16;
  constexpr int kRecordsEach = 40;
  constexpr int kRotations = 8;
  TempDir dir;
  const std::string path = (dir.Path() / "downloads.jsonl").string();
  const std::unique_ptr<DownloadLog> log = OpenLog(path);
  std::atomic<int> appended = 0;
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&log, &appended, thread] {
        DownloadStart start = SampleStart();
        for (int record = 0; record < kRecordsEach; ++record) {
          start.downloadId = std::to_string(thread) + "-" + std::to_string(record);
          AppendOrFail(*log, StartRecord(start));
          ++appended;
        }
      });
    }
    // Each rotation once more records have come, whatever the threads' pace.
    for (int rotation = 1; rotation <= kRotations; ++rotation) {
      const int total = kThreads * kRecordsEach;
      // Rotation r waits until r/9 of the 640 records are in, for example 71 for rotation 1 and
      // 568 for rotation 8. It also waits while no file is at the path yet, and stops waiting once
      // all records are in.
      while (appended < total &&
             (appended < rotation * total / (kRotations + 1) || !std::filesystem::exists(path))) {
        std::this_thread::yield();
      }
      // When every record is in and no new file was made at the path, nothing is left to rotate.
      if (!std::filesystem::exists(path)) break;
      // Renaming moves the open log aside as path.1 to path.8, while the threads keep appending.
      std::filesystem::rename(path, path + "." + std::to_string(rotation));
    }
  }
  std::multiset<QString> ids;
  // File 0 is the current path, and files 1 to 8 are the rotated ones.
  for (int file = 0; file <= kRotations; ++file) {
    const std::string name = file == 0 ? path : path + "." + std::to_string(file);
    if (!std::filesystem::exists(name)) continue;
    for (const std::string& line : Lines(dir.Read(std::filesystem::path(name).filename()))) {
      ids.insert(ParsedObject(line)["download_id"].toString());
    }
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads * kRecordsEach));
  // The multiset keeps duplicates, so a record written twice would make it larger than its set.
  EXPECT_EQ(std::set<QString>(ids.begin(), ids.end()).size(), ids.size());
}

struct UnwritableCase {
  const char* name;
  // Each case builds its obstacle in the given folder.
  std::string (*make)(const TempDir& dir);  // returns the log path
  const char* reason;
};

TEST(DownloadLog, ALogThatCannotBeWrittenFailsAtOpenAndSaysWhy) {
  std::vector<UnwritableCase> cases = {
      {"a folder in its place",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir.Path() / "log.jsonl");
         return (dir.Path() / "log.jsonl").string();
       },
       "Is a directory"},
      {"a file where its folder should be",
       [](const TempDir& dir) { return dir.Write("file", "") + "/log.jsonl"; }, "Not a directory"},
      {"a pipe in its place",
       [](const TempDir& dir) {
         const std::string path = (dir.Path() / "log.jsonl").string();
         // A FIFO at the path must be refused as not a regular file.
         mkfifo(path.c_str(), 0644);
         return path;
       },
       "not a regular file"},
  };
  // Root writes into a read-only folder all the same.
  if (geteuid() != 0) {
    cases.push_back({"a read-only folder",
                     [](const TempDir& dir) {
                       std::filesystem::create_directory(dir.Path() / "locked");
                       chmod((dir.Path() / "locked").c_str(), 0555);
                       return (dir.Path() / "locked/log.jsonl").string();
                     },
                     "Permission denied"});
  }
  for (const UnwritableCase& unwritable : cases) {
    SCOPED_TRACE(unwritable.name);
    TempDir dir;
    const std::string path = unwritable.make(dir);
    const LogOpening opening = DownloadLog::Open(path);
    EXPECT_FALSE(opening.log);
    // The message names the path and then gives the reason, which must contain the system's text
    // for each case.
    EXPECT_NE(opening.failure.find("cannot write the log " + path + ": "), std::string::npos)
        << opening.failure;
    EXPECT_NE(opening.failure.find(unwritable.reason), std::string::npos) << opening.failure;
  }
}

TEST(DownloadLog, TheDefaultPathIsQz20LogElseTheUsersDataFolder) {
  TempDir dir;
  // XDG_DATA_HOME points into the temporary folder, so the fallback path is known and the user's
  // real data is left alone.
  const ScopedEnvironment dataHome("XDG_DATA_HOME", dir.Path().string());
  {
    const ScopedEnvironment log("QZ20_LOG", "/var/log/line4/boards.jsonl");
    EXPECT_EQ(DefaultLogPath(), "/var/log/line4/boards.jsonl");
  }
  // With QZ20_LOG unset, the path falls back to qz20/downloads.jsonl under XDG_DATA_HOME.
  const ScopedEnvironment log("QZ20_LOG", std::nullopt);
  EXPECT_EQ(DefaultLogPath(), (dir.Path() / "qz20/downloads.jsonl").string());
}

TEST(DownloadLog, ARecordAfterATornTailStartsOnALineOfItsOwn) {
  TempDir dir;
  // The file ends in a fragment with no newline, as a writer cut off midway would leave it.
  const std::string path =
      dir.Write("downloads.jsonl", R"({"time":"2026-12-13T03:14:46.123Z","ev)");
  // The log is opened, appended to and closed within this one statement.
  AppendOrFail(*OpenLog(path), StartRecord(SampleStart()));

  std::vector<std::int64_t> records;
  const LogReading reading =
      ReadLog(path, [&](const LogRecord& record) { records.push_back(record.slot); });
  // Only the appended record, which has slot 2, is read.
  EXPECT_EQ(records, std::vector<std::int64_t>{2});
  EXPECT_EQ(reading.invalidLines, std::vector<std::int64_t>{1});
  EXPECT_EQ(reading.tornLastLine, 0);
}

// Lowers the file size limit for the life of the object, so that a write
// runs into it part way.
class FileSizeLimit {
 public:
  // Saves the old limit so it can be restored. SIGXFSZ is ignored so that going past the limit
  // cuts the write short instead of killing the test. The hard maximum stays as it was.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit lowered{bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores the limit before the signal handler, mirroring the constructor in reverse.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

TEST(DownloadLog, AShortWriteIsAFailureAndTheNextRecordStaysWhole) {
  TempDir dir;
  const std::string path = (dir.Path() / "downloads.jsonl").string();
  const std::unique_ptr<DownloadLog> log = OpenLog(path);
  const DownloadStart start = SampleStart();
  AppendOrFail(*log, StartRecord(start));
  {
    // Only 10 bytes of the end record fit under the limit.
    const FileSizeLimit limit(std::filesystem::file_size(path) + 10);
    const std::optional<std::string> failure = log->Append(EndRecord(start, {}));
    ASSERT_TRUE(failure);
    // The failure reports how many bytes got through, here 10 of the record's length.
    EXPECT_NE(failure->find("cannot write to the log " + path + ": only 10 of "), std::string::npos)
        << *failure;
  }
  // With the limit lifted, the next record must come out whole after the fragment.
  AppendOrFail(*log, EndRecord(start, {}));

  std::vector<LogRecord::Event> events;
  const LogReading reading =
      ReadLog(path, [&](const LogRecord& record) { events.push_back(record.event); });
  EXPECT_EQ(events, (std::vector{LogRecord::Event::Start, LogRecord::Event::End}));
  EXPECT_EQ(reading.invalidLines, std::vector<std::int64_t>{2});
}

// A log moved away (rotated) or removed while it is open: the next record
// begins a new log at the path, and the notice says so once; a log emptied
// in place (copied and truncated) is simply written on.
TEST(DownloadLog, ALogMovedAwayOrRemovedBeginsAgainAtItsPath) {
  TempDir dir;
  const std::string path = (dir.Path() / "downloads.jsonl").string();
  const std::unique_ptr<DownloadLog> log = OpenLog(path);
  const DownloadStart start = SampleStart();
  AppendOrFail(*log, StartRecord(start));
  // No notice is given while the log is still at its path.
  EXPECT_FALSE(log->TakeNotice());

  std::filesystem::rename(path, path + ".1");
  AppendOrFail(*log, EndRecord(start, {}));
  const std::optional<std::string> notice = log->TakeNotice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(*notice, "The log " + path +
                         " was moved or removed (rotated): the records from now on go to a new log "
                         "at that path.");
  // Each notice is given once; taking it clears it.
  EXPECT_FALSE(log->TakeNotice());
  // The moved file keeps only the record written before the rename.
  EXPECT_EQ(ReadLogRecords(path + ".1").size(), 1u);
  ASSERT_EQ(ReadLogRecords(path).size(), 1u);
  EXPECT_EQ(ReadLogRecords(path)[0]["event"], "end");

  std::filesystem::remove(path);
  AppendOrFail(*log, StartRecord(start));
  // Removing the log also starts a new one and gives a notice.
  EXPECT_TRUE(log->TakeNotice());
  // Truncating in place leaves the same file at the path, so writing goes on with no notice.
  std::filesystem::resize_file(path, 0);
  AppendOrFail(*log, EndRecord(start, {}));
  EXPECT_FALSE(log->TakeNotice());
  ASSERT_EQ(ReadLogRecords(path).size(), 1u);
  EXPECT_EQ(ReadLogRecords(path)[0]["event"], "end");

  // A path that can no longer take a log fails the record, and says why.
  std::filesystem::remove(path);
  // A folder now stands where the log was, so no new log can be made at the path.
  std::filesystem::create_directory(path);
  const std::optional<std::string> failure = log->Append(StartRecord(start));
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("was moved or removed, and a new one cannot be made there"),
            std::string::npos)
      << *failure;
}

TEST(DownloadLog, AWriterKilledMidwayLeavesOnlyWholeLines) {
  TempDir dir;
  const std::string path = (dir.Path() / "downloads.jsonl").string();
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  // The child appends start records until an append fails or the log did not open. It must never
  // return into the test.
  if (writer == 0) {
    LogOpening opening = DownloadLog::Open(path);
    DownloadStart start = SampleStart();
    // Lines of several kilobytes make it likely that the kill lands inside a record.
    start.areas.resize(40, start.areas[0]);  // lines of several kilobytes
    while (opening.log && !opening.log->Append(StartRecord(start))) {
    }
    // _exit stops the child without running the test's cleanup. Reaching it means the writer
    // stopped on its own.
    _exit(1);
  }
  // Kill it once it has written a good number of lines; a bound keeps a
  // writer that never starts from hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto written = [&path] {
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(path, missing);
    // A file that does not exist yet counts as 0 bytes instead of throwing.
    return missing ? 0 : size;
  };
  // Waits for 200,000 bytes, or gives up after 60 seconds.
  while (written() < 200'000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(writer, SIGKILL);
  int status = 0;
  waitpid(writer, &status, 0);
  // A writer that exited instead of being killed means appends failed, so the test would prove
  // nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

  const std::vector<std::string> lines = Lines(dir.Read("downloads.jsonl"));
  EXPECT_GT(lines.size(), 10u);
  // Every line that is left must be a whole start record.
  for (const std::string& line : lines) EXPECT_EQ(ParsedObject(line)["event"], "start");
}

}  // namespace
