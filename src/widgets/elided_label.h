// A one-line label of a status bar: it gives way when the bar is short of room and then ends
// its text with "…"; its tip then starts with the whole text (followed by the tip the owner
// gave it, if any). text() is always the whole text.
#pragma once

#include <QLabel>

namespace qor::widgets {

class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as painted at the label's present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }
    // The tip shown on hovering: the whole text when it is elided, then the owner's tip.
    QString fullTip() const;

    // Room for a few characters; the full text is the preferred size.
    QSize minimumSizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qor::widgets
