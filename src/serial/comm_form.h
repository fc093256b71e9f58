// The port dialog: port and baud rate choice, with the fixed line settings shown disabled.
// Applying, saving and opening are the caller's work after exec()/open() ends with Accepted.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "serial/port_list.h"

class QComboBox;
class QHeaderView;
class QStandardItemModel;
class QLabel;
class QPushButton;

namespace qor::serial {

class TCommForm : public QDialog {
    Q_OBJECT

  public:
    explicit TCommForm(QWidget* parent = nullptr);

    // Fills TECB_ComPort with the ports' paths, each with its detail in a second column of the
    // list, and shows current, which is listed first when the list lacks it; without a current
    // port, the last one listed (the box is editable, so any device path can be typed). The
    // box's text is always a path, never the detail.
    void setPorts(const QList<PortChoice>& ports, const QString& current = QString());

    // Shows the baud rate in TECB_BaudRate (also a rate that is not in the list).
    void setCurrentBaud(int baud);

    // The texts as shown (and possibly typed); use BaudFromText(baudText(), BaudText::Typed).
    // portText() is the chosen entry's path (a device or a stable link), or the typed text.
    QString portText() const;
    QString baudText() const;

  private:
    QComboBox* comPort_;
    QStandardItemModel* portModel_;
    QHeaderView* portHeader_;  // the list's columns: path, detail
    QComboBox* baudRate_;
    QComboBox* dataBits_;
    QComboBox* parity_;
    QComboBox* stopBits_;
    QPushButton* effectButton_;
};

}  // namespace qor::serial
