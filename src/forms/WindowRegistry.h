#pragma once

// Single-instance windows. A window is made on first use and stays the one instance
// until it is closed; its open flag (gTableVectorsLoaded …) is set by its load and
// cleared by its unload, so code that keeps a window in step asks the flag, or
// existing<W>(), and never makes the window by asking.
//
//     class frmTableVectors : public forms::Form<frmTableVectors> {
//         Q_OBJECT
//     public:
//         frmTableVectors() : Form(&gTableVectorsLoaded) { ... }
//     };
//     forms::instance<frmTableVectors>()->show();
//     if (auto* w = forms::existing<frmTableVectors>()) w->InitGrid();
//
// Load is the construction; unload is the accepted close of a window that deletes on
// close (the default for a Form) or its destruction, whichever comes first. A window
// whose close only hides it stays loaded, as a hidden window did before.

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace forms {

class FormBase {
  public:
    FormBase(const FormBase&) = delete;
    FormBase& operator=(const FormBase&) = delete;

    QWidget* widget() const { return widget_; }
    bool isLoaded() const { return loaded_; }
    const bool* openFlag() const { return flag_; }

  protected:
    FormBase(std::type_index type, bool* openFlag) : type_(type), flag_(openFlag) {}
    ~FormBase();

    void load(QWidget* self);
    void unload();  // does nothing the second time

  private:
    friend FormBase* findForm(std::type_index type);

    std::type_index type_;
    bool* flag_;
    QWidget* widget_ = nullptr;
    bool loaded_ = false;
};

// Makes a window that is not loaded yet: built ahead of its use (its widgets made while
// the program waits for something else), it loads later by calling load(this) itself.
// Until then existing<W>() and its open flag do not see it.
struct NotLoaded {};

namespace detail {

template <class W, class Base>
class FormCore : public Base, public FormBase {
  public:
    template <class... Args>
    explicit FormCore(bool* openFlag, Args&&... args)
        : FormCore(NotLoaded{}, openFlag, std::forward<Args>(args)...) {
        load(this);
    }
    template <class... Args>
    FormCore(NotLoaded, bool* openFlag, Args&&... args)
        : Base(std::forward<Args>(args)...), FormBase(typeid(W), openFlag) {
        this->setAttribute(Qt::WA_DeleteOnClose);
    }
    ~FormCore() override { unload(); }

  protected:
    bool event(QEvent* e) override {
        const bool result = Base::event(e);
        // Deletion follows later; the unload must not wait for it.
        if (e->type() == QEvent::Close && e->isAccepted() &&
            this->testAttribute(Qt::WA_DeleteOnClose))
            unload();
        return result;
    }
};

}  // namespace detail

// Base of a single-instance window W built on the Qt class Base (QWidget, QDialog,
// QMainWindow …). The open flag may be null for a window that has none. A window that
// overrides event() passes the events on to Form's, not to Base's. Note that exec() of
// a window that deletes on close deletes it as exec() returns.
template <class W, class Base = QWidget, bool IsDialog = std::is_base_of_v<QDialog, Base>>
class Form : public detail::FormCore<W, Base> {
  public:
    using detail::FormCore<W, Base>::FormCore;
};

// A dialog ended by accept() or reject() closes without a close event reaching it; it
// unloads there all the same.
template <class W, class Base>
class Form<W, Base, true> : public detail::FormCore<W, Base> {
  public:
    using detail::FormCore<W, Base>::FormCore;

  protected:
    void done(int result) override {
        // Qt clears the attribute as it schedules the deletion: look before.
        const bool deletes = this->testAttribute(Qt::WA_DeleteOnClose);
        Base::done(result);
        if (deletes && this->isHidden()) this->unload();
    }
};

// The loaded window of that type, or nullptr.
FormBase* findForm(std::type_index type);

// The open instance of W, or nullptr; never makes one.
template <class W>
W* existing() {
    static_assert(std::is_base_of_v<FormBase, W>, "W must derive from forms::Form");
    return static_cast<W*>(findForm(typeid(W)));
}

// The open instance of W, made (loaded, not shown) when there is none.
template <class W, class... Args>
W* instance(Args&&... args) {
    if (W* open = existing<W>()) return open;
    return new W(std::forward<Args>(args)...);
}

// The open flag of a loaded window, which names the window as its type does; nullptr
// for a window that is not loaded or has no flag. And the loaded window of a flag, for
// code below the window's own floor.
const bool* openFlagOf(const QWidget* window);
QWidget* openFormOf(const bool* openFlag);

// Every loaded window, in the order they were loaded. The guards empty themselves if a
// window goes while the caller walks the list.
QList<QPointer<QWidget>> openForms();

// Brings a window to the front and gives it the focus: an MDI child becomes the active
// child of its area, any other window is shown, raised and activated.
void bringToFront(QWidget* window);

// Places a top-level window shown for the first time: over the middle of its owner
// (of the screen without one), a step down and right of any other window of the
// owner already standing there, and no taller than the screen's free area, all of it
// inside that area with a margin. Before show: the window's own size counts.
void placeNewWindow(QWidget* window, const QWidget* owner);

}  // namespace forms
