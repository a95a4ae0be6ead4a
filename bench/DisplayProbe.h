#pragma once

// A second client of the X display the program runs on: it sends input as a person's
// keyboard and mouse would (XTest), and watches the screen for the program's drawing
// (XDamage on the root window, so every window that repaints counts, as the eye sees
// it). Kept apart from Qt: the X headers' macros clash with Qt's names.

#include <functional>
#include <memory>
#include <string>

namespace bench {

class DisplayProbe {
public:
    // Opens the display named by DISPLAY; throws std::runtime_error when it cannot, or
    // when the server lacks XTest or Damage.
    DisplayProbe();
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    // Input. Keys are named by their X keysym ("Return", "comma", "2"); the pointer
    // moves in root coordinates; the button is the left one.
    void key(const std::string& keysym);
    void moveTo(int x, int y);
    void button(bool down);
    void click(int x, int y);

    // Waits until the screen has not changed for `quietMs`; false when it still
    // changes after `maxMs`.
    bool settle(int quietMs, int maxMs = 10000);

    // Runs `send` (input) on a settled screen and returns the milliseconds from just
    // before it to the last change of the screen, the last one being followed by
    // `quietMs` without any; -1 when nothing changed within `maxMs`.
    double timeToLastRepaint(const std::function<void()>& send, int quietMs, int maxMs = 10000);

private:
    struct X;
    std::unique_ptr<X> x_;
};

}  // namespace bench
