// The about box: product name, version, date and rights line. Creating it gives the main
// window and the application their caption, the product name directly followed by the
// version.
#pragma once

#include <QDialog>
#include <QString>

#include "protocol/tr_text.h"

class QLabel;
class QPushButton;

namespace qor::editions {

struct AboutTexts {
    QString name = QStringLiteral(QOR_TRANSLATE_NOOP("editions", "QOR电池管理 测试版上位机"));
    QString version = QStringLiteral("V1.0.2");
    QString date = QStringLiteral("2014-11-03");
    QString rights = QStringLiteral(QOR_TRANSLATE_NOOP("editions", "QOR 版权所有"));

    QString caption() const { return name + version; }
};

class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    // `mainWindow` (may be null) gets the caption; the application title is set in any case.
    explicit TAboutBox(QWidget* mainWindow);

    const AboutTexts& texts() const { return texts_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    AboutTexts texts_;
};

}  // namespace qor::editions
