/*
 * Drives one module over the serial port request by request. open() wires the serial component's
 * bursts into the protocol session, whose result lines are queued in inbox_. await() then runs a
 * local event loop until one of four things happens: the answer with the expected code is queued,
 * the port is lost, a signal arrives, or the time-out passes. The serial component ends a burst as
 * soon as HoldsWholeFrame sees a whole frame. Every frame sent and received can be written to a
 * trace file and kept in memory.
 */
#include "cli/module_link.h"

#include <QDateTime>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include "cli/interrupt.h"
#include "protocol/codes.h"
#include "protocol/tables.h"
#include "serial/serial_comm.h"

namespace qor::cli {
namespace {

std::string CodeText(std::uint8_t code) {
    char text[8];
    // Two uppercase hex digits, so 7 becomes "0x07".
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

}  // namespace

Message RequestName(std::uint8_t request) {
    const protocol::CommandInfo* info = protocol::FindCommand(request);
    // A code missing from the command table, or one whose purpose is empty, is named by its code
    // alone.
    if (info == nullptr || info->purpose.empty()) return CodeText(request);
    return Message(QOR_TEXT("cli", "%1 (%2)"),
                   {Message(TrText{"commands", info->purpose.data()}), CodeText(request)});
}

namespace {

// "读取校准值 (0x07)：未发送（未登录）".
Message NotSent(std::uint8_t code) {
    return Message(QOR_TEXT("cli", "%1：未发送（未登录）"), {RequestName(code)});
}

}  // namespace

protocol::Frame Outcome::view() const {
    // Only an ok() outcome holds the full receive copy; a failed outcome's empty frame fails this
    // assertion.
    Q_ASSERT(frame.size() == protocol::kRxFrameSize);
    return protocol::Frame{
        std::span<const std::uint8_t, protocol::kRxFrameSize>(frame.data(), protocol::kRxFrameSize),
        size};
}

bool HoldsWholeFrame(std::span<const std::uint8_t> bytes) noexcept {
    // Tries each start that leaves more than a header's bytes after it. Only a start whose header
    // carries the marker is checked against length and checksum.
    for (std::size_t start = 0; start + protocol::kHeaderSize < bytes.size(); ++start) {
        if (!protocol::ReadFrameHeader(bytes.data() + start).marker) continue;
        std::size_t size = 0;
        if (protocol::ProtocolSession::CheckFrameCandidate(bytes.data(), bytes.size(), start, size))
            return true;
    }
    return false;
}

ModuleLink::ModuleLink(LinkSettings settings) : settings_(std::move(settings)) {}

ModuleLink::~ModuleLink() {
    // A logout is sent only while logged in on an open port. The port is stopped either way.
    if (loggedIn_ && comm_ && comm_->isOpen()) logout();
    if (comm_) comm_->StopComm();
}

Outcome ModuleLink::open() {
    // Cleared on every open, so a reopen sees neither a loss from the old port nor answers meant
    // for it.
    lostReason_.clear();
    inbox_.clear();
    comm_ = std::make_unique<serial::SerialComm>();
    comm_->setCommName(settings_.port);
    comm_->setBaudRate(settings_.baud);
    comm_->setBurstComplete([](const QByteArray& burst) {
        return HoldsWholeFrame(std::span(reinterpret_cast<const std::uint8_t*>(burst.constData()),
                                         static_cast<std::size_t>(burst.size())));
    });
    QString error;
    if (!comm_->StartComm(&error)) {
        // The serial component's text names the port and the system's reason.
        return {kExitPortError, Message(QOR_TEXT("cli", "无法打开：%1"), {error}), {}, 0};
    }
    // Trace times count from this opening.
    trace_.restartClock();
    // A trace file that is already open, as on reopen(), is kept rather than opened again.
    if (!settings_.tracePath.isEmpty() && !trace_.isOpen()) {
        QString reason;
        if (!trace_.open(settings_.tracePath, &reason)) {
            // Stopped, so a trace that cannot be written leaves the link closed.
            comm_->StopComm();
            return {
                kExitLocalWrite,
                Message(QOR_TEXT("cli", "无法写入帧记录 %1：%2"), {settings_.tracePath, reason}),
                {},
                0};
        }
    }
    session_.setWriter([this](std::span<const std::uint8_t> bytes) {
        // Each outgoing frame is traced before it is written to the port.
        if (tracing()) addTrace(trace_.line(true, bytes));
        comm_->WriteCommData(bytes.data(), static_cast<quint16>(bytes.size()));
    });
    session_.setResultSink([this](const protocol::ResultLine& line) {
        const protocol::Frame frame = session_.rxFrame();
        Received r;
        r.code = line.responseCode;
        r.result = line.resultCode;
        // The name and the text are joined by a space only when the name is non-empty.
        r.text = Message::Marked("protocol", line.name) + (line.name.empty() ? "" : " ") +
                 Message::Marked("protocol", line.text);
        // Copies the session's receive buffer as it stands for this result line, so each queued
        // answer keeps its own frame.
        r.frame.assign(frame.bytes.begin(), frame.bytes.end());
        r.size = frame.size;
        inbox_.push_back(std::move(r));
    });
    QObject::connect(comm_.get(), &serial::SerialComm::receiveData, comm_.get(),
                     [this](const QByteArray& burst) {
                         const auto* data =
                             reinterpret_cast<const std::uint8_t*>(burst.constData());
                         const auto size = static_cast<std::size_t>(burst.size());
                         if (tracing()) addTrace(trace_.line(false, {data, size}));
                         session_.ReceiveData(data, size);
                         // Only a queued result line ends the wait; a burst holding part of a
                         // frame leaves await() waiting.
                         if (!inbox_.empty() && loop_) loop_->quit();
                     });
    QObject::connect(comm_.get(), &serial::SerialComm::portLost, comm_.get(),
                     [this](const QString& reason) {
                         // Recorded here and reported by await() on its next pass.
                         lostReason_ = reason;
                         if (loop_) loop_->quit();
                     });
    // The session learns the port is open only after the writer, sink and signal handlers are in
    // place.
    session_.portOpened();
    return {};
}

bool ModuleLink::isOpen() const {
    return comm_ && comm_->isOpen();
}

void ModuleLink::addTrace(std::string line) {
    trace_.write(line);
    if (settings_.keepTrace) traceLines_.push_back(std::move(line));
}

Outcome ModuleLink::reopen() {
    if (comm_) comm_->StopComm();
    comm_.reset();
    // The session and loggedIn_ forget the old port before open(). login() is tried only when the
    // open succeeded.
    session_.portClosed();
    loggedIn_ = false;
    Outcome out = open();
    if (out.ok()) out = login();
    return out;
}

Outcome ModuleLink::login() {
    // toggleLogin() must report that it sent a login; any other action is returned as a refusal.
    if (session_.toggleLogin() != protocol::LoginAction::LoginSent)
        return {kExitRefused, Message(QOR_TEXT("cli", "串口未打开")), {}, 0};
    Outcome out = await(protocol::code::kLoginAck, RequestName(protocol::code::kLogin));
    // Logged in only when the answer was ok and the session's state agrees.
    loggedIn_ = out.ok() && session_.state.LoggedIn;
    // The address is selected whether or not the login succeeded.
    session_.selectAddress(settings_.address);
    return out;
}

Outcome ModuleLink::logout() {
    if (session_.toggleLogin() != protocol::LoginAction::LogoutSent)
        return {kExitRefused, Message(QOR_TEXT("cli", "未登录")), {}, 0};
    Outcome out = await(protocol::code::kLogoutAck, RequestName(protocol::code::kLogout));
    // The login is forgotten whatever the answer was.
    loggedIn_ = false;
    session_.selectAddress(settings_.address);
    return out;
}

Outcome ModuleLink::command(std::uint8_t code) {
    if (!session_.SendCommand(code)) return {kExitRefused, NotSent(code), {}, 0};
    return await(protocol::code::Response(code), RequestName(code));
}

Outcome ModuleLink::request(std::uint8_t code, std::span<const std::uint8_t> payload) {
    if (!session_.sendRequest(code, payload)) return {kExitRefused, NotSent(code), {}, 0};
    return await(protocol::code::Response(code), RequestName(code));
}

Outcome ModuleLink::next(std::uint8_t responseCode) {
    // Sends nothing; it only waits for the next queued frame with this code.
    return await(responseCode, Message(QOR_TEXT("cli", "下一帧 %1"), {CodeText(responseCode)}));
}

Outcome ModuleLink::await(std::uint8_t responseCode, const Message& requestName) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The single-shot timer quits the loop when the time-out passes, and the check below then ends
    // the wait.
    deadline.start(settings_.timeoutMs);
    // A signal ends the wait at once: the verb decides what the interruption means.
    std::unique_ptr<QSocketNotifier> wake;
    // Without a wake descriptor (negative), only an answer, a port loss or the time-out ends the
    // wait.
    if (InterruptSignals::wakeFd() >= 0) {
        wake = std::make_unique<QSocketNotifier>(InterruptSignals::wakeFd(), QSocketNotifier::Read);
        QObject::connect(wake.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    // Lets the receive and port-lost handlers quit this wait. It is reset to nullptr before every
    // return, so a handler never quits a loop that has finished.
    loop_ = &loop;
    for (;;) {
        // Answers queued before the wait began are taken first. Frames with another code are
        // dropped.
        while (!inbox_.empty()) {
            Received r = std::move(inbox_.front());
            inbox_.pop_front();
            if (protocol::code::Effective(r.code) != protocol::code::Effective(responseCode))
                continue;  // another frame (a text message, an older answer)
            loop_ = nullptr;
            // A non-zero result code is a refusal, named by the request and the module's result
            // text.
            if (r.result != 0)
                return {
                    kExitRefused, Message(QOR_TEXT("cli", "%1：%2"), {requestName, r.text}), {}, 0};
            return {kExitOk, {}, std::move(r.frame), r.size};
        }
        // Checked after the queue, so an answer that arrived together with a port loss is still
        // returned.
        if (!lostReason_.isEmpty()) {
            loop_ = nullptr;
            return {kExitPortError,
                    Message(QOR_TEXT("cli", "%1 已断开：%2"), {settings_.port, lostReason_}),
                    {},
                    0};
        }
        if (const int signal = InterruptSignals::received(); signal != 0) {
            loop_ = nullptr;
            return {kExitNoAnswer,
                    Message(QOR_TEXT("cli", "%1：等待应答时被 %2 中断"),
                            {requestName, SignalName(signal)}),
                    {},
                    0};
        }
        // Once the timer has fired, the loop exits. The message then fills %1 with the port, %2
        // with the request and %3 with the time-out in ms.
        if (!deadline.isActive()) break;
        loop.exec();
    }
    loop_ = nullptr;
    return {kExitNoAnswer,
            Message(QOR_TEXT("cli", "%1 上 %3 ms 内没有对 %2 的应答"),
                    {settings_.port, requestName, settings_.timeoutMs}),
            {},
            0};
}

}  // namespace qor::cli
