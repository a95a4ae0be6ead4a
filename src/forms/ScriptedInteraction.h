#pragma once

// A responder for tests: records every call and answers from a queue of scripted
// answers, in order. A call that finds the queue empty is answered as if dismissed:
// a message box by its default button, every other dialog by Cancel, an address
// handed to the desktop as opened.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

#include "forms/UserInteraction.h"

namespace forms {

class ScriptedInteraction : public UserInteraction {
  public:
    enum class Kind { MessageBox, InputBox, OpenFile, SaveFile, Color, Printer, OpenUrl, PasteSpecial };

    struct Call {
        explicit Call(Kind k) : kind(k) {}
        Kind kind;
        QString text;  // message, prompt, or the address handed over
        QString title;
        int flags = 0;        // message box flags
        QString defaultText;  // input box default, a file dialog's file name, the file offered for a link
        QString filter;       // file dialogs, Qt's form
        QString folder;       // file dialogs
        int32_t color = 0;    // colour dialog: the initial colour
        int orientation = 0;  // printer dialog: 1 portrait, 2 landscape when shown
    };

    // Scripting; each returns *this so answers chain.
    ScriptedInteraction& answerMessage(int result);
    ScriptedInteraction& answerInput(const QString& text);  // "" is Cancel
    ScriptedInteraction& answerOpen(const QString& path);   // "" is Cancel
    ScriptedInteraction& answerSave(const QString& path);   // "" is Cancel
    ScriptedInteraction& answerColor(std::optional<int32_t> color);
    // Accepting may also turn the sheet (1 portrait, 2 landscape; 0 keeps it).
    ScriptedInteraction& answerPrinter(bool accepted, int orientation = 0);
    ScriptedInteraction& answerUrl(bool opened);
    ScriptedInteraction& answerPasteSpecial(PasteSpecialChoice::Kind kind, const QString& file = {});

    const QList<Call>& calls() const { return calls_; }
    QList<Call> calls(Kind kind) const;
    const Call& last() const { return calls_.back(); }  // after at least one call
    int pending() const { return static_cast<int>(answers_.size()); }
    // Answers of the wrong kind met at the head of the queue (left there, unused).
    const QStringList& errors() const { return errors_; }
    void clear();

    int messageBox(const QString& text, int flags, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    std::optional<int32_t> chooseColor(int32_t initial) override;
    bool printerDialog(QPrinter& printer) override;
    bool openUrl(const QUrl& url) override;
    PasteSpecialChoice pasteSpecial(const PasteSpecialRequest& request) override;

  private:
    struct Answer {
        explicit Answer(Kind k) : kind(k) {}
        Kind kind;
        int result = 0;
        QString text;
        std::optional<int32_t> color;
        bool accepted = false;
        int orientation = 0;
        PasteSpecialChoice::Kind paste = PasteSpecialChoice::Cancel;
    };

    ScriptedInteraction& push(Answer answer);
    Call& record(Kind kind);
    void recordFile(Kind kind, const FileRequest& request);
    // The next answer when it is of this kind; nullopt (and an error noted) otherwise.
    std::optional<Answer> take(Kind kind);

    QList<Call> calls_;
    std::deque<Answer> answers_;
    QStringList errors_;
};

// Installs a fresh ScriptedInteraction for its own lifetime and then puts back the
// responder that was there before.
class ScopedScriptedInteraction {
  public:
    ScopedScriptedInteraction();
    ~ScopedScriptedInteraction();
    ScopedScriptedInteraction(const ScopedScriptedInteraction&) = delete;
    ScopedScriptedInteraction& operator=(const ScopedScriptedInteraction&) = delete;

    ScriptedInteraction& operator*() const { return *script_; }
    ScriptedInteraction* operator->() const { return script_; }

  private:
    ScriptedInteraction* script_;
    std::unique_ptr<UserInteraction> previous_;
};

QString kindName(ScriptedInteraction::Kind kind);

}  // namespace forms
