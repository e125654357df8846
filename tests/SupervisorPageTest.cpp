// The supervisor's page, served by qz20-cli serve over a real PostgreSQL
// server of the suite's own and looked at in a real headless Chromium: the
// stations it lists, a pulled programmer's failure as it comes, a board label
// that is markup shown as text; and what the server refuses to anyone.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>
#include <memory>

#include "log/DownloadRecord.h"
#include "tests/support/CentralRecords.h"
#include "tests/support/HeadlessChromium.h"
#include "tests/support/LogRecords.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/ProcessOutput.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Turns a std::string into the QString that QProcess argument lists and JSON values take.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Outside input as a scanner may deliver it: markup that would run if the
// page ever put a label into its document as HTML.
const std::string kHostileLabel =
    "<script>window.injected = 1</script><img src=x onerror=\"window.injected = 2\">";

// A JavaScript string literal of `text`.
std::string Js(const std::string& text) {
  // Serialises a one-element JSON array, whose element is a JSON string and so also a valid
  // JavaScript literal. The next line cuts off the brackets: SN-1 gives ["SN-1"] and then "SN-1",
  // with any quotes or backslashes inside escaped.
  const QByteArray array = QJsonDocument(QJsonArray{Q(text)}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2).toStdString();
}

// A station's log: one download per label, each sent but the one failed.
std::string WriteLog(const TempDir& dir, const std::string& station,
                     const std::vector<std::string>& labels, std::size_t failed) {
  // Every board in one log shares the session id, station, file and digest; each board gets its
  // own download id in the loop.
  DownloadStart start;
  start.sessionId = NewLogId();
  start.station = station;
  start.file = "/srv/firmware/modem.mot";
  start.fileSha256 = std::string(64, 'a');
  start.frontEnd = "station";
  std::string text;
  for (std::size_t board = 0; board < labels.size(); ++board) {
    start.downloadId = NewLogId();
    // Slots cycle 1 to 4 and the round goes up every four boards. Board index 5 gives slot 2,
    // round 2 and slot name "Fixture B".
    start.slot = 1 + static_cast<int>(board % 4);
    start.round = 1 + static_cast<int>(board / 4);
    start.slotName = "Fixture " + std::string(1, static_cast<char>('A' + board % 4));
    start.board = labels[board];
    // An index past the end of `labels`, such as the 9 passed for two boards, leaves every board
    // sent. With four labels and failed = 2, SN-3 is the one that fails, which the first test
    // looks for.
    const bool sent = board != failed;
    // Each download is a start line followed by its end line. Only the failed one carries the
    // reason text that the page must later show in its failures table.
    text += StartRecord(start) + "\n" +
            EndRecord(start, {sent ? DownloadResult::Sent : DownloadResult::WriteFailed,
                              sent ? "" : "the programmer went away", 2880, 47, 940}) +
            "\n";
  }
  // The file is named after the station, so two stations written into one TempDir get separate
  // logs.
  return dir.Write(station + ".jsonl", text);
}

// The ASSERT inside this void helper returns only from Upload, so the calling test goes on running
// after a failed upload.
void Upload(const std::string& log, const std::string& address) {
  const ProgramRun upload = RunProgram(QZ20_CLI, {"upload", Q(log), "--database", Q(address)});
  ASSERT_EQ(upload.exitCode, 0) << upload.err;
}

// qz20-cli serve on a free loopback port, ended with SIGTERM.
class Serve {
 public:
  // Listening on port 0 lets the system choose a free port, and the real address is read back from
  // the program's output. If the ready line never comes, url_ stays empty and port_ stays 0, which
  // the tests assert against.
  explicit Serve(const std::string& address) {
    StartProgram(process_, QZ20_CLI,
                 {"serve", "--database", Q(address), "--listen", "127.0.0.1:0"});
    if (!out_.WaitFor("(Ctrl-C ends it)")) return;
    const std::string& said = out_.Text();
    const std::size_t from = said.find("http://");
    url_ = said.substr(from, said.find(' ', from) - from);
    port_ = static_cast<quint16>(std::stoi(url_.substr(url_.rfind(':') + 1)));
  }
  // SIGTERM comes first so the server can end by itself; it is killed only if it has not finished
  // within kProgramBoundMs.
  ~Serve() {
    process_.terminate();
    if (!process_.waitForFinished(kProgramBoundMs)) process_.kill();
  }
  const std::string& Url() const { return url_; }
  quint16 Port() const { return port_; }

