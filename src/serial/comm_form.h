// The port dialog: port and baud rate choice, with the fixed line settings shown disabled.
// Applying, saving and opening are the caller's work after exec()/open() ends with Accepted.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace qor::serial {

class TCommForm : public QDialog {
    Q_OBJECT

  public:
    explicit TCommForm(QWidget* parent = nullptr);

    // Fills TECB_ComPort with ports and shows current, which is listed first when the list
    // lacks it; without a current port, the last one listed (the box is editable, so any
    // device path can be typed).
    void setPorts(const QStringList& ports, const QString& current = QString());

    // Shows the baud rate in TECB_BaudRate (also a rate that is not in the list).
    void setCurrentBaud(int baud);

    // The texts as shown (and possibly typed); use BaudFromText(baudText(), BaudText::Typed).
    QString portText() const;
    QString baudText() const;

  private:
    QComboBox* comPort_;
    QComboBox* baudRate_;
    QComboBox* dataBits_;
    QComboBox* parity_;
    QComboBox* stopBits_;
    QPushButton* effectButton_;
};

}  // namespace qor::serial
