#include "forms/UserInteraction.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "dao/Vb.h"
#include "forms/MsgBox.h"

namespace forms {

namespace {

std::unique_ptr<UserInteraction>& installed() {
    static std::unique_ptr<UserInteraction> responder;
    return responder;
}

QWidget* dialogParent() { return QApplication::activeWindow(); }

QString titleOrAppName(const QString& title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// The old texts break lines with CR LF; a Qt label wants LF alone.
QString shownText(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

void logDismissed(const char* kind, const QString& title, const QString& text) {
    qWarning("forms: %s not shown without a screen: [%s] %s", kind, qUtf8Printable(title),
             qUtf8Printable(text));
}

// Start folder of a file dialog: a folder that does not exist here (an old "C:\")
// leaves the choice to Qt.
QString startPath(const FileRequest& request) {
    QString folder = request.folder;
    if (!folder.isEmpty() && !QDir(folder).exists()) folder.clear();
    if (folder.isEmpty()) return request.fileName;
    return request.fileName.isEmpty() ? folder : QDir(folder).filePath(request.fileName);
}

}  // namespace

UserInteraction& interaction() {
    static QtInteraction qtDialogs;
    if (installed()) return *installed();
    return qtDialogs;
}

std::unique_ptr<UserInteraction> setInteraction(std::unique_ptr<UserInteraction> responder) {
    std::unique_ptr<UserInteraction> previous = std::move(installed());
    installed() = std::move(responder);
    return previous;
}

bool QtInteraction::headless() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

int QtInteraction::messageBox(const QString& text, int flags, const QString& title) {
    if (headless()) {
        logDismissed("message box", title, text);
        return defaultMessageResult(flags);
    }
    auto box = createMessageBox(text, flags, title, dialogParent());
    box->exec();
    return messageBoxResult(*box);
}

QString QtInteraction::inputBox(const QString& prompt, const QString& title,
                                const QString& defaultText) {
    if (headless()) {
        logDismissed("input box", title, prompt);
        return {};
    }
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(titleOrAppName(title));
    dialog.setLabelText(shownText(prompt));
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(buttonText(vbOK));
    dialog.setCancelButtonText(buttonText(vbCancel));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.textValue();
}

QString QtInteraction::openFile(const FileRequest& request) {
    if (headless()) {
        logDismissed("file-open dialog", request.title, request.filter);
        return {};
    }
    return QFileDialog::getOpenFileName(dialogParent(), request.title, startPath(request),
                                        request.filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtInteraction::saveFile(const FileRequest& request) {
    if (headless()) {
        logDismissed("file-save dialog", request.title, request.filter);
        return {};
    }
    return QFileDialog::getSaveFileName(dialogParent(), request.title, startPath(request),
                                        request.filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

std::optional<int32_t> QtInteraction::chooseColor(int32_t initial) {
    if (headless()) {
        logDismissed("colour dialog", {}, QString::number(initial));
        return std::nullopt;
    }
    const QColor chosen = QColorDialog::getColor(vb::ColorFromBgr(initial), dialogParent());
    if (!chosen.isValid()) return std::nullopt;
    return vb::BgrFromColor(chosen);
}

bool QtInteraction::printerDialog(QPrinter& printer) {
    if (headless()) {
        logDismissed("printer dialog", {}, printer.printerName());
        return false;
    }
    QPrintDialog dialog(&printer, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

bool QtInteraction::openUrl(const QUrl& url) {
    if (headless()) {
        logDismissed("desktop viewer", {}, url.toString());
        return false;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace forms
