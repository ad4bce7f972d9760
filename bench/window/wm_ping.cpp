// Pings a window the way a window manager does (_NET_WM_PING), one ping at a
// time, ten a second, and times each answer, until it is told to stop
// (SIGTERM or SIGINT) or the window goes:
//   wm_ping WINDOW_ID
// A desktop marks a window "not responding" once a ping stays unanswered for
// about five seconds. Needs an X server with no window manager (Xvfb as the
// benchmarks start it). Prints the number of pings answered, the median and
// the slowest answer in milliseconds, and UNANSWERED (exit code 1) when one
// went unanswered for ten seconds.

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool windowGone = false;
volatile sig_atomic_t stopping = 0;

void stop(int)
{
    stopping = 1;
}

int noteError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        windowGone = true;
    return 0;
}

/// Waits until the answer to ping number serial arrives, or until the deadline; true when it did.
bool awaitAnswer(Display* display, Atom ping, long serial, Clock::time_point deadline)
{
    const int connection = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == ping
                && event.xclient.data.l[1] == serial)
                return true;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero() || windowGone || stopping)
            return false;
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        timeval wait { static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000) };
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(connection, &readable);
        ::select(connection + 1, &readable, nullptr, nullptr, &wait);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wm_ping WINDOW_ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler(noteError);
    const Window window = std::strtoul(argv[1], nullptr, 0);
    ::signal(SIGTERM, stop);
    ::signal(SIGINT, stop);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // The answer is sent to the root window, for those who select its
    // structure events (Qt) or redirect its children's (a window manager).
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);

    std::vector<double> answers;
    bool unanswered = false;
    for (long serial = 1; !stopping && !windowGone; ++serial) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = serial;
        event.xclient.data.l[2] = static_cast<long>(window);
        const auto sent = Clock::now();
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        if (!awaitAnswer(display, ping, serial, sent + std::chrono::seconds(10))) {
            unanswered = !windowGone && !stopping;
            break;
        }
        answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        std::this_thread::sleep_until(sent + std::chrono::milliseconds(100));
    }
    std::sort(answers.begin(), answers.end());
    const double median = answers.empty() ? 0 : answers[answers.size() / 2];
    const double slowest = answers.empty() ? 0 : answers.back();
    std::printf("pings %zu median_ms %.1f slowest_ms %.1f%s\n", answers.size(), median, slowest,
        unanswered ? " UNANSWERED" : "");
    XCloseDisplay(display);
    return unanswered ? 1 : 0;
}
