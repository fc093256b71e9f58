// SerialComm against a pseudo-terminal: the test holds the master side as "the module".
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "serial/serial_comm.h"
#include "support/test_dirs.h"

namespace qor::serial {
namespace {

// Each test gets a fresh pseudo-terminal. SerialComm opens the slave end by its device path, and
// the test reads and writes the master end. Every receiveData burst is recorded in bursts_ in the
// order it was emitted.
class PtyFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0) << errno;
        termios tio{};
        ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
        ::cfmakeraw(&tio);
        // Raw mode on the slave means echo, canonical line editing and CR/LF translation cannot
        // alter or hold back the test bytes before SerialComm applies its own settings.
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &tio), 0);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        // The master was made non-blocking just above, so write and read return at once on a full
        // or empty pty buffer, which lets the helpers keep the event loop turning. ttyname gives
        // the slave's path, which is what open() hands to setCommName.
        device_ = QString::fromLocal8Bit(::ttyname(slave_));
        // This is connected once per fixture, so a test that stops and reopens the same comm_
        // keeps collecting into the same bursts_.
        QObject::connect(&comm_, &SerialComm::receiveData,
                         [this](const QByteArray& burst) { bursts_.push_back(burst); });
    }

    void TearDown() override {
        // The port is stopped before the master closes, because closing the master is what makes
        // SerialComm raise portLost (see otherSideClosingClosesPortOnceAndKeepsPendingBytes).
        comm_.StopComm();
        closeMaster();
        if (slave_ >= 0) ::close(slave_);
    }

    void open(int baud = 115200) {
        comm_.setCommName(device_);
        comm_.setBaudRate(baud);
        QString error;
        ASSERT_TRUE(comm_.StartComm(&error)) << error.toStdString();
        ASSERT_TRUE(comm_.isOpen());
    }

    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        // Resetting to -1 keeps TearDown from closing a descriptor that a test already closed.
        master_ = -1;
    }

    // The module sends bytes; the event loop keeps running while the pty buffer is full.
    void sendFromModule(const QByteArray& bytes) {
        qsizetype at = 0;
        QElapsedTimer clock;
        clock.start();
        // The loop writes until every byte is in or 5 s have passed. A short or refused write
        // (EAGAIN on the full non-blocking master) spins the event loop for up to 5 ms, so
        // SerialComm can read the slave side and make room. For example, the 5000-byte pattern may
        // go in as several partial writes.
        while (at < bytes.size() && clock.elapsed() < 5000) {
            const ssize_t n = ::write(master_, bytes.constData() + at, bytes.size() - at);
            if (n > 0)
                at += n;
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_EQ(at, bytes.size());
    }

    // Everything the port wrote, collected until nothing new came for quietMs.
    QByteArray receiveAtModule(int quietMs = 200) {
        QByteArray got;
        QElapsedTimer quiet;
        quiet.start();
        // The quiet timer restarts on each read that returns bytes, so a slow writer is not cut
        // off mid-stream. Collection ends only after quietMs without new data.
        while (quiet.elapsed() < quietMs) {
            // Events are processed first, so SerialComm's queued writes can reach the pty before
            // the read.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, n);
                quiet.restart();
            } else {
                // Waiting up to 5 ms for POLLIN avoids a busy loop while nothing is readable.
                pollfd p{master_, POLLIN, 0};
                ::poll(&p, 1, 5);
            }
        }
        return got;
    }

    // This concatenates the bursts in order, for checks on the byte stream that ignore how it was
    // split.
    QByteArray allReceived() const {
        QByteArray all;
        for (const QByteArray& b : bursts_) all += b;
        return all;
    }

    // Waits until no burst is pending: longer than one silence period after the last byte.
    void settle(int ms = 400) { QTest::qWait(ms); }

    // -1 marks a descriptor that is closed or was never opened.
    int master_ = -1;
    int slave_ = -1;
    QString device_;
    SerialComm comm_;
    std::vector<QByteArray> bursts_;
};

