#include "forms/WindowRegistry.h"

#include <QMdiArea>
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
    if (findForm(type_)) qWarning("forms: a second %s was made while one is open", type_.name());
    loadedForms().push_back(this);
    loaded_ = true;
    if (flag_) *flag_ = true;
}

void FormBase::unload() {
    if (!loaded_) return;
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

QList<QPointer<QWidget>> openForms() {
    QList<QPointer<QWidget>> result;
    for (FormBase* form : loadedForms()) result.append(QPointer<QWidget>(form->widget()));
    return result;
}

void bringToFront(QWidget* window) {
    if (!window) return;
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

}  // namespace forms