 private:
  QProcess process_;
  // Declared after process_, so the watch is built on a constructed process and destroyed before
  // it.
  OutputWatch out_{process_, QProcess::StandardOutput};
  std::string url_;
  quint16 port_ = 0;
};

// One HTTP request on loopback; the whole answer, headers and body, as far
// as its Content-Length says.
std::string Fetch(quint16 port, const std::string& request) {
  QTcpSocket socket;
  socket.connectToHost("127.0.0.1", port);
  // An empty answer on a failed connection makes the caller's status check fail and print the
  // request.
  if (!socket.waitForConnected(kProgramBoundMs)) return {};
  socket.write(QByteArray::fromStdString(request));
  std::string answer;
  // The answer is whole once the blank line ending the headers has arrived and the body holds at
  // least Content-Length bytes. With headEnd at 100 and a length of 20, the answer needs 124
  // characters. A "Content-Length: " found only after the headers, or found nowhere, counts the
  // headers alone as whole.
  const auto whole = [&answer] {
    const std::size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    const std::size_t length = answer.find("Content-Length: ");
    if (length == std::string::npos || length > headEnd) return true;
    // stoul reads the digits and stops at the "\r" that follows them.
    return answer.size() - headEnd - 4 >= std::stoul(answer.substr(length + 16));
  };
  // Reading also stops when nothing arrives within kProgramBoundMs, and whatever has come in so
  // far is returned.
  while (!whole() && socket.waitForReadyRead(kProgramBoundMs)) {
    answer += socket.readAll().toStdString();
  }
  return answer;
}

// The page open in the browser on a central record that holds one station's
// two boards.
class SupervisorPageOpen : public ::testing::Test {
 protected:
  // Builds the database, then the upload, then the server, then the browser, and waits until the
  // page lists the one station, so each test starts on a loaded page. The failed index 9 leaves
  // both boards sent.
  void SetUp() override {
    address = InitCentralDatabase(QZ20_CLI);
    Upload(WriteLog(dir, "line 1", {"SN-1", "SN-2"}, 9), address);
    serve = std::make_unique<Serve>(address);
    ASSERT_FALSE(serve->Url().empty());
    browser = std::make_unique<HeadlessChromium>(serve->Url());
    ASSERT_EQ(browser->Failure(), "");
    ASSERT_TRUE(browser->WaitFor("document.querySelectorAll('[data-station]').length === 1"))
        << browser->Log();
  }

  TempDir dir;
  std::string address;
  std::unique_ptr<Serve> serve;
  // Members are destroyed in reverse order of declaration, and this one comes after serve, which
  // is what closes it first.
  std::unique_ptr<HeadlessChromium> browser;  // closed before the server ends
};

}  // namespace

