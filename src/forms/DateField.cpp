#include "forms/DateField.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QVBoxLayout>

namespace forms {

namespace {

constexpr QChar kBlank = u'_';

// The digits of one part of the shown text, the blanks dropped.
QString digitsOf(const QString& part) {
    QString digits;
    for (const QChar c : part)
        if (c.isDigit()) digits += c;
    return digits;
}

}  // namespace

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    // The mask keeps the dots in place: digits fill the parts, and a dot typed inside a
    // part ends it, its missing digits left blank.
    setInputMask(QStringLiteral("00.00.0000;") + kBlank);
    QAction* calendar =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Календарь"));
    connect(calendar, &QAction::triggered, this, &DateField::showCalendar);
    // 5.3.2025 typed reads 05.03.2025 once typed; a text that is no date stays as typed.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const QDate d = date(); d.isValid()) setDate(d);
    });
}

QDate DateField::date() const {
    const QStringList parts = displayText().split(u'.');
    if (parts.size() != 3) return {};
    const QString day = digitsOf(parts[0]), month = digitsOf(parts[1]), year = digitsOf(parts[2]);
    if (day.isEmpty() || month.isEmpty() || (year.size() != 2 && year.size() != 4)) return {};
    int y = year.toInt();
    if (year.size() == 2) y += y < 30 ? 2000 : 1900;
    // QDate is invalid for a day the month does not have.
    return QDate(y, month.toInt(), day.toInt());
}

void DateField::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

bool DateField::isBlank() const { return digitsOf(displayText()).isEmpty(); }

void DateField::showCalendar() {
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setLocale(locale());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    if (const QDate d = date(); d.isValid()) calendar->setSelectedDate(d);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(calendar);
    const auto choose = [this, popup](QDate d) {
        setDate(d);
        popup->close();
        setFocus(Qt::PopupFocusReason);
    };
    connect(calendar, &QCalendarWidget::activated, popup, choose);
    connect(calendar, &QCalendarWidget::clicked, popup, choose);
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(width() - popup->width(), height())));
    popup->show();
    calendar->setFocus();
}

void DateField::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F4 ||
        (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        showCalendar();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DateField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Come to by Tab, the date is typed anew from its first digit.
    const Qt::FocusReason r = e->reason();
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason)
        selectAll();
}

}  // namespace forms