// Byte i is (i * 7 + 3) & 0xFF: 3, 10, 17, …; i = 36 gives 255 and i = 37 wraps to 6. Because the
// values do not repeat in short runs, lost or reordered chunks show up in comparisons.
QByteArray Pattern(int n) {
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

TEST_F(PtyFixture, piecesWithShortGapsArriveAsOneBurst) {
    open();
    const QByteArray pieces[] = {QByteArray::fromHex("0000040103"), QByteArray::fromHex("55aa"),
                                 QByteArray::fromHex("07"), QByteArray::fromHex("1113")};
    QByteArray whole;
    for (const QByteArray& piece : pieces) {
        sendFromModule(piece);
        whole += piece;
        // Each 20 ms gap is shorter than the silence period, so the four pieces (5 + 2 + 1 + 2 =
        // 10 bytes, 0x11 and 0x13 included) must come out as a single burst.
        QTest::qWait(20);
    }
    settle();
    ASSERT_EQ(bursts_.size(), 1u);
    EXPECT_EQ(bursts_[0], whole);
}

TEST_F(PtyFixture, pauseLongerThanSilenceSplitsBursts) {
    open();
    const QByteArray first = QByteArray::fromHex("01020304");
    const QByteArray second = QByteArray::fromHex("a1a2a3");
    sendFromModule(first);
    // A 300 ms pause is longer than the silence period, so the first burst is emitted before the
    // second piece is sent.
    QTest::qWait(300);
    sendFromModule(second);
    settle();
    ASSERT_EQ(bursts_.size(), 2u);
    EXPECT_EQ(bursts_[0], first);
    EXPECT_EQ(bursts_[1], second);
}

TEST_F(PtyFixture, largeInputIsCutIntoBurstsOfAtMost2048Bytes) {
    open();
    const QByteArray data = Pattern(5000);
    sendFromModule(data);
    settle();
    ASSERT_FALSE(bursts_.empty());
    for (const QByteArray& b : bursts_) EXPECT_LE(b.size(), SerialComm::kMaxBurstBytes);
    EXPECT_EQ(allReceived(), data);
    // Full bursts leave at once; only the remainder waits for silence.
    std::vector<qsizetype> sizes;
    for (const QByteArray& b : bursts_) sizes.push_back(b.size());
    // 5000 bytes split as 2048 + 2048 + 904, since 5000 − 2 × 2048 = 904.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{2048, 2048, 904}));
}

TEST_F(PtyFixture, flowControlBytesPassUnchangedBothWays) {
    open();
    // 0x11 and 0x13 appear several times, together with 0x00, 0xff, CR and LF. Neither direction
    // may drop or translate any of them.
    const QByteArray bytes = QByteArray::fromHex("11130011ff13131111000d0a");
    sendFromModule(bytes);
    settle();
    EXPECT_EQ(allReceived(), bytes);

    // The length is a quint16, so one call can carry at most 65535 bytes.
    EXPECT_TRUE(comm_.WriteCommData(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                    static_cast<quint16>(bytes.size())));
    EXPECT_EQ(receiveAtModule(), bytes);
}

TEST_F(PtyFixture, writesReachTheOtherSideInOrder) {
    open();
    const QByteArray parts[] = {QByteArray::fromHex("0000040103"), QByteArray::fromHex("55aa07"),
                                Pattern(3000)};
    QByteArray expected;
    for (const QByteArray& p : parts) {
        // The three writes are issued back to back without waiting. The module side must see them
        // concatenated in call order, the 3000-byte pattern included.
        EXPECT_TRUE(comm_.WriteCommData(reinterpret_cast<const uint8_t*>(p.constData()),
                                        static_cast<quint16>(p.size())));
        expected += p;
    }
    EXPECT_EQ(receiveAtModule(), expected);
}

TEST_F(PtyFixture, writeWhileClosedIsRefused) {
    const uint8_t bytes[] = {1, 2, 3};
    // comm_ was never opened in this test.
    EXPECT_FALSE(comm_.WriteCommData(bytes, 3));
}

TEST_F(PtyFixture, lineSettingsKeepControlBytesAndApplyBaudAtOnce) {
    open(9600);
    termios tio{};
    // Both ends share one pty, so the slave's termios show what SerialComm applied: 8 data bits,
    // no parity, one stop bit and no RTS/CTS.
    ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXANY), 0u) << "0x11/0x13 would be swallowed";
    // Output flow control (IXOFF) stays on, with the standard 0x11/0x13 as start and stop
    // characters.
    EXPECT_NE(tio.c_iflag & IXOFF, 0u);
    EXPECT_EQ(tio.c_cc[VSTART], 0x11);
    EXPECT_EQ(tio.c_cc[VSTOP], 0x13);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B9600));

    // Changing the baud rate on an open port must reach the device at once, without a reopen, and
    // must leave IXON off and IXOFF on.
    comm_.setBaudRate(115200);
    EXPECT_EQ(comm_.baudRate(), 115200);
    ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXOFF));
}

