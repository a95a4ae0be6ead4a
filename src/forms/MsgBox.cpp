#include "forms/MsgBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include "forms/UserInteraction.h"

namespace forms {

namespace {

constexpr char kResultProperty[] = "vbResult";

QMessageBox::Icon iconOf(int flags) {
    switch (flags & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QMessageBox::ButtonRole roleOf(int result) {
    switch (result) {
        case vbOK:
            return QMessageBox::AcceptRole;
        case vbCancel:
            return QMessageBox::RejectRole;
        case vbYes:
            return QMessageBox::YesRole;
        case vbNo:
            return QMessageBox::NoRole;
        // The old box had no Escape for Abort/Retry/Ignore: none of them may take the
        // reject role, or Qt would make it the escape button.
        case vbAbort:
            return QMessageBox::DestructiveRole;
        default:
            return QMessageBox::AcceptRole;
    }
}

// The button that Escape and the close box press: Cancel, or OK when it is alone.
int escapeResult(const QList<int>& buttons) {
    if (buttons.contains(vbCancel)) return vbCancel;
    if (buttons == QList<int>{vbOK}) return vbOK;
    return 0;
}

// The box wraps its text at spaces within a readable width; a long run without one (a
// path, a long typed word) would stretch it across the screen. Such runs may break
// anywhere: a zero-width space every so often, unseen, lets them.
QString breakableText(const QString& text) {
    constexpr int kLongestRun = 40;
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar ch : text) {
        if (ch.isSpace()) {
            run = 0;
        } else if (++run > kLongestRun && !ch.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 1;
        }
        out += ch;
    }
    return out;
}

// The box is as wide as its text asks; a short text under a long title ("Нет данных"
// under "Изменение направления") would leave the title cut in the title bar. Room for
// the title in the title bar's bold font, the window's icon and its buttons.
void keepTitleWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont font = box.font();
    font.setBold(true);
    constexpr int kTitleBarExtras = 120;  // icon, close box, margins of the window manager
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

QList<int> messageBoxButtons(int flags) {
    switch (flags & 0x7) {
        case vbOKCancel:
            return {vbOK, vbCancel};
        case vbAbortRetryIgnore:
            return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel:
            return {vbYes, vbNo, vbCancel};
        case vbYesNo:
            return {vbYes, vbNo};
        case vbRetryCancel:
            return {vbRetry, vbCancel};
        default:
            return {vbOK};
    }
}

int defaultMessageResult(int flags) {
    const QList<int> buttons = messageBoxButtons(flags);
    const int index = (flags & 0xF00) / vbDefaultButton2;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

QString buttonText(int result) {
    switch (result) {
        case vbOK:
            return QStringLiteral("ОК");
        case vbCancel:
            return QStringLiteral("Отмена");
        case vbAbort:
            return QStringLiteral("Прервать");
        case vbRetry:
            return QStringLiteral("Повтор");
        case vbIgnore:
            return QStringLiteral("Пропустить");
        case vbYes:
            return QStringLiteral("Да");
        case vbNo:
            return QStringLiteral("Нет");
        default:
            return {};
    }
}

std::unique_ptr<QMessageBox> createMessageBox(const QString& prompt, int flags,
                                              const QString& title, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    // A title bar with its close box only, as the old message box had; the box sizes
    // itself.
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
    box->setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box->setText(
        breakableText(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n"))));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(iconOf(flags));

    const QList<int> buttons = messageBoxButtons(flags);
    const int defaultResult = defaultMessageResult(flags);
    const int escape = escapeResult(buttons);
    for (int result : buttons) {
        QPushButton* button = box->addButton(buttonText(result), roleOf(result));
        button->setProperty(kResultProperty, result);
        if (result == defaultResult) box->setDefaultButton(button);
        if (result == escape) box->setEscapeButton(button);
    }
    // Last: the icon lays the box out anew.
    keepTitleWhole(*box);
    return box;
}

int messageBoxResult(const QMessageBox& box) {
    if (const QAbstractButton* clicked = box.clickedButton()) {
        bool ok = false;
        const int result = clicked->property(kResultProperty).toInt(&ok);
        if (ok) return result;
    }
    // Closed without a button of ours (only possible where an escape button exists).
    const QAbstractButton* escape = box.escapeButton();
    return escape ? escape->property(kResultProperty).toInt() : vbCancel;
}

int MsgBox(const QString& prompt, int flags, const QString& title) {
    return interaction().messageBox(prompt, flags, title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    return interaction().inputBox(prompt, title, defaultText);
}

}  // namespace forms
