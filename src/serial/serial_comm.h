// The serial component: opens one port with fixed line settings and delivers received bytes
// in bursts on the GUI thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace qor::serial {

// Why a device may not be opened for lack of permission: "<device> belongs to the group
// <group>; join it with ..." when this process may not read and write it; empty otherwise.
QString PermissionHint(const QString& devicePath);

class SerialComm : public QObject {
    Q_OBJECT

  public:
    // A burst ends after this much silence on the line...
    static constexpr int kBurstSilenceMs = 100;
    // ...or as soon as this many bytes are in; the rest starts the next burst.
    static constexpr int kMaxBurstBytes = 2048;
    // At most one burst is taken per turn of the event loop, and the serial layer holds at
    // most this many received bytes: the rest waits in the system's buffer, which holds the
    // sender back. So a flood on the line cannot freeze the window or grow its memory.
    static constexpr qint64 kReadBufferBytes = 4 * kMaxBurstBytes;

    explicit SerialComm(QObject* parent = nullptr);
    ~SerialComm() override;

    // Device path ("/dev/ttyUSB0", "/dev/pts/3") or a bare name ("ttyUSB0"), used by the next
    // StartComm.
    void setCommName(const QString& name);
    QString commName() const { return commName_; }

    // Used by the next StartComm; applied at once while the port is open.
    void setBaudRate(int baud);
    int baudRate() const { return baudRate_; }

    // Opens the port: 8 data bits, no parity, 1 stop bit, no output flow control, input-side
    // XOFF (0x13 / 0x11) only, DTR and RTS on. Received 0x11 and 0x13 bytes pass unchanged.
    // On failure returns false and, when errorText is given, stores what failed, the device
    // (a bare name as /dev/<name>) and the system's reason:
    // "Error opening serial port: /dev/ttyUSB0: No such file or directory",
    // "File handle is not a comm handle: /dev/null: Inappropriate ioctl for device",
    // "This serial port already opened: /dev/ttyUSB0",
    // "Error opening serial port: no port given" (an empty name).
    bool StartComm(QString* errorText = nullptr);

    // Closes the port and drops a partly collected burst; no receiveData after it returns.
    void StopComm();

    // Queues the bytes for sending in order and returns at once. False when the port is closed
    // or the bytes were not accepted.
    bool WriteCommData(const uint8_t* data, quint16 count);

    bool isOpen() const;

    // Ends a burst as soon as its bytes so far satisfy `complete` (the command line ends a
    // response at its last byte instead of after the silence); none: silence or size only.
    void setBurstComplete(std::function<bool(const QByteArray&)> complete) {
        burstComplete_ = std::move(complete);
    }

  signals:
    // One burst of 1..kMaxBurstBytes received bytes.
    void receiveData(QByteArray burst);

    // The device went away (cable pulled, other side of a pseudo-terminal closed). The port is
    // already closed when this is raised, once per open; a partly collected burst was delivered
    // through receiveData just before. reason is the serial layer's error text.
    void portLost(QString reason);

  private:
    void onReadyRead();
    void onSilence();
    void onError(QSerialPort::SerialPortError error);
    void handleLoss();
    void deliver(const QByteArray& burst);
    void applyLineDiscipline();

    QSerialPort* port_;
    QTimer silence_;
    QTimer drain_;  // the next burst of bytes already waiting, on the next turn of the loop
    QByteArray burst_;
    std::function<bool(const QByteArray&)> burstComplete_;
    QString commName_;
    QString openDevice_;  // the device of the open port (commName_ may have changed since)
    int baudRate_ = 9600;
    bool configuring_ = false;
    bool lossPending_ = false;
    QString lossReason_;
};

}  // namespace qor::serial
