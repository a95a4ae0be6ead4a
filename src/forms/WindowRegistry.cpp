/*
 * Keeps one process-wide list of the loaded windows and answers lookups from it by type, by widget
 * or by open flag. Loading adds a window to the list and raises its flag; unloading takes both
 * back, so the list and the flags change together. The lookups only compare entries and never make
 * a window. Two helpers, which do not use the list, bring a window forward and choose the first
 * position of a new one.
 */
#include "forms/WindowRegistry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QMdiSubWindow>
#include <algorithm>
#include <vector>

namespace forms {

namespace {

// Loaded windows in load order; a few dozen at most, so a list is enough.
std::vector<FormBase*>& loadedForms() {
    static std::vector<FormBase*> forms;
    return forms;
}

}  // namespace

FormBase::~FormBase() { unload(); }

void FormBase::load(QWidget* self) {
    widget_ = self;
    // A duplicate is only warned about and still joins the list; findForm goes on returning the
    // one loaded first.
    if (findForm(type_)) qWarning("forms: a second %s was made while one is open", type_.name());
    loadedForms().push_back(this);
    loaded_ = true;
    if (flag_) *flag_ = true;
}

void FormBase::unload() {
    if (!loaded_) return;
    // Cleared before anything else, so the close, the end of a dialog and the destructors can each
    // call this and only the first has an effect.
    loaded_ = false;
    auto& forms = loadedForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (flag_) *flag_ = false;
}

FormBase* findForm(std::type_index type) {
    for (FormBase* form : loadedForms())
        if (form->type_ == type) return form;
    return nullptr;
}

const bool* openFlagOf(const QWidget* window) {
    if (!window) return nullptr;
    // Matches the form's own widget only; a control inside the window yields nullptr.
    for (const FormBase* form : loadedForms())
        if (form->widget() == window) return form->openFlag();
    return nullptr;
}

QWidget* openFormOf(const bool* openFlag) {
    // Without this check a null flag would match the first loaded window that has none.
    if (!openFlag) return nullptr;
    for (const FormBase* form : loadedForms())
        if (form->openFlag() == openFlag) return form->widget();
    return nullptr;
}

QList<QPointer<QWidget>> openForms() {
    QList<QPointer<QWidget>> result;
    for (FormBase* form : loadedForms()) result.append(QPointer<QWidget>(form->widget()));
    return result;
}

void bringToFront(QWidget* window) {
    if (!window) return;
    // The walk starts at the window itself, so it works for a subwindow as well as for a widget
    // inside one.
    for (QWidget* w = window; w; w = w->parentWidget()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w);
        if (!sub || !sub->mdiArea()) continue;
        sub->show();
        sub->mdiArea()->setActiveSubWindow(sub);
        window->setFocus();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void placeNewWindow(QWidget* window, const QWidget* owner) {
    if (!window) return;
    const QScreen* screen = owner ? owner->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Room for the window manager's frame, which is not known before the first show.
    constexpr int kFrame = 32, kMargin = 16, kStep = 28;
    const QRect area = screen->availableGeometry().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // A window never sized by its maker takes the size its layout asks for.
    if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    QSize size = window->size();
    // With 1048 pixels of free height a window 1100 high shrinks to 1016, leaving 32 for the
    // frame, but never below its minimum height.
    if (size.height() + kFrame > area.height())
        size.setHeight(std::max(window->minimumHeight(), area.height() - kFrame));
    if (size.width() > area.width()) size.setWidth(std::max(window->minimumWidth(), area.width()));
    if (size != window->size()) window->resize(size);

    const QRect around = owner && owner->isVisible() ? owner->frameGeometry() : area;
    QPoint at = around.center() - QPoint(size.width() / 2, (size.height() + kFrame) / 2);
    const auto clamp = [&](QPoint p) {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a window too big for the area goes to its left or top edge.
        p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() - size.height() - kFrame)));
        return p;
    };
    at = clamp(at);
    // Windows opened one after another must not hide each other exactly.
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (int tries = 0; tries < 20; ++tries) {
        // Taken means a visible top-level window, other than the owner, less than 14 pixels away,
        // x and y offsets added: (7, 6) is taken, (7, 7) is free.
        const bool taken = std::any_of(tops.begin(), tops.end(), [&](const QWidget* other) {
            return other != window && other != owner && other->isVisible() &&
                   (other->pos() - at).manhattanLength() < kStep / 2;
        });
        if (!taken) break;
        const QPoint next = clamp(at + QPoint(kStep, kStep));
        // The clamp gave the same point back, so the corner is reached and further steps would
        // change nothing.
        if (next == at) break;
        at = next;
    }
    window->move(at);
}

}  // namespace forms
