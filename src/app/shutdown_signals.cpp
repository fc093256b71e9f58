/*
 * Turns SIGTERM, SIGHUP and SIGINT into one call on the Qt event loop. The handler writes the
 * signal number into one end of a socket pair, and a QSocketNotifier on the other end reads it and
 * runs shutDown. The socket pair and received flag are process-wide, so only the first instance
 * installs. Its destructor restores the default handlers and resets both, which lets a later
 * instance install again.
 */
#include "app/shutdown_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace qor::app {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_fds[2] = {-1, -1};  // [0] written by the handler, [1] read by the event loop
volatile std::sig_atomic_t g_received = 0;

void OnSignal(int signal) {
    // A repeat signal exits at once with 128 plus its number, e.g. 130 for SIGINT.
    if (g_received != 0) _exit(128 + signal);  // the shut-down already runs: leave now
    g_received = signal;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
}

}  // namespace

ShutdownSignals::ShutdownSignals(std::function<void(int)> shutDown, QObject* parent)
    : QObject(parent), shutDown_(std::move(shutDown)) {
    // Open descriptors mean another instance holds the handlers, so this one stays uninstalled.
    if (g_fds[0] >= 0) return;  // one instance per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) return;
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
    installed_ = true;
}

ShutdownSignals::~ShutdownSignals() {
    if (!installed_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
    delete notifier_;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
    g_received = 0;
}

void ShutdownSignals::readSignal() {
    unsigned char byte = 0;
    if (::read(g_fds[1], &byte, 1) != 1) return;
    // The notifier is disabled after the first byte, so shutDown runs only once.
    notifier_->setEnabled(false);
    if (shutDown_) shutDown_(byte);
}

}  // namespace qor::app
