#pragma once

#include <QWidget>

// One line of text that never grows its place: what does not fit is elided,
// and the whole text is the tooltip. A tile of sixteen on a small screen keeps
// its layout whatever a port's name or a failure's reason holds.
class ElidedLabel : public QWidget {
 public:
  explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideRight,
                       Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);

  void SetText(const QString& text);
  const QString& Text() const { return text_; }
  // What is drawn at the present width.
  QString ShownText() const;
  void SetColour(const QColor& colour);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  Qt::TextElideMode mode_;
  Qt::Alignment alignment_;
};
