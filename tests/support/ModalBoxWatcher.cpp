/*
 * Polls every 5 ms for an active modal message box, records its texts, matches it against the next
 * expected text in order and presses its OK button.
 */
#include "tests/support/ModalBoxWatcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

ModalBoxWatcher::ModalBoxWatcher() {
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
  timer_.start();
}

ModalBoxWatcher::~ModalBoxWatcher() { timer_.stop(); }

void ModalBoxWatcher::Check() {
  // The timer still fires while a box runs its own event loop, so a box shown by exec() is seen.
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) return;
  const QString text = box->text();
  seen_ << text;
  seenDetails_ << box->informativeText();
  if (!expected_.isEmpty() && expected_.front() == text) {
    expected_.pop_front();
  } else {
    ADD_FAILURE() << "unexpected message box: " << text.toStdString() << " | "
                  << box->informativeText().toStdString();
  }
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}
