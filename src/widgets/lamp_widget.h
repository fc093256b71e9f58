// A status lamp: a small filled circle in one colour. Silver until the first answer sets it.
#pragma once

#include <QColor>
#include <QWidget>

namespace qor::widgets {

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
