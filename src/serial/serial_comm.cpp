#include "serial/serial_comm.h"

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>

#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "serial/serial_log.h"

namespace qor::serial {

namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

bool IsLossError(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
           error == QSerialPort::WriteError;
}

bool HungUp(int fd) {
    pollfd probe{fd, POLLIN, 0};
    return fd >= 0 && ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR)) != 0;
}

// The device QSerialPort opens for `name`: a bare name means /dev/<name>.
QString DevicePath(const QString& name) {
    const bool path = name.startsWith(u'/') || name.startsWith(QLatin1String("./")) ||
                      name.startsWith(QLatin1String("../"));
    return path ? name : QStringLiteral("/dev/") + name;
}

// The errno of looking up the device QSerialPort would open for `name`, or 0 when it is there.
int DeviceError(const QString& name) {
    const QByteArray device = DevicePath(name).toLocal8Bit();
    struct stat info {};
    return ::stat(device.constData(), &info) == 0 ? 0 : errno;
}

}  // namespace

QString PermissionHint(const QString& devicePath) {
    const QByteArray device = devicePath.toLocal8Bit();
    struct stat info {};
    if (::stat(device.constData(), &info) != 0) return {};
    // As open() decides: with the effective user and groups.
    if (::faccessat(AT_FDCWD, device.constData(), R_OK | W_OK, AT_EACCESS) == 0) return {};
    const group* owner = ::getgrgid(info.st_gid);
    if (!owner) return {};
    const QString name = QString::fromLocal8Bit(owner->gr_name);
    return QStringLiteral(
               "%1 belongs to the group %2; join it with \"sudo usermod -aG %2 $USER\" "
               "and log in again")
        .arg(devicePath, name);
}

SerialComm::SerialComm(QObject* parent) : QObject(parent), port_(new QSerialPort(this)) {
    silence_.setSingleShot(true);
    silence_.setInterval(kBurstSilenceMs);
    silence_.setTimerType(Qt::PreciseTimer);
    connect(&silence_, &QTimer::timeout, this, &SerialComm::onSilence);
    drain_.setSingleShot(true);
    drain_.setInterval(0);
    connect(&drain_, &QTimer::timeout, this, &SerialComm::onReadyRead);
    port_->setReadBufferSize(kReadBufferBytes);
    connect(port_, &QSerialPort::readyRead, this, &SerialComm::onReadyRead);
    connect(port_, &QSerialPort::errorOccurred, this, &SerialComm::onError);
}

SerialComm::~SerialComm() {
    silence_.stop();
    drain_.stop();
    lossPending_ = false;
    port_->disconnect(this);
    if (port_->isOpen()) port_->close();
}

void SerialComm::setCommName(const QString& name) {
    commName_ = name;
}

void SerialComm::setBaudRate(int baud) {
    baudRate_ = baud;
    if (!port_->isOpen()) return;
    if (!port_->setBaudRate(baud)) {
        qCWarning(lcSerial) << "cannot set baud rate" << baud << "on" << commName_ << ":"
                            << port_->errorString();
        port_->clearError();
    }
}

bool SerialComm::isOpen() const {
    return port_->isOpen();
}

bool SerialComm::StartComm(QString* errorText) {
    const auto fail = [errorText](const QString& text) {
        qCWarning(lcSerial).noquote() << text;
        if (errorText) *errorText = text;
        return false;
    };
    if (port_->isOpen())
        return fail(QStringLiteral("This serial port already opened: %1").arg(openDevice_));
    const QString device = DevicePath(commName_);
    if (commName_.trimmed().isEmpty()) {
        // QSerialPort would turn an empty name into "/dev/" and report "Is a directory".
        return fail(QStringLiteral("Error opening serial port: no port given"));
    }
    // The device is looked at first: QSerialPort reports a name it cannot use (too long, a
    // folder on the way that is a file) as a lock-file permission error, which names the
    // wrong cause.
    if (const int missing = DeviceError(commName_); missing != 0) {
        return fail(QStringLiteral("Error opening serial port: %1: %2")
                        .arg(device, QString::fromLocal8Bit(std::strerror(missing))));
    }
    port_->setPortName(commName_);
    port_->setBaudRate(baudRate_);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    // SoftwareControl would set IXON too, and the terminal would then swallow every 0x11 and
    // 0x13 byte inside binary frames; input-side XOFF is set by hand below.
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->clearError();
    if (!port_->open(QIODevice::ReadWrite)) {
        const QString reason = port_->errorString();
        const bool notATerminal = port_->error() == QSerialPort::UnsupportedOperationError &&
                                  reason == QString::fromLocal8Bit(std::strerror(ENOTTY));
        QString text = QStringLiteral("%1: %2: %3")
                           .arg(notATerminal ? QStringLiteral("File handle is not a comm handle")
                                             : QStringLiteral("Error opening serial port"),
                                device, reason);
        if (port_->error() == QSerialPort::PermissionError) {
            if (const QString hint = PermissionHint(device); !hint.isEmpty())
                text += QStringLiteral(" (") + hint + QLatin1Char(')');
        }
        port_->clearError();
        return fail(text);
    }
    openDevice_ = device;
    burst_.clear();
    lossPending_ = false;
    lossReason_.clear();

    configuring_ = true;
    // Pseudo-terminals refuse the modem-line ioctls ("Inappropriate ioctl for device").
    if (!port_->setDataTerminalReady(true))
        qCDebug(lcSerial) << "DTR not set on" << commName_ << ":" << port_->errorString();
    if (!port_->setRequestToSend(true))
        qCDebug(lcSerial) << "RTS not set on" << commName_ << ":" << port_->errorString();
    applyLineDiscipline();
    port_->clearError();
    configuring_ = false;

    qCInfo(lcSerial) << "opened" << commName_ << "at" << baudRate_;
    return true;
}

