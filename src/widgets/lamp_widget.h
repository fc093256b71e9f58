// A status lamp: a small filled circle in one colour. Silver until the first answer sets it.
// Assistive technology sees an indicator named by its caption, with its colour as value.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace qor::widgets {

class LampWidget;

// The caption of a lamp: the label whose buddy it is, else the nearest label beside it on
// its line; nullptr when there is none.
const QLabel* LampCaption(const LampWidget* lamp);
// The colour's name as a user would say it (red, yellow, green, grey ...), translated.
QString LampColourName(const QColor& colour);

class LampWidget : public QWidget {
    Q_OBJECT
  public:
    static inline const QColor kUnsetColour{192, 192, 192};

    explicit LampWidget(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    // Repaints only when the colour changes.
    void setColour(const QColor& colour);

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return {10, 10}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_ = kUnsetColour;
};

}  // namespace qor::widgets
