/*
 * Builds the frameless splash window and paints its background. The constructor fixes the size
 * first, since the mask and the centring are both worked out from it, then stacks four labels over
 * the client area. Painting lays down only the gradient; the labels, as child widgets, draw
 * themselves on top.
 */
#include "frame/frmStart.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "Maker.h"
#include "dao/Vb.h"
#include "frame/Program.h"

frmStart::frmStart() : Form(&gStartLoaded) {
    setObjectName(QStringLiteral("frmStart"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // 7200 × 4860 twips of client area.
    const int w = vb::TwipsToPixels(7200), h = vb::TwipsToPixels(4860);
    setFixedSize(w, h);

    Label1 = new QLabel(frame::kMakerName, this);
    // The three-argument arg() fills all the places in one pass, so a "%1" inside a contact string
    // would not be replaced again.
    Label2 = new QLabel(QStringLiteral("Телефон: %1   Факс: %2   E-mail: %3")
                            .arg(QString::fromUtf8(korvanta::kMakerPhone),
                                 QString::fromUtf8(korvanta::kMakerFax),
                                 QString::fromUtf8(korvanta::kMakerEmail)),
                        this);
    Label3 = new QLabel(frame::kProductName.toUpper(), this);
    Label4 = new QLabel(QStringLiteral("v ") + frame::VersionText(), this);
    Label1->setObjectName("Label1");
    Label2->setObjectName("Label2");
    Label3->setObjectName("Label3");
    Label4->setObjectName("Label4");
    QFont big = Label3->font();
    big.setPointSize(36);
    big.setBold(true);
    Label3->setFont(big);
    QFont mid = Label4->font();
    mid.setPointSize(14);
    Label4->setFont(mid);
    for (QLabel* l : {Label1, Label2, Label3, Label4}) {
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        l->setWordWrap(true);
    }
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    box->addWidget(Label1);
    // Spare height is shared 2 : 3 above and below the name and version, so 100 spare pixels would
    // give 40 and 60.
    box->addStretch(2);
    box->addWidget(Label3);
    box->addWidget(Label4);
    box->addStretch(3);
    box->addWidget(Label2);

    // The outline is cut to a rounded rectangle with 30-pixel corners.
    QBitmap mask(size());
    // Pixels left at color0 are cut from the window; those painted color1 stay.
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::color1);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRect(QPoint(0, 0), size()), 15, 15);
    // Painting must finish before the bitmap is handed over as the mask.
    p.end();
    setMask(mask);
    move(screen() ? screen()->availableGeometry().center() - rect().center() : QPoint());
}

void frmStart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(103, 111, 131));
    g.setColorAt(1, QColor(40, 48, 72));
    p.fillRect(rect(), g);
}
