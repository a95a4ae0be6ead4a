#pragma once

// The one seam for the clipboard: Copy puts text or a picture on it, Paste reads text
// from it. Normal runs use the desktop's clipboard; a test installs a MemoryClipboard,
// fills it and reads it, so that no test touches anybody's clipboard.

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

namespace forms {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void Clear() = 0;
    // Each replaces what the clipboard held.
    virtual void SetText(const QString& text) = 0;
    virtual void SetImage(const QImage& image) = 0;
    // The plain text held, or nullopt when the clipboard holds no text.
    virtual std::optional<QString> GetText() const = 0;
    // The picture held, or a null image.
    virtual QImage GetImage() const = 0;
};

// The clipboard in force: the installed one, else the desktop's.
Clipboard& clipboard();
// Installs a clipboard and returns the previous one (nullptr when that was the
// desktop's). Installing nullptr puts the desktop's back.
std::unique_ptr<Clipboard> setClipboard(std::unique_ptr<Clipboard> replacement);

// The desktop's clipboard through Qt.
class QtClipboard : public Clipboard {
public:
    void Clear() override;
    void SetText(const QString& text) override;
    void SetImage(const QImage& image) override;
    std::optional<QString> GetText() const override;
    QImage GetImage() const override;
};

// A clipboard of the process's own, for tests.
class MemoryClipboard : public Clipboard {
public:
    void Clear() override;
    void SetText(const QString& text) override;
    void SetImage(const QImage& image) override;
    std::optional<QString> GetText() const override { return text_; }
    QImage GetImage() const override { return image_; }

private:
    std::optional<QString> text_;
    QImage image_;
};

// Installs a fresh MemoryClipboard for its own lifetime, then puts back the one before.
class ScopedMemoryClipboard {
public:
    ScopedMemoryClipboard();
    ~ScopedMemoryClipboard();
    ScopedMemoryClipboard(const ScopedMemoryClipboard&) = delete;
    ScopedMemoryClipboard& operator=(const ScopedMemoryClipboard&) = delete;

    MemoryClipboard& operator*() const { return *clipboard_; }
    MemoryClipboard* operator->() const { return clipboard_; }

private:
    MemoryClipboard* clipboard_;
    std::unique_ptr<Clipboard> previous_;
};

}  // namespace forms