TEST_F(PtyFixture, otherSideClosingClosesPortOnceAndKeepsPendingBytes) {
    open();
    // The QSerialPort is found as a child of comm_, so its errorOccurred emissions can be counted.
    auto* port = comm_.findChild<QSerialPort*>();
    ASSERT_NE(port, nullptr);
    QSignalSpy errors(port, &QSerialPort::errorOccurred);
    QSignalSpy lost(&comm_, &SerialComm::portLost);
    std::vector<QString> order;
    QObject::connect(&comm_, &SerialComm::receiveData,
                     [&order](const QByteArray&) { order.push_back(QStringLiteral("burst")); });
    QObject::connect(&comm_, &SerialComm::portLost, [&order, this](const QString&) {
        order.push_back(QStringLiteral("lost"));
        // This check runs inside the portLost handler, so it sees the port state at the moment the
        // signal is raised.
        EXPECT_FALSE(comm_.isOpen()) << "closed before portLost is raised";
    });

    const QByteArray partial = QByteArray::fromHex("000004010355");
    sendFromModule(partial);
    // After 30 ms the six bytes have been read but are still inside the silence period. Closing
    // the master then hangs up the slave with the burst pending.
    QTest::qWait(30);  // read, but still inside the silence period
    ASSERT_TRUE(bursts_.empty());
    closeMaster();

    EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count() > 0; }, 1000));
    QTest::qWait(300);  // no repeats, no late events
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(comm_.isOpen());
    // Not the stale errno of an earlier call ("Inappropriate ioctl for device").
    EXPECT_EQ(lost.first().at(0).toString(), QStringLiteral("The serial device hung up"));
    // The partial bytes must still be delivered as a burst, and the recorded order requires that
    // burst to come before portLost.
    EXPECT_EQ(allReceived(), partial);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("burst"), QStringLiteral("lost")}));
    // A vanished device reports its error on every pass of the event loop until closed.
    EXPECT_LE(errors.count(), 3);

    const uint8_t bytes[] = {1};
    // After the loss, writes are refused just as on a port that was never opened.
    EXPECT_FALSE(comm_.WriteCommData(bytes, 1));
}

TEST_F(PtyFixture, stopDropsPendingBytesAndEndsReceiving) {
    open();
    QSignalSpy lost(&comm_, &SerialComm::portLost);
    sendFromModule(QByteArray::fromHex("010203"));
    QTest::qWait(30);
    // The first three bytes are read but not yet emitted when StopComm runs. The test expects them
    // to be dropped without a burst, and a deliberate stop must not raise portLost.
    comm_.StopComm();
    EXPECT_FALSE(comm_.isOpen());
    // Nothing reads the slave any more, but the three bytes still fit in the pty buffer, so
    // sendFromModule succeeds. They must never surface as a burst.
    sendFromModule(QByteArray::fromHex("040506"));
    settle();
    EXPECT_TRUE(bursts_.empty());
    EXPECT_EQ(lost.count(), 0);
}

TEST_F(PtyFixture, reopenAfterStopReceivesAgain) {
    open();
    comm_.StopComm();
    // The same comm_ object is opened a second time, and its receiveData connection from SetUp
    // still feeds bursts_.
    open();
    sendFromModule(QByteArray::fromHex("0a0b"));
    settle();
    EXPECT_EQ(allReceived(), QByteArray::fromHex("0a0b"));
}

TEST_F(PtyFixture, secondStartSaysAlreadyOpenedNamesThePortAndStaysOpen) {
    open();
    const QString device = comm_.commName();
    // Renaming while open must not change which device is open. The refusal names the path read
    // before the rename, and the open port is left as it was.
    comm_.setCommName(QStringLiteral("/dev/ttyUSB5"));
    QString error;
    EXPECT_FALSE(comm_.StartComm(&error));
    EXPECT_EQ(error, QStringLiteral("This serial port already opened: ") + device);
    EXPECT_TRUE(comm_.isOpen());
}

