// A label of one line that shows as much of its text as its width holds, cut at the end with
// "…", and the whole text in its tooltip (before the tooltip of its own) while it is cut: a
// long text in a narrow place stays readable without pushing its neighbours aside.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel
{
public:
  using QLabel::QLabel;

  // The text as it is drawn: whole, or cut to the width inside the margins.
  QString ShownText() const;
  // The size that the shown text takes, margins included.
  QSize ShownSize() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool event(QEvent *event) override;
};
