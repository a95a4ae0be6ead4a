/*
 * Puts questions to a person through one replaceable responder, with Qt dialogs as the fallback.
 * interaction() looks into a static slot at each call, so a swap made by setInteraction() takes
 * effect from the next call on. The Qt methods ask headless() first: without a screen they log the
 * request and return at once with the answer of a dismissed dialog. Otherwise the dialogs run
 * modally over the active window, and their outcome is turned into the plain value the caller
 * expects; openUrl() hands its address to the desktop instead.
 */
#include "forms/UserInteraction.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QComboBox>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "dao/Vb.h"
#include "forms/MsgBox.h"

namespace forms {

namespace {

// The slot is a local static, so it exists from its first use, whatever order the program's other
// statics are built in. It is null while the Qt dialogs are in force.
std::unique_ptr<UserInteraction>& installed() {
    static std::unique_ptr<UserInteraction> responder;
    return responder;
}

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

QString titleOrAppName(const QString& title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// The old texts break lines with CR LF; a Qt label wants LF alone.
QString shownText(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

void logDismissed(const char* kind, const QString& title, const QString& text) {
    qWarning("forms: %s not shown without a screen: [%s] %s", kind, qUtf8Printable(title),
             qUtf8Printable(text));
}

// Start folder of a file dialog: a folder that does not exist here (an old "C:\")
// leaves the choice to Qt.
QString startPath(const FileRequest& request) {
    QString folder = request.folder;
    if (!folder.isEmpty() && !QDir(folder).exists()) folder.clear();
    if (folder.isEmpty()) return request.fileName;
    // An existing folder "/data" and the name "a.pdf" give "/data/a.pdf", so the dialog opens
    // there with the name filled in. Without a usable folder the bare name goes to Qt.
    return request.fileName.isEmpty() ? folder : QDir(folder).filePath(request.fileName);
}

}  // namespace

// A reference to an installed responder lasts only as long as that responder, so ask again after a
// swap rather than keep it.
UserInteraction& interaction() {
    static QtInteraction qtDialogs;
    if (installed()) return *installed();
    return qtDialogs;
}

std::unique_ptr<UserInteraction> setInteraction(std::unique_ptr<UserInteraction> responder) {
    // Moved out before the slot is overwritten, since the assignment would otherwise destroy it.
    // The caller now owns the old responder and can pass it back to restore it; dropping the
    // result destroys it.
    std::unique_ptr<UserInteraction> previous = std::move(installed());
    installed() = std::move(responder);
    return previous;
}

bool QtInteraction::headless() {
    // The cast fails when there is no application object or one without widget support, and
    // widgets cannot be made then. This comes first because the platform name tells nothing of
    // that case.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

int QtInteraction::messageBox(const QString& text, int flags, const QString& title) {
    if (headless()) {
        logDismissed("message box", title, text);
        return defaultMessageResult(flags);
    }
    auto box = createMessageBox(text, flags, title, dialogParent());
    box->exec();
    return messageBoxResult(*box);
}

QString QtInteraction::inputBox(const QString& prompt, const QString& title,
                                const QString& defaultText) {
    if (headless()) {
        logDismissed("input box", title, prompt);
        return {};
    }
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(titleOrAppName(title));
    dialog.setLabelText(shownText(prompt));
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(buttonText(vbOK));
    dialog.setCancelButtonText(buttonText(vbCancel));
    // Cancel and an accepted empty text give the same result, so a caller cannot tell them apart.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.textValue();
}

QString QtInteraction::openFile(const FileRequest& request) {
    if (headless()) {
        logDismissed("file-open dialog", request.title, request.filter);
        return {};
    }
    return QFileDialog::getOpenFileName(dialogParent(), request.title, startPath(request),
                                        request.filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtInteraction::saveFile(const FileRequest& request) {
    if (headless()) {
        logDismissed("file-save dialog", request.title, request.filter);
        return {};
    }
    return QFileDialog::getSaveFileName(dialogParent(), request.title, startPath(request),
                                        request.filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

std::optional<int32_t> QtInteraction::chooseColor(int32_t initial) {
    if (headless()) {
        logDismissed("colour dialog", {}, QString::number(initial));
        return std::nullopt;
    }
    const QColor chosen = QColorDialog::getColor(vb::ColorFromBgr(initial), dialogParent());
    // Qt reports Cancel as an invalid colour. It becomes nullopt because 0 is a real colour,
    // black, and cannot stand for no choice.
    if (!chosen.isValid()) return std::nullopt;
    return vb::BgrFromColor(chosen);
}

// The printer is only read until OK is pressed, so Cancel leaves its settings as they were.
bool QtInteraction::printerDialog(QPrinter& printer) {
    if (headless()) {
        logDismissed("printer dialog", {}, printer.printerName());
        return false;
    }
    // A set-up, not a printout: which printer, which paper, which way round. The
    // system's print dialog would offer to print and, for a PDF file, to replace it.
    QDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("frmPrinterSetup"));
    dialog.setWindowTitle(QStringLiteral("Принтер"));
    // The widgets below are made without a parent. Adding them to this grid makes them children of
    // the dialog, which deletes them when it goes out of scope.
    auto* grid = new QGridLayout(&dialog);
    auto* device = new QComboBox;
    device->setObjectName(QStringLiteral("cmbPrinter"));
    const QString pdf = QStringLiteral("Файл PDF");
    device->addItems(QPrinterInfo::availablePrinterNames());
    // Added after the system's printers, so the list has an entry even on a machine with none.
    device->addItem(pdf);
    // A printer name that is no longer in the list matches nothing and leaves the first entry
    // selected.
    device->setCurrentText(printer.outputFormat() == QPrinter::PdfFormat ? pdf
                                                                         : printer.printerName());
    auto* paper = new QComboBox;
    paper->setObjectName(QStringLiteral("cmbPaper"));
    // The size id travels as item data, so reading the choice back does not depend on the name
    // shown.
    for (const auto id :
         {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::Letter, QPageSize::Legal})
        paper->addItem(QPageSize::name(id), static_cast<int>(id));
    // A size outside these five gives -1 and leaves the first entry, A4, selected; OK then sets
    // A4.
    const int current = paper->findData(static_cast<int>(printer.pageLayout().pageSize().id()));
    if (current >= 0) paper->setCurrentIndex(current);
    auto* portrait = new QRadioButton(QStringLiteral("&Книжная"));
    portrait->setObjectName(QStringLiteral("optPortrait"));
    auto* landscape = new QRadioButton(QStringLiteral("&Альбомная"));
    landscape->setObjectName(QStringLiteral("optLandscape"));
    (printer.pageLayout().orientation() == QPageLayout::Landscape ? landscape : portrait)
        ->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(buttonText(vbOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(buttonText(vbCancel));
    grid->addWidget(new QLabel(QStringLiteral("Принтер:")), 0, 0);
    grid->addWidget(device, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Бумага:")), 1, 0);
    grid->addWidget(paper, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ориентация:")), 2, 0);
    // Once both buttons share the dialog as parent, Qt makes them exclude each other, so reading
    // landscape alone is enough below.
    grid->addWidget(portrait, 2, 1);
    grid->addWidget(landscape, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The PDF entry is told by its caption and has no printer name to set; only the output format
    // changes, and no file name is given here.
    if (device->currentText() == pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(device->currentText());
    }
    // Paper and orientation come after the output format and printer, so that they apply to the
    // device just chosen.
    printer.setPageSize(
        QPageSize(static_cast<QPageSize::PageSizeId>(paper->currentData().toInt())));
    printer.setPageOrientation(landscape->isChecked() ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
    return true;
}

PasteSpecialChoice QtInteraction::pasteSpecial(const PasteSpecialRequest& request) {
    if (headless()) {
        logDismissed("paste-special dialog", request.title, request.source);
        // The default kind is Cancel, so an empty choice reads as a dismissal.
        return {};
    }
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(titleOrAppName(request.title));
    auto* grid = new QGridLayout(&dialog);
    auto* source = new QLabel(QStringLiteral("Источник: ") +
                              (request.source.isEmpty() ? QStringLiteral("в буфере обмена нет рисунка") : request.source));
    auto* embed = new QRadioButton(QStringLiteral("&Вставить"));
    embed->setObjectName(QStringLiteral("optPaste"));
    auto* link = new QRadioButton(QStringLiteral("&Связать"));
    link->setObjectName(QStringLiteral("optPasteLink"));
    auto* file = new QLineEdit(request.linkFile);
    file->setObjectName(QStringLiteral("txtLinkFile"));
    file->setMinimumWidth(320);  // room for a path
    auto* browse = new QPushButton(QStringLiteral("&Обзор…"));
    auto* result = new QLabel;
    result->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(buttonText(vbOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(buttonText(vbCancel));
    grid->addWidget(source, 0, 0, 1, 3);
    grid->addWidget(embed, 1, 0, 1, 3);
    grid->addWidget(link, 2, 0);
    grid->addWidget(file, 2, 1);
    grid->addWidget(browse, 2, 2);
    grid->addWidget(result, 3, 0, 1, 3);
    grid->addWidget(buttons, 4, 0, 1, 3);
    // With nothing to embed, that button is disabled and linking is preselected, so the dialog
    // never opens on a choice that cannot be made.
    embed->setEnabled(!request.source.isEmpty());
    (request.source.isEmpty() ? link : embed)->setChecked(true);
    // Brings the dialog into line with the chosen button and the path. The references to local
    // variables hold because exec() returns before they go out of scope.
    const auto update = [&] {
        file->setEnabled(link->isChecked());
        browse->setEnabled(link->isChecked());
        result->setText(embed->isChecked()
                            ? QStringLiteral("Рисунок из буфера обмена сохраняется в базе данных вместе с типом агрегата.")
                            : QStringLiteral("Рисунок берётся из файла: изменения файла видны в окне."));
        // Embedding can be accepted at once; linking needs the path of an existing file. An empty
        // field or a folder such as "/data" keeps OK disabled.
        buttons->button(QDialogButtonBox::Ok)->setEnabled(embed->isChecked() || QFileInfo(file->text()).isFile());
    };
    // One button is enough to watch: the two exclude each other, so a change of choice toggles
    // this one as well.
    QObject::connect(embed, &QRadioButton::toggled, &dialog, update);
    QObject::connect(file, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        // The file dialog starts in the folder of the path now in the field. Cancel returns an
        // empty string and keeps that path; a new one set in the field fires textChanged, which
        // runs update() and so rechecks OK.
        const QString chosen = openFile({request.title, request.filter, QFileInfo(file->text()).absolutePath(), {}});
        if (!chosen.isEmpty()) file->setText(chosen);
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The first states were set before the signals were connected, so the dialog is brought into
    // line once by hand.
    update();
    if (dialog.exec() != QDialog::Accepted) return {};
    if (embed->isChecked()) return {PasteSpecialChoice::Embed, {}};
    // The path goes back as it stands in the field, whether typed or picked; it is not made
    // absolute here.
    return {PasteSpecialChoice::Link, file->text()};
}

bool QtInteraction::openUrl(const QUrl& url) {
    if (headless()) {
        logDismissed("desktop viewer", {}, url.toString());
        return false;
    }
    // True means that the desktop took the request, not that the page or file was really shown.
    return QDesktopServices::openUrl(url);
}

}  // namespace forms