TEST(SupervisorPage, ListsEveryStationAndShowsABoardLabelThatIsMarkupAsText) {
  TempDir dir;
  const std::string address = InitCentralDatabase(QZ20_CLI);
  Upload(WriteLog(dir, "line 1", {"SN-1", "SN-2", "SN-3", "SN-4"}, 2), address);
  Upload(WriteLog(dir, "line 2", {"SN-5", kHostileLabel}, 9), address);
  const Serve serve(address);
  ASSERT_FALSE(serve.Url().empty());
  HeadlessChromium browser(serve.Url());
  ASSERT_EQ(browser.Failure(), "");

  // Both stations must be present before their names are read, which are expected in upload order.
  ASSERT_TRUE(browser.WaitFor("document.querySelectorAll('[data-station]').length === 2"))
      << browser.Log();
  EXPECT_EQ(browser.Evaluate("[...document.querySelectorAll('.station-name')]"
                             ".map((name) => name.textContent).join('|')"),
            QJsonValue("line 1|line 2"));
  // Line 1's failure, with its reason.
  EXPECT_TRUE(
      browser.WaitFor("[...document.querySelectorAll('#failures tbody tr')].some((row) => "
                      "row.cells[1].textContent === 'line 1' && row.cells[3].textContent "
                      "=== 'SN-3' && row.cells[5].textContent === 'the programmer went "
                      "away')"));

  // textContent equals the raw markup only if the label went into the page as text. Js quotes it
  // so that the label's own quote marks cannot end the literal.
  const std::string shownAsText =
      "[...document.querySelectorAll('#stations td')].some((cell) => "
      "cell.textContent === " +
      Js(kHostileLabel) + ")";
  EXPECT_TRUE(browser.WaitFor(shownAsText));
  // Neither the script nor the onerror handler may have set window.injected, and no script or img
  // element may exist under main.
  const std::string nothingRan =
      "window.injected === undefined && document.querySelectorAll('main script, main img')"
      ".length === 0";
  EXPECT_EQ(browser.Evaluate(nothingRan), QJsonValue(true));

  // Found by the beginning of its label, and shown as text there too.
  ASSERT_EQ(browser.Evaluate("document.getElementById('label').value = '<script';"
                             "document.getElementById('search').requestSubmit(); true"),
            QJsonValue(true));
  // The search by the label's beginning must show the same markup as text in its results.
  EXPECT_TRUE(
      browser.WaitFor("[...document.querySelectorAll('#results td')].some((cell) => "
                      "cell.textContent === " +
                      Js(kHostileLabel) + ")"));
  EXPECT_EQ(browser.Evaluate(nothingRan), QJsonValue(true));
}

TEST_F(SupervisorPageOpen, APulledProgrammersFailureAppearsWhileThePageIsOpen) {
  // A station of two programmers; one is pulled during its download.
  const std::string firmware = (dir.Path() / "fw.mot").string();
  // Writes a firmware image of random bytes, in Motorola S-record form with three-byte addresses,
  // for the station to download.
  ASSERT_EQ(RunShell(std::string(SRecCatPath()) + " -generate 0xC000 0xC400 -random -o " +
                     firmware + " -motorola -address-length=3"),
            0);
  SimProcess kept(QZ20_SIM, {"--idle-timeout", "60"});
  // Reached through a link that goes with it, as a pulled adapter's udev name
  // does: its bare pseudo-terminal may meanwhile be another test's programmer.
  const std::string pulledLink = (dir.Path() / "pulled-programmer").string();
  // The second simulator is started with --hangup-after and reached only through its own link.
  SimProcess pulled(QZ20_SIM,
                    {"--idle-timeout", "60", "--hangup-after", "300", "--link", Q(pulledLink)});
  // Two [slot] sections name the kept device and the link. The database is the one the open page's
  // server reads, so the station's records reach that page.
  const std::string config = dir.Write(
      "line7.ini",
      "[station]\nfirmware = " + firmware + "\nlog = " + (dir.Path() / "line7.jsonl").string() +
          "\nstation = line 7\ndatabase = " + address + "\n[slot]\nport = " + kept.Device() +
          "\n[slot]\nport = " + pulledLink + "\n");
  // One board label is typed on the station's standard input.
  ProgramSetup setup;
  setup.input = "SN-71\n";
  const ProgramRun station =
      RunProgram(QZ20_CLI, {"station", "--config", Q(config), "--repeat"}, setup);
  EXPECT_EQ(station.exitCode, 4) << station.err;  // the pulled slot did not send its stream

  // The expected reason is taken from the station's own log, from the last end record that was not
  // sent, rather than written into the test.
  std::string reason;
  for (const QJsonObject& record : ReadLogRecords((dir.Path() / "line7.jsonl").string())) {
    if (record["event"] == "end" && record["result"] != "sent") {
      reason = record["reason"].toString().toStdString();
    }
  }
  ASSERT_FALSE(reason.empty());
  // The page has stayed open since SetUp, so the new failure and the new station must appear
  // without a reload.
  EXPECT_TRUE(
      browser->WaitFor("[...document.querySelectorAll('#failures tbody tr')].some((row) => "
                       "row.cells[1].textContent === 'line 7' && row.cells[3].textContent "
                       "=== 'SN-71' && row.cells[5].textContent === " +
                       Js(reason) + ")"));
  EXPECT_TRUE(
      browser->WaitFor("[...document.querySelectorAll('.station-name')].some((name) => "
                       "name.textContent === 'line 7')"));
}

