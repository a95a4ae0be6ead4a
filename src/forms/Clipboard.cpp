/*
 * Routes clipboard access through one replaceable slot: clipboard() answers with the object in the
 * slot, or with a shared Qt-backed one while the slot is empty.
 */
#include "forms/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace forms {

namespace {

std::unique_ptr<Clipboard>& installed() {
    static std::unique_ptr<Clipboard> c;
    return c;
}

}  // namespace

Clipboard& clipboard() {
    static QtClipboard desktop;
    return installed() ? *installed() : desktop;
}

std::unique_ptr<Clipboard> setClipboard(std::unique_ptr<Clipboard> replacement) {
    // The caller becomes the only owner of the old object; a caller that drops the result destroys
    // it.
    std::unique_ptr<Clipboard> previous = std::move(installed());
    installed() = std::move(replacement);
    return previous;
}

void QtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

void QtClipboard::SetText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void QtClipboard::SetImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

std::optional<QString> QtClipboard::GetText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
}

QImage QtClipboard::GetImage() const { return QGuiApplication::clipboard()->image(); }

void MemoryClipboard::Clear() {
    text_.reset();
    image_ = QImage();
}

void MemoryClipboard::SetText(const QString& text) {
    // Emptied first, so a text and a picture are never held together.
    Clear();
    text_ = text;
}

void MemoryClipboard::SetImage(const QImage& image) {
    Clear();
    image_ = image;
}

ScopedMemoryClipboard::ScopedMemoryClipboard() {
    auto c = std::make_unique<MemoryClipboard>();
    clipboard_ = c.get();
    previous_ = setClipboard(std::move(c));
}

// The returned MemoryClipboard is dropped and dies here. Nested scopes must end in reverse order,
// or an outer one's clipboard is put back too late.
ScopedMemoryClipboard::~ScopedMemoryClipboard() { setClipboard(std::move(previous_)); }

}  // namespace forms
