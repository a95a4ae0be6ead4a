#include "forms/Application.h"

#include <QLocale>
#include <stdexcept>

#include "forms/Dialogs.h"

namespace forms {

namespace {

Application::FailureHandler& failureHandler() {
    static Application::FailureHandler h;
    return h;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Russian whatever the system is set to, as the program's own texts are.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installTranslations(*this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (!failureHandler()) throw;
        failureHandler()(e);
    } catch (...) {
        if (!failureHandler()) throw;
        failureHandler()(std::runtime_error("Внутренняя ошибка программы."));
    }
    // The failure was dealt with here.
    return true;
}

void Application::setFailureHandler(FailureHandler handler) { failureHandler() = std::move(handler); }

}  // namespace forms