// Every failure names the device it tried (a bare name as the /dev path it stands for) and
// the system's reason.
TEST(SerialCommOpen, failuresNameThePortAndTheCauseAndLeaveThePortClosed) {
    const std::filesystem::path dir = test::FreshDir("open");
    const std::filesystem::path plain = dir / "not-a-terminal";
    std::ofstream(plain) << "x";
    // A symlink whose target does not exist stands for a device node that went away.
    const std::filesystem::path deadLink = dir / "usb-FTDI_FT232R-if00-port0";
    std::filesystem::create_symlink(dir / "ttyUSB9", deadLink);
    // 5000 name characters plus "/dev/" give a path longer than the system accepts.
    const std::string tooLong = "/dev/" + std::string(5000, 'x');
    // Each case gives the expected text. A bare name such as COM1 or qor-no-such-tty is read as
    // the same name under /dev/. A path that opens but is no terminal (a regular file, /dev/null)
    // gets its own leading phrase. An empty name is refused with no system reason.
    const struct {
        std::string device;
        std::string text;
    } cases[] = {
        {"/dev/qor-no-such-serial-device",
         "Error opening serial port: /dev/qor-no-such-serial-device: No such file or directory"},
        {"qor-no-such-tty",
         "Error opening serial port: /dev/qor-no-such-tty: No such file or directory"},
        {"COM1", "Error opening serial port: /dev/COM1: No such file or directory"},
        {deadLink.string(),
         "Error opening serial port: " + deadLink.string() + ": No such file or directory"},
        {"", "Error opening serial port: no port given"},
        {dir.string(), "Error opening serial port: " + dir.string() + ": Is a directory"},
        {plain.string(), "File handle is not a comm handle: " + plain.string() +
                             ": Inappropriate ioctl for device"},
        {"/dev/null",
         "File handle is not a comm handle: /dev/null: Inappropriate ioctl for device"},
        // A name the system refuses is told with the system's reason, not as a lock failure.
        {tooLong, "Error opening serial port: " + tooLong + ": File name too long"},
        {plain.string() + "/ttyUSB0",
         "Error opening serial port: " + plain.string() + "/ttyUSB0: Not a directory"},
    };
    for (const auto& c : cases) {
        // The trace is cut to 80 characters because one device name is over 5000 long.
        SCOPED_TRACE(c.device.substr(0, 80));
        SerialComm comm;
        comm.setCommName(QString::fromStdString(c.device));
        QString error;
        EXPECT_FALSE(comm.StartComm(&error));
        EXPECT_EQ(error, QString::fromStdString(c.text));
        EXPECT_FALSE(comm.isOpen());
        // A second attempt with a null error pointer must fail the same way without writing a
        // message.
        EXPECT_FALSE(comm.StartComm(nullptr)) << "a null error pointer is allowed";
    }
}

}  // namespace
}  // namespace qor::serial

namespace qor::serial {
namespace {

// A device this process may not open names its group and how to join it; one it may open
// gives no hint. As root the check runs with an unprivileged effective user for a moment.
TEST(PermissionHintTest, namesTheDevicesGroupWhenItCannotBeOpened) {
    // A folder anybody may look into, like /dev (the test folders are private).
    char folder[] = "/tmp/qorperm-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // mkdtemp creates the folder with mode 0700. Setting 0755 lets another effective user reach
    // the file inside, as with /dev.
    ASSERT_EQ(::chmod(folder, 0755), 0);
    const std::filesystem::path device = std::filesystem::path(folder) / "ttyUSB9";
    std::ofstream(device).put('x');
    const QString path = QString::fromStdString(device.string());
    // A file this process just created opens fine, so no hint is given. A path that does not exist
    // gets no hint either.
    EXPECT_TRUE(PermissionHint(path).isEmpty()) << "our own file";
    EXPECT_TRUE(PermissionHint(path + "-missing").isEmpty());

    // Root ignores permission bits. So, as root, the owner-only file is checked under a different
    // effective user id; otherwise all bits are cleared so that even the owner is refused.
    ASSERT_EQ(::chmod(device.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    } else {
        ASSERT_EQ(::chmod(device.c_str(), 0000), 0);
    }
    const QString hint = PermissionHint(path);
    if (root) {
        // The root identity is restored straight after the call, before cleanup and the checks.
        ASSERT_EQ(::seteuid(0), 0);
    }
    std::filesystem::remove_all(folder);
    // A new file takes the creating process's effective group. That group's name is therefore what
    // the hint must show, both as "group NAME;" and in the usermod -aG suggestion.
    const group* owner = ::getgrgid(::getegid());
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(hint.startsWith(path)) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("group %1;").arg(owner->gr_name)))
        << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("usermod -aG %1").arg(owner->gr_name)));
}

}  // namespace
}  // namespace qor::serial
