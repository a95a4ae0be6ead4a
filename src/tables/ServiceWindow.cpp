/*
 * Builds the input boxes and result labels of small tool windows; a number box gets its key filter
 * first, then an event filter that selects its text on focus.
 */
#include "tables/ServiceWindow.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "forms/DialogButtons.h"
#include "shell/WindowUtils.h"

namespace tables {

namespace {

class SelectOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // The box is the timer's context object, so if it is deleted before the event loop runs the
    // call, the selection is dropped.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                // After the event: a mouse press would otherwise place the cursor
                // over the selection at once.
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
        // The base class returns false, so the box still handles the focus event itself.
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

void MakeFixedToolWindow(QWidget* window) { forms::MakeFixedDialog(window); }

// The box is the filter's parent, so both are deleted together.
void SelectAllOnFocus(QLineEdit* box) { box->installEventFilter(new SelectOnFocus(box)); }

QLineEdit* NumberBox(QWidget* parent, const QString& name, const QString& tip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    shell::InstallFilterKey(box);
    SelectAllOnFocus(box);
    return box;
}

QLabel* ResultLabel(QWidget* parent, const QString& name, const QString& tip) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setToolTip(tip);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Keeps the cell visible at 90 pixels or more while its text is empty.
    label->setMinimumWidth(90);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace tables