void SerialComm::applyLineDiscipline() {
    const int fd = static_cast<int>(port_->handle());
    termios tio{};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0) return;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXANY);
    tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = static_cast<cc_t>(kXon);
    tio.c_cc[VSTOP] = static_cast<cc_t>(kXoff);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        qCDebug(lcSerial) << "input XOFF not set on" << commName_;
}

void SerialComm::StopComm() {
    silence_.stop();
    drain_.stop();
    burst_.clear();
    lossPending_ = false;
    if (port_->isOpen()) {
        port_->close();
        qCInfo(lcSerial) << "closed" << commName_;
    }
    port_->clearError();
}

bool SerialComm::WriteCommData(const uint8_t* data, quint16 count) {
    if (!port_->isOpen() || lossPending_) return false;
    if (count == 0) return true;
    if (data == nullptr) return false;
    const auto* bytes = reinterpret_cast<const char*>(data);
    qCDebug(lcSerial).noquote() << "tx" << count << QByteArray(bytes, count).toHex(' ');
    return port_->write(bytes, count) == count;
}

void SerialComm::onReadyRead() {
    if (lossPending_ || !port_->isOpen()) return;  // handleLoss takes what is left
    burst_ += port_->read(kMaxBurstBytes - burst_.size());
    if (burst_.size() >= kMaxBurstBytes || (burstComplete_ && burstComplete_(burst_))) {
        QByteArray full;
        full.swap(burst_);
        deliver(full);
    }
    // More is waiting: the next burst on the next turn, after whatever else the loop has.
    if (port_->isOpen() && port_->bytesAvailable() > 0) drain_.start();
    if (burst_.isEmpty())
        silence_.stop();
    else
        silence_.start();
}

void SerialComm::onSilence() {
    if (burst_.isEmpty()) return;
    QByteArray done;
    done.swap(burst_);
    deliver(done);
}

void SerialComm::deliver(const QByteArray& burst) {
    qCDebug(lcSerial).noquote() << "rx" << burst.size() << burst.toHex(' ');
    emit receiveData(burst);
}

void SerialComm::onError(QSerialPort::SerialPortError error) {
    if (configuring_ || lossPending_ || !IsLossError(error) || !port_->isOpen()) return;
    // A vanished device keeps reporting this error on every pass of the event loop; the port
    // is closed on the next pass, outside QSerialPort's own notification handler.
    lossPending_ = true;
    lossReason_ = port_->errorString();
    // A read that ends at end-of-file (a hung-up terminal) leaves QSerialPort with whatever
    // errno an earlier call left behind, so its text would name an unrelated cause.
    if (error == QSerialPort::ReadError && HungUp(static_cast<int>(port_->handle())))
        lossReason_ = QStringLiteral("The serial device hung up");
    qCWarning(lcSerial) << "port" << commName_ << "lost:" << lossReason_;
    QMetaObject::invokeMethod(this, &SerialComm::handleLoss, Qt::QueuedConnection);
}

void SerialComm::handleLoss() {
    if (!lossPending_) return;  // StopComm came first
    silence_.stop();
    drain_.stop();
    if (port_->isOpen()) {
        burst_ += port_->bytesAvailable() > 0 ? port_->readAll() : QByteArray();
        port_->close();
    }
    port_->clearError();
    lossPending_ = false;
    QByteArray pending;
    pending.swap(burst_);
    for (qsizetype at = 0; at < pending.size(); at += kMaxBurstBytes)
        deliver(pending.sliced(at, std::min<qsizetype>(kMaxBurstBytes, pending.size() - at)));
    emit portLost(lossReason_);
}

}  // namespace qor::serial
