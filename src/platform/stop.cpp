/*
 * Keeps a request to end the run in one flag, which the signal handler sets and the program polls
 * through stop_requested. Catching saves the earlier signal actions and releasing puts them back,
 * so the two calls belong together as a pair. The stop functions leave by throwing ProgramStop;
 * stop_with_error goes through stop_run and so ends with exit code 1.
 */
#include "platform/stop.hpp"

#include <pthread.h>

#include <csignal>

#include "platform/boxes.hpp"

namespace platform {

namespace {

volatile std::sig_atomic_t g_stop_signal = 0;
constexpr int kCaught[] = {SIGINT, SIGTERM};
struct sigaction g_before[2]{};
bool g_caught = false;

extern "C" void on_stop_signal(int signal) {
    if (g_stop_signal != 0) {
        // Asked again before the program acted on it: the usual end.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so this raise takes effect when the
        // handler returns.
        std::raise(signal);
        return;
    }
    g_stop_signal = signal;
}

}  // namespace

void catch_stop_signals() {
    g_stop_signal = 0;
    // Saving again would store our own handler in g_before as the earlier action.
    if (g_caught) return;
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // a blocking read returns, so that a question can give way
    for (int i = 0; i < 2; ++i) sigaction(kCaught[i], &sa, &g_before[i]);
    g_caught = true;
}

void release_stop_signals() {
    if (!g_caught) return;
    for (int i = 0; i < 2; ++i) sigaction(kCaught[i], &g_before[i], nullptr);
    g_caught = false;
}

void request_stop(int signal) { g_stop_signal = signal; }

SignalsHeld::SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

int stop_requested() { return g_stop_signal; }

void stop_run(std::string reason) {
    throw ProgramStop{ProgramStop::Kind::EndSequence, 1, std::move(reason)};
}

void stop_with_error(const std::string& message) {
    ERRBOX(message);
    stop_run(message);
}

void stop_now(int exit_code, std::string reason) {
    throw ProgramStop{ProgramStop::Kind::Immediate, exit_code, std::move(reason)};
}

}  // namespace platform
