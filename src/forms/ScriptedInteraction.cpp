/*
 * Stands in for the user: each dialog call is logged in calls_ and then answered from the front of
 * answers_. The answer functions fill that queue through push, and take hands out an answer only
 * when its kind matches the dialog asking. A mismatch is noted in errors_ and the dialog falls
 * back to its default, as with an empty queue. ScopedScriptedInteraction installs such a responder
 * and restores the previous one when it ends.
 */
#include "forms/ScriptedInteraction.h"

#include <QPageLayout>
#include <QPrinter>

#include "forms/MsgBox.h"

namespace forms {

// The names go into the mismatch messages that take writes. The switch has no default, so a
// compiler can warn when a new Kind is left out.
QString kindName(ScriptedInteraction::Kind kind) {
    switch (kind) {
        case ScriptedInteraction::Kind::MessageBox:
            return QStringLiteral("message box");
        case ScriptedInteraction::Kind::InputBox:
            return QStringLiteral("input box");
        case ScriptedInteraction::Kind::OpenFile:
            return QStringLiteral("file-open dialog");
        case ScriptedInteraction::Kind::SaveFile:
            return QStringLiteral("file-save dialog");
        case ScriptedInteraction::Kind::Color:
            return QStringLiteral("colour dialog");
        case ScriptedInteraction::Kind::Printer:
            return QStringLiteral("printer dialog");
        case ScriptedInteraction::Kind::OpenUrl:
            return QStringLiteral("desktop viewer");
        case ScriptedInteraction::Kind::PasteSpecial:
            return QStringLiteral("paste-special dialog");
    }
    return {};
}

ScriptedInteraction& ScriptedInteraction::push(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
}

// The result reaches the caller unchanged and is not checked against the buttons in the flags, so
// a script can return one that the box did not offer.
ScriptedInteraction& ScriptedInteraction::answerMessage(int result) {
    Answer a{Kind::MessageBox};
    a.result = result;
    return push(std::move(a));
}
ScriptedInteraction& ScriptedInteraction::answerInput(const QString& text) {
    Answer a{Kind::InputBox};
    a.text = text;
    return push(std::move(a));
}
ScriptedInteraction& ScriptedInteraction::answerOpen(const QString& path) {
    Answer a{Kind::OpenFile};
    a.text = path;
    return push(std::move(a));
}
ScriptedInteraction& ScriptedInteraction::answerSave(const QString& path) {
    Answer a{Kind::SaveFile};
    a.text = path;
    return push(std::move(a));
}
// nullopt scripts a dismissed dialog. The caller sees the same as with an empty queue, but the
// answer is used up.
ScriptedInteraction& ScriptedInteraction::answerColor(std::optional<int32_t> color) {
    Answer a{Kind::Color};
    a.color = color;
    return push(std::move(a));
}
ScriptedInteraction& ScriptedInteraction::answerPrinter(bool accepted, int orientation) {
    Answer a{Kind::Printer};
    a.accepted = accepted;
    a.orientation = orientation;
    return push(std::move(a));
}
ScriptedInteraction& ScriptedInteraction::answerUrl(bool opened) {
    Answer a{Kind::OpenUrl};
    a.accepted = opened;
    return push(std::move(a));
}

ScriptedInteraction& ScriptedInteraction::answerPasteSpecial(PasteSpecialChoice::Kind kind, const QString& file) {
    Answer a{Kind::PasteSpecial};
    a.paste = kind;
    a.text = file;
    return push(std::move(a));
}

// Returns copies in the order the calls were made, so the list stays valid after clear or further
// calls.
QList<ScriptedInteraction::Call> ScriptedInteraction::calls(Kind kind) const {
    QList<Call> result;
    for (const Call& call : calls_)
        if (call.kind == kind) result.append(call);
    return result;
}

// Drops unused answers along with the log, and ends the life of any reference obtained from
// last().
void ScriptedInteraction::clear() {
    calls_.clear();
    answers_.clear();
    errors_.clear();
}

// The reference holds only until the next append, which may move the list's storage. Callers fill
// it in before anything else is recorded.
ScriptedInteraction::Call& ScriptedInteraction::record(Kind kind) {
    calls_.append(Call{kind});
    return calls_.back();
}

void ScriptedInteraction::recordFile(Kind kind, const FileRequest& request) {
    Call& call = record(kind);
    call.title = request.title;
    call.defaultText = request.fileName;
    call.filter = request.filter;
    call.folder = request.folder;
}

// The queue is strict: with an input answer ahead of a message answer, a message box gets nothing,
// "message box asked, input box scripted" is noted, and both answers stay. Message boxes keep
// failing this way until an input box takes the first one.
std::optional<ScriptedInteraction::Answer> ScriptedInteraction::take(Kind kind) {
    if (answers_.empty()) return std::nullopt;
    if (answers_.front().kind != kind) {
        errors_.append(QStringLiteral("%1 asked, %2 scripted")
                           .arg(kindName(kind), kindName(answers_.front().kind)));
        return std::nullopt;
    }
    // Moved out before pop_front destroys the element.
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

int ScriptedInteraction::messageBox(const QString& text, int flags, const QString& title) {
    Call& call = record(Kind::MessageBox);
    call.text = text;
    call.title = title;
    call.flags = flags;
    // Taken after the call is recorded, so a call with no fitting answer still appears in the log.
    const auto answer = take(Kind::MessageBox);
    return answer ? answer->result : defaultMessageResult(flags);
}

QString ScriptedInteraction::inputBox(const QString& prompt, const QString& title,
                                      const QString& defaultText) {
    Call& call = record(Kind::InputBox);
    call.text = prompt;
    call.title = title;
    call.defaultText = defaultText;
    const auto answer = take(Kind::InputBox);
    return answer ? answer->text : QString();
}

QString ScriptedInteraction::openFile(const FileRequest& request) {
    recordFile(Kind::OpenFile, request);
    const auto answer = take(Kind::OpenFile);
    return answer ? answer->text : QString();
}

QString ScriptedInteraction::saveFile(const FileRequest& request) {
    recordFile(Kind::SaveFile, request);
    const auto answer = take(Kind::SaveFile);
    return answer ? answer->text : QString();
}

std::optional<int32_t> ScriptedInteraction::chooseColor(int32_t initial) {
    record(Kind::Color).color = initial;
    const auto answer = take(Kind::Color);
    // Two cases give nullopt here: no fitting answer, or an answer scripted without a colour.
    return answer ? answer->color : std::nullopt;
}

bool ScriptedInteraction::printerDialog(QPrinter& printer) {
    // Read before any answer is applied, so the log shows the sheet as the dialog would have
    // opened with it, not as the script turned it.
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    record(Kind::Printer).orientation = landscape ? 2 : 1;
    const auto answer = take(Kind::Printer);
    // A refusal leaves the printer untouched, even if the answer carries an orientation.
    if (!answer || !answer->accepted) return false;
    // Values other than 1 and 2 keep the current orientation and still count as accepted.
    if (answer->orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
    if (answer->orientation == 2) printer.setPageOrientation(QPageLayout::Landscape);
    return true;
}

bool ScriptedInteraction::openUrl(const QUrl& url) {
    record(Kind::OpenUrl).text = url.toString();
    const auto answer = take(Kind::OpenUrl);
    // Unlike the dialogs, the fallback here is success, so code under test does not go down its
    // failure path unless answerUrl(false) was scripted.
    return answer ? answer->accepted : true;
}

PasteSpecialChoice ScriptedInteraction::pasteSpecial(const PasteSpecialRequest& request) {
    Call& call = record(Kind::PasteSpecial);
    call.title = request.title;
    call.text = request.source;
    call.defaultText = request.linkFile;
    call.filter = request.filter;
    const auto answer = take(Kind::PasteSpecial);
    if (!answer) return {};
    return {answer->paste, answer->text};
}

ScopedScriptedInteraction::ScopedScriptedInteraction() {
    // The raw pointer is taken before ownership moves to setInteraction; it serves * and -> while
    // the script is installed.
    auto script = std::make_unique<ScriptedInteraction>();
    script_ = script.get();
    previous_ = setInteraction(std::move(script));
}

// Scopes must end in the reverse order of their creation. If an outer one ended first, the inner
// one would later put the outer one's script back.
ScopedScriptedInteraction::~ScopedScriptedInteraction() { setInteraction(std::move(previous_)); }

}  // namespace forms