TEST_F(SupervisorPageOpen, SaysWhyWhileTheDatabaseIsAwayAndKeepsItsFiguresUntilItIsBack) {
  // While the shared database is paused, the page should mark its state bad and say it cannot be
  // read.
  PrivatePostgres::Shared().Pause();
  const bool said = browser->WaitFor(
      "document.getElementById('state').classList.contains('bad') && "
      "document.getElementById('state').textContent.includes('cannot be read')");
  // The station count is read before Resume, while the database is still away. All the checks come
  // only after Resume, so the shared server is running again whatever they find.
  const std::optional<QJsonValue> kept =
      browser->Evaluate("document.querySelectorAll('[data-station]').length");
  PrivatePostgres::Shared().Resume();
  EXPECT_TRUE(said);
  EXPECT_EQ(kept, QJsonValue(1));
  EXPECT_TRUE(browser->WaitFor("!document.getElementById('state').classList.contains('bad')"));
}

TEST(SupervisorPage, TheServerAnswersOnlyToItsOwnAddressOnlyToReadAndWithItsPolicy) {
  const std::string address = InitCentralDatabase(QZ20_CLI);
  const Serve serve(address);
  ASSERT_NE(serve.Port(), 0);
  const std::string port = std::to_string(serve.Port());
  struct Case {
    std::string request;
    std::string status;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nConnection: close\r\n\r\n", " 200 "},
      {"GET /api/overview HTTP/1.1\r\nHost: localhost:" + port + "\r\nConnection: close\r\n\r\n",
       " 200 "},
      // A name that a DNS rebinding points at this machine.
      {"GET /api/overview HTTP/1.1\r\nHost: attacker.example:" + port +
           "\r\nConnection: close\r\n\r\n",
       " 403 "},
      {"GET /api/overview HTTP/1.1\r\nHost: 127.0.0.1:1\r\nConnection: close\r\n\r\n", " 403 "},
      {"POST /api/overview HTTP/1.1\r\nHost: 127.0.0.1:" + port +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
       " 405 "},
      {"GET /api/boards?label= HTTP/1.1\r\nHost: 127.0.0.1:" + port +
           "\r\nConnection: close\r\n\r\n",
       " 400 "},
      {"GET /../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nConnection: close\r\n\r\n",
       " 404 "},
  };
  for (const Case& test : cases) {
    const std::string answer = Fetch(serve.Port(), test.request);
    // The status is matched with spaces around the code inside the first line only.
    const std::string statusLine = answer.substr(0, answer.find("\r\n"));
    EXPECT_NE(statusLine.find(test.status), std::string::npos) << test.request << answer;
    // Every answer, refusals included, must carry all three headers.
    for (const char* header : {"Content-Security-Policy: default-src 'self'",
                               "X-Content-Type-Options: nosniff", "X-Frame-Options: DENY"}) {
      EXPECT_NE(answer.find(header), std::string::npos) << header << " in " << answer;
    }
  }
}

TEST(SupervisorPage, ServeSaysWhatIsWrongWithItsArguments) {
  struct Case {
    QStringList arguments;
    int exitCode;
    std::string says;
  };
  // A --listen without a host and a malformed connection string both end with 64; an address the
  // server cannot listen on ends with 1.
  const Case cases[] = {
      {{"serve", "--database", "host=/nowhere", "--listen", "8080"}, 64, "--listen needs"},
      {{"serve", "--database", "host=/nowhere", "--listen", "192.0.2.1:8080"},
       1,
       "cannot listen on 192.0.2.1:8080"},
      {{"serve", "--database", "host='unclosed", "--listen", "127.0.0.1:0"},
       64,
       "neither a connection string nor a URI"},
  };
  for (const Case& test : cases) {
    // Both the exit code and a fragment of the standard error text are checked for each case.
    const ProgramRun run = RunProgram(QZ20_CLI, test.arguments);
    EXPECT_EQ(run.exitCode, test.exitCode) << run.err;
    EXPECT_NE(run.err.find(test.says), std::string::npos) << run.err;
  }
}
