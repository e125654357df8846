#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Closes the message boxes that a test expects, as an operator would (a
// click on OK), and fails the test at once, with the box's text, on any box
// it does not expect, so that no test hangs on a modal box.
class ModalBoxWatcher : public QObject {
 public:
  ModalBoxWatcher();
  ~ModalBoxWatcher() override;

  // The next boxes, in order, by their main text.
  void Expect(const QStringList& texts) { expected_ += texts; }
  // Every box seen: "text" or "text | details".
  const QStringList& Seen() const { return seen_; }
  const QStringList& SeenDetails() const { return seenDetails_; }
  bool AllSeen() const { return expected_.isEmpty(); }

 private:
  void Check();

  QTimer timer_;
  QStringList expected_;
  QStringList seen_;
  QStringList seenDetails_;
};
