#pragma once

#include <QColor>
#include <QWidget>

// A word drawn as large as its place allows, on a band of its colour: read
// from two metres on a tile of four, still whole on a tile of sixteen at
// 150 % scaling. The colour only repeats what the word says.
class FittedWord : public QWidget {
 public:
  explicit FittedWord(QWidget* parent = nullptr);

  void SetWord(const QString& word, const QColor& text, const QColor& band);
  const QString& Word() const { return word_; }
  const QColor& Band() const { return band_; }
  // The font the word is drawn in at the present size.
  QFont FittedFont() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString word_;
  QColor text_;
  QColor band_;
};
