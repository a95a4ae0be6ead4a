#pragma once

// The date picker of the dialogs: a date typed as ДД.ММ.ГГГГ, or picked from a calendar
// (the arrow at the field's right end, F4 or Alt+Down). Digits fill the day, the month
// and the year in turn; a dot ends the part being typed (5.3.2025 is 05.03.2025); no key
// but Tab ever moves the focus on. A text that is no date of the calendar (31.02.2026)
// stays as typed: date() is then invalid, and the dialog refuses it with a message
// instead of the field silently making another date of it.

#include <QDate>
#include <QLineEdit>

namespace forms {

class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date the text holds; invalid when a part is missing or the day does not exist
    // in that month. A two-digit year is of this century below 30, of the last above.
    QDate date() const;
    void setDate(const QDate& date);
    // Whether no digit was typed at all.
    bool isBlank() const;

    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
};

}  // namespace forms
