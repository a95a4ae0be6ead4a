/*
 * Builds a modal box and turns clicks on two labels into requests to the desktop. The constructor
 * creates the widgets, lays them out, sets the box as event filter on the two link labels and ends
 * with ConfigView, which needs the labels and the button to exist. After that a left-button
 * release on a link arrives in eventFilter, which calls the matching click method, and that one
 * hands a QUrl to forms::interaction().
 */
#include "frame/frmAbout.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include "Maker.h"
#include "forms/UserInteraction.h"
#include "frame/Program.h"

namespace {

// The build's values are read as UTF-8, so Cyrillic text in them survives.
QString maker(const char* value) { return QString::fromUtf8(value); }

// A polar diagram with one vector: the program's own emblem.
QPixmap emblem() {
    QPixmap p(64, 64);
    // A new QPixmap holds undefined pixels, so it is cleared before the drawing starts.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 110, 170), 1.5));
    g.drawEllipse(QPointF(32, 32), 29, 29);
    g.drawEllipse(QPointF(32, 32), 17, 17);
    g.drawLine(3, 32, 61, 32);
    g.drawLine(32, 3, 32, 61);
    g.setPen(QPen(QColor(200, 40, 40), 3));
    // From the centre 18 pixels right and 18 up, about 25.5 long: the tip lies between the rings
    // of radius 17 and 29.
    g.drawLine(QPointF(32, 32), QPointF(50, 14));
    g.setBrush(QColor(200, 40, 40));
    g.drawEllipse(QPointF(50, 14), 3, 3);
    return p;
}

// The label only looks like a link. QLabel has no clicked signal, so the click itself has to come
// through the event filter.
QLabel* linkLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    l->setPalette(pal);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

}  // namespace

frmAbout::frmAbout(QWidget* owner) : Form(nullptr, owner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(emblem());
    lblInfoProgram = new QLabel(this);
    lblInfoProgram->setObjectName(QStringLiteral("lblInfoProgram"));
    lblEmail = linkLabel(this, "lblEmail");
    lblWeb = linkLabel(this, "lblWeb");
    Label2 = new QLabel(
        QStringLiteral("Обо всех найденных ошибках и предлагаемых Вами рекомендациям по "
                       "исправлению и доработки данной программы и комплекса в целом, просим "
                       "направлять по указанному выше электронному адресу, телефону или факсу. "
                       "Спасибо за Ваш выбор."),
        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setFrameShape(QFrame::StyledPanel);
    Label2->setMargin(6);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblInfoProgram);
    texts->addWidget(lblEmail);
    texts->addWidget(lblWeb);
    auto* head = new QHBoxLayout;
    head->addWidget(Image1, 0, Qt::AlignTop);
    head->addSpacing(12);
    head->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* top = new QVBoxLayout(this);
    top->addLayout(head);
    top->addSpacing(8);
    top->addWidget(Label2);
    top->addLayout(buttons);
    setMinimumWidth(460);

    lblEmail->installEventFilter(this);
    lblWeb->installEventFilter(this);
    // The close button is both default and cancel: Esc rejects, which closes as well.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    ConfigView();
}

// exec() runs its own event loop and blocks until the box closes; `d` must not be touched after
// it.
void frmAbout::ShowModal(QWidget* owner) {
    auto* d = new frmAbout(owner);
    d->exec();  // deletes the box as it closes
}

void frmAbout::ConfigView() {
    lblInfoProgram->setText(QStringList{
        QStringLiteral("Программа «%1», версия %2").arg(frame::kProductName, frame::VersionText()),
        QString(),
        frame::kMakerName,
        maker(korvanta::kMakerLaboratory),
        QString(),
        QStringLiteral("Телефон: ") + maker(korvanta::kMakerPhone),
        QStringLiteral("Факс: ") + maker(korvanta::kMakerFax),
    }.join(u'\n'));
    // As plain text the line breaks stay, and a "<" in a build value is shown instead of being
    // read as markup.
    lblInfoProgram->setTextFormat(Qt::PlainText);
    lblEmail->setTextFormat(Qt::PlainText);
    lblEmail->setText(QStringLiteral("E-mail: ") + maker(korvanta::kMakerEmail));
    lblEmail->setToolTip(maker(korvanta::kMakerEmail));
    lblWeb->setTextFormat(Qt::PlainText);
    lblWeb->setText(maker(korvanta::kMakerWeb));
    lblWeb->setToolTip(maker(korvanta::kMakerWeb));
    cmdOK->setText(QStringLiteral("Закрыть"));
}

// What the desktop does with the address is its own affair; the box stays open.
void frmAbout::lblEmail_Click() {
    forms::interaction().openUrl(QUrl(QStringLiteral("mailto:") + maker(korvanta::kMakerEmail)));
}

// The address goes to QUrl as it stands, so the value must bring its own scheme; the mail link
// gets "mailto:" added.
void frmAbout::lblWeb_Click() {
    forms::interaction().openUrl(QUrl(maker(korvanta::kMakerWeb)));
}

// The type is tested before the cast, since only a mouse event may be read as QMouseEvent. A
// handled click is not swallowed: the base class still decides what becomes of the event.
bool frmAbout::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == lblEmail) lblEmail_Click();
        if (watched == lblWeb) lblWeb_Click();
    }
    return Form::eventFilter(watched, e);
}
