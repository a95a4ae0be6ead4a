#pragma once

// The program's application object. It makes Russian the default language of Qt's
// own widgets (the date picker's months and weekdays, the standard dialogs), and it
// is the one place that every event, and so every command of a menu, a toolbar, a
// button or a grid, passes through: a failure that escapes a handler goes to the
// failure handler, never silently out of the process.

#include <QApplication>
#include <exception>
#include <functional>

namespace forms {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // What to do with a failure that escaped an event handler. Without one the
    // failure goes on as it came.
    using FailureHandler = std::function<void(const std::exception&)>;
    static void setFailureHandler(FailureHandler handler);
};

}  // namespace forms
