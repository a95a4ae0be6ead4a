/*
 * Times how long a program takes to repaint after synthetic input, working over its own X
 * connection. The constructor subscribes to damage on the root window; from then on key, moveTo,
 * button and click push XTest requests out, while settle and timeToLastRepaint read the damage
 * events back through X::drain and X::wait. Both loops end on a quiet stretch or on a time limit.
 * The event queue is shared state: whichever call drains an event consumes it.
 */
#include "DisplayProbe.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

}  // namespace

struct DisplayProbe::X {
    Display* dpy = nullptr;
    Damage damage = 0;
    int damageEvent = 0;

    // Reads what the server sent; true when the screen changed.
    bool drain() {
        bool changed = false;
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == damageEvent + XDamageNotify) changed = true;
        }
        return changed;
    }

    // Waits up to `ms` for the server to send something.
    void wait(double ms) {
        // Events may already sit in Xlib's own queue, where poll on the socket would not see them.
        if (XPending(dpy) > 0) return;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        // A negative timeout would make poll wait without end, and 0.4 would truncate to 0 and
        // spin, so 1 ms is the least.
        poll(&p, 1, ms < 1 ? 1 : static_cast<int>(ms));
    }
};

DisplayProbe::DisplayProbe() : x_(std::make_unique<X>()) {
    x_->dpy = XOpenDisplay(nullptr);
    if (!x_->dpy) throw std::runtime_error("cannot open the X display named by DISPLAY");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x_->dpy, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
    if (!XDamageQueryExtension(x_->dpy, &x_->damageEvent, &error))
        throw std::runtime_error("the X server has no Damage extension");
    // Every rectangle drawn anywhere on the screen is reported as it is drawn.
    x_->damage = XDamageCreate(x_->dpy, DefaultRootWindow(x_->dpy), XDamageReportRawRectangles);
    // The round trip brings in whatever arrived during setup, and drain discards it.
    XSync(x_->dpy, False);
    x_->drain();
}

DisplayProbe::~DisplayProbe() {
    if (!x_->dpy) return;
    if (x_->damage) XDamageDestroy(x_->dpy, x_->damage);
    XCloseDisplay(x_->dpy);
}

void DisplayProbe::key(const std::string& keysym) {
    const KeySym sym = XStringToKeysym(keysym.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x_->dpy, sym);
    // Covers both an unknown name and a keysym that no key of the current keymap produces.
    if (code == 0) throw std::runtime_error("no key for the keysym " + keysym);
    XTestFakeKeyEvent(x_->dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(x_->dpy, code, False, CurrentTime);
    XFlush(x_->dpy);
}

void DisplayProbe::moveTo(int x, int y) {
    XTestFakeMotionEvent(x_->dpy, DefaultScreen(x_->dpy), x, y, CurrentTime);
    XFlush(x_->dpy);
}

void DisplayProbe::button(bool down) {
    XTestFakeButtonEvent(x_->dpy, 1, down ? True : False, CurrentTime);
    XFlush(x_->dpy);
}

void DisplayProbe::click(int x, int y) {
    // A person's click takes time: the program sees the pointer arrive, the button go
    // down and come up again as separate moments.
    const auto pause = [this] {
        // XSync returns once the server has handled the request, so the 30 ms start from the event
        // itself; a whole click takes at least 90 ms.
        XSync(x_->dpy, False);
        usleep(30000);
    };
    moveTo(x, y);
    pause();
    button(true);
    pause();
    button(false);
    pause();
}

// Quiet is counted from the call at the earliest, so even an idle screen costs `quietMs`.
bool DisplayProbe::settle(int quietMs, int maxMs) {
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    for (;;) {
        if (x_->drain()) last = Clock::now();
        const Clock::time_point now = Clock::now();
        if (msSince(last, now) >= quietMs) return true;
        if (msSince(start, now) >= maxMs) return false;
        x_->wait(quietMs - msSince(last, now));
    }
}

// The closing quiet stretch is not part of the result: with changes read at 40 and 65 ms and
// `quietMs` 100, it returns 65 at about 165 ms. If the limit comes first, the last change so far
// is returned.
double DisplayProbe::timeToLastRepaint(const std::function<void()>& send, int quietMs, int maxMs) {
    x_->drain();
    const Clock::time_point t0 = Clock::now();
    send();
    bool changed = false;
    Clock::time_point last = t0;
    for (;;) {
        if (x_->drain()) {
            changed = true;
            last = Clock::now();
        }
        const Clock::time_point now = Clock::now();
        if (changed && msSince(last, now) >= quietMs) return msSince(t0, last);
        if (msSince(t0, now) >= maxMs) return changed ? msSince(t0, last) : -1;
        x_->wait(changed ? quietMs - msSince(last, now) : maxMs - msSince(t0, now));
    }
}

}  // namespace bench
