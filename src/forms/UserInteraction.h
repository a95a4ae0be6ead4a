#pragma once

// The one seam for everything that waits on a person: message and input boxes, the
// file, colour and printer dialogs and handing a file or address to the desktop.
// Normal runs show Qt dialogs; a test installs its own responder.

#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>

class QPrinter;

namespace forms {

// What a file dialog is asked: the filter is already in Qt's form.
struct FileRequest {
    QString title;
    QString filter;
    QString folder;
    QString fileName;
};

// The paste-special dialog of a picture: what the clipboard holds is embedded, or a
// picture file is linked.
struct PasteSpecialRequest {
    QString title;
    QString source;    // what the clipboard holds, in words; "" when nothing can be embedded
    QString linkFile;  // a file the clipboard names, offered for linking; may be ""
    QString filter;    // of the file dialog that picks another file to link, Qt's form
};
struct PasteSpecialChoice {
    enum Kind { Cancel, Embed, Link };
    Kind kind = Cancel;
    QString file;  // Link: the file chosen
};

class UserInteraction {
  public:
    virtual ~UserInteraction() = default;

    // Result code of the button pressed (vbOK …). The text keeps its "\r\n" breaks.
    virtual int messageBox(const QString& text, int flags, const QString& title) = 0;
    // The text typed, or "" on Cancel.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
    // Full path chosen, or "" on Cancel.
    virtual QString openFile(const FileRequest& request) = 0;
    virtual QString saveFile(const FileRequest& request) = 0;
    // Colours are &HBBGGRR values; nullopt on Cancel.
    virtual std::optional<int32_t> chooseColor(int32_t initial) = 0;
    // Shows the printer dialog on that printer; what is accepted there becomes its
    // setting. True when accepted.
    virtual bool printerDialog(QPrinter& printer) = 0;
    // Hands a file or address to the desktop's default program. True when it started.
    virtual bool openUrl(const QUrl& url) = 0;
    virtual PasteSpecialChoice pasteSpecial(const PasteSpecialRequest& request) = 0;
};

// The responder in force: the installed one, else the Qt dialogs.
UserInteraction& interaction();
// Installs a responder and returns the previous one (nullptr when that was the Qt
// default). Installing nullptr puts the Qt dialogs back.
std::unique_ptr<UserInteraction> setInteraction(std::unique_ptr<UserInteraction> responder);

// The Qt dialogs. Under a platform without a screen (offscreen, minimal) no modal
// dialog is ever run: each call is logged and answered as if dismissed (a message box
// by its default button, every other dialog by Cancel), so nothing can block.
class QtInteraction : public UserInteraction {
  public:
    int messageBox(const QString& text, int flags, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    std::optional<int32_t> chooseColor(int32_t initial) override;
    bool printerDialog(QPrinter& printer) override;
    bool openUrl(const QUrl& url) override;
    PasteSpecialChoice pasteSpecial(const PasteSpecialRequest& request) override;

    // True when no dialog can be shown to a person here.
    static bool headless();
};

}  // namespace forms
