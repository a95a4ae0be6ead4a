#include "views/Diagram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "calc/PolarState.h"
#include "calc/VectorMath.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/Surface.h"
#include "state/State.h"
#include "views/DrawFactors.h"
#include "views/LabelPlaces.h"

namespace views {

namespace {

constexpr const char* kA[] = {"", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
constexpr const char* kF[] = {"", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};

// Far beyond any target; keeps absurd amplitudes from overflowing whole pixels.
constexpr double kFar = 1.0e8;

double clampFar(double v) { return std::clamp(v, -kFar, kFar); }

int px(double v) { return static_cast<int>(vb::RoundHalfEven(clampFar(v))); }

int half(double v) { return vb::IntDiv(clampFar(v), 2); }

// Degrees into 0…359, negative ones included.
int degrees(long long a) {
    const long long r = a % 360;
    return static_cast<int>(r < 0 ? r + 360 : r);
}

float singleOf(const QVariant& v) { return dao::IsNull(v) ? 0.0f : v.toFloat(); }
int longOf(const QVariant& v) { return dao::IsNull(v) ? 0 : static_cast<int>(v.toLongLong()); }
bool shown(const QVariant& v) { return !dao::IsNull(v) && v.toBool(); }

struct Run {
    QString n;
    bool view;
    float a[9];
    int f[9];
};

std::vector<Run> readRuns() {
    std::vector<Run> runs;
    dao::Recordset& rs = *rsVectors;
    if (rs.RecordCount() == 0) return runs;
    // The columns found once: a lookup by name for every cell of every run would
    // cost more than the reading as the job grows.
    const int nCol = rs.FieldIndex(QStringLiteral("N")), viewCol = rs.FieldIndex(QStringLiteral("View"));
    std::array<int, 9> aCol{}, fCol{};
    for (int i = 1; i <= 8; ++i) {
        aCol[i] = rs.FieldIndex(QLatin1String(kA[i]));
        fCol[i] = rs.FieldIndex(QLatin1String(kF[i]));
    }
    for (int col : {nCol, viewCol})
        if (col < 0) throw dao::Error(QStringLiteral("Поле N или View не найдено."));
    for (int i = 1; i <= 8; ++i)
        if (aCol[i] < 0 || fCol[i] < 0) throw dao::Error(QStringLiteral("Поле %1 или %2 не найдено.").arg(kA[i], kF[i]));
    runs.reserve(static_cast<size_t>(rs.RecordCount()));
    rs.ForEachRow([&](const std::vector<QVariant>& row) {
        Run r{};
        const QVariant& n = row[nCol];
        r.n = dao::IsNull(n) ? QString() : QString::number(n.toLongLong());
        r.view = shown(row[viewCol]);
        for (int i = 1; i <= 8; ++i) {
            r.a[i] = singleOf(row[aCol[i]]);
            r.f[i] = longOf(row[fCol[i]]);
        }
        runs.push_back(r);
    });
    return runs;
}

// gSpicaN/F/D of the open job's unit type; 0 for what cannot be read.
void readSpokes() {
    gSpicaN = gSpicaF = gSpicaD = 0;
    try {
        if (!rsConfig || !rsType || rsConfig->Eof() || rsConfig->Bof()) return;
        const QVariant type = rsConfig->Value("Type");
        if (dao::IsNull(type)) return;
        rsType->FindFirst(QStringLiteral("Code=?"), {type});
        if (rsType->NoMatch()) return;
        gSpicaN = longOf(rsType->Value("SpicaN"));
        gSpicaF = longOf(rsType->Value("SpicaF"));
        gSpicaD = longOf(rsType->Value("SpicaD"));
    } catch (const std::exception&) {
        gSpicaN = 0;
    }
}

class DiagramPainter {
public:
    explicit DiagramPainter(forms::Surface& t) : t_(t), k_(ZoomFactor()), direct_(gPrintDirect) {}

    void draw();
    // What the drawing records for the other windows, without drawing.
    void account();

private:
    // The pen, font and unit every drawing starts from; the centre, the ring's radius
    // and the spokes' settings.
    void begin();
    // The rotor's spokes: their numbers' places taken, and drawn unless kept.
    void spokes(bool draw);
    void ring();
    // The ring's labels: each with its corner beside its dot; taken, and drawn unless kept.
    void ringLabels(bool draw);
    QPoint ringLabel(int v, int x, int y);
    // A run's text where it belongs or, taken there, beside its point; or not at all.
    void label(const QString& text, QPoint at, QPoint anchor);
    // The cleared picture with the ring and the cross is the same at every redraw of a
    // window of one size: a window's picture keeps it and puts it back, rather than
    // drawing its hundreds of dots and labels again when only the vectors changed.
    struct RingLayer {
        QSize size;
        int back = 0;
        qint64 picture = 0;
        QString font;
        double fontSize = 0, k = 0;
        bool bold = false, italic = false, underline = false, strikethru = false;
        int fill = 0;
        // The spokes drawn under the ring: their count (0: none), first angle and way round.
        int spokes = 0, spokesFrom = 0, spokesWay = 0;
        QImage image;
        bool matches(const RingLayer& o) const {
            return size == o.size && back == o.back && picture == o.picture && font == o.font &&
                   fontSize == o.fontSize && k == o.k && bold == o.bold && italic == o.italic &&
                   underline == o.underline && strikethru == o.strikethru && fill == o.fill &&
                   spokes == o.spokes && spokesFrom == o.spokesFrom && spokesWay == o.spokesWay;
        }
    };
    static std::vector<RingLayer>& ringLayers();
    std::optional<RingLayer> ringLayerKey() const;
    bool ringFromLayer();
    void keepRingLayer();
    void cross();
    bool scale();
    void circles();
    void points(const std::vector<Run>& runs);
    void run(int i, const Run& r, bool& hasPrevious, double& px0, double& py0);

    forms::Surface& t_;
    const double k_;
    const bool direct_;
    int cx_ = 0, cy_ = 0, r_ = 0;
    int tw0_ = 0, th_ = 0;
    std::optional<LabelPlaces> places_;
    // The values of the vectors and increments, placed once every run number has its place.
    struct Value {
        QString text;
        QPoint at;
        int color;
    };
    std::vector<Value> values_;
};

void DiagramPainter::begin() {
    t_.FontSize = 8 * k_;
    t_.DrawWidth = 1;
    t_.FillStyle = forms::vbFSSolid;
    t_.DrawStyle = forms::vbSolid;
    t_.ForeColor = forms::vbBlack;
    t_.DrawMode = forms::vbCopyPen;
    gPointDrawn.fill(false);
    // The printer's own coordinate unit is left alone: nothing here reads it back.
    t_.ScaleMode = forms::vbPixels;
    cx_ = vb::IntDiv(t_.ScaleWidth(), 2);
    cy_ = vb::IntDiv(t_.ScaleHeight(), 2);
    r_ = std::min(cx_ - px(t_.TextWidth(QStringLiteral("12345"))),
                  cy_ - px(t_.TextHeight(QStringLiteral("1"))));
    // The spokes' settings are read whenever there is a ring to draw them under.
    if (r_ > 0 && gPrnSpica) readSpokes();
    places_.emplace(QRect(0, 0, px(t_.ScaleWidth()), px(t_.ScaleHeight())));
}

void DiagramPainter::account() {
    begin();
    if (r_ <= 0) return;
    if (!scale() || !rsVectors) return;
    // A point is drawn when a shown run has a vector for it, as points() draws them.
    for (const Run& r : readRuns())
        for (int i = 1; i <= 8; ++i)
            if (gPointOn[i] && r.view && (r.a[i] != 0 || r.f[i] != 0)) gPointDrawn[i] = true;
    rsVectors->Requery();
}

void DiagramPainter::draw() {
    begin();
    // A kept ring layer covers the whole picture, clearing included: clearing first would
    // only be painted over.
    const bool fromLayer = r_ > 0 && ringFromLayer();
    if (fromLayer) {
        t_.CurrentX = t_.CurrentY = 0;
    } else if (!direct_) {
        t_.Cls();
    }
    // No room for a ring inside its labels: nothing fits, and a turned-out ring with its
    // labels heaped on the centre would be worse than an empty picture.
    if (r_ <= 0) return;

    if (!fromLayer) {
        if (gPrnSpica && gSpicaN > 0) spokes(true);
        ring();
        cross();
        keepRingLayer();
    }
    if (!scale()) return;
    circles();
    if (rsVectors) {
        const std::vector<Run> runs = readRuns();
        if (!runs.empty()) points(runs);
        rsVectors->Requery();
    }
    for (const Value& v : values_) {
        t_.ForeColor = v.color;
        label(v.text, v.at, v.at);
    }
}

void DiagramPainter::label(const QString& text, QPoint at, QPoint anchor) {
    const QSize size(px(t_.TextWidth(text)), th_);
    const int gap = px(2 * k_ * t_.Density());
    if (const std::optional<QPoint> place = places_->Place(at, size, anchor, gap))
        t_.TextOut(place->x(), place->y(), text);
}

void DiagramPainter::spokes(bool draw) {
    if (draw) t_.DrawWidth = 2;
    double a = gSpicaF;
    const double step = 360.0 / gSpicaN;
    for (int j = 1; j <= gSpicaN; ++j) {
        const double rad = (a - 90) * calc::kPi / 180;
        const int ex = px(cx_ + r_ * std::cos(rad));
        const int ey = px(cy_ + r_ * std::sin(rad));
        if (draw) {
            t_.ForeColor = 0x404040;
            t_.MoveTo(cx_, cy_);
            t_.LineTo(ex, ey);
            t_.ForeColor = forms::vbBlack;
        }
        const QPoint at(px(cx_ + (ex - cx_) / 1.1), px(cy_ + (ey - cy_) / 1.1));
        const QString number = QString::number(j);
        places_->Take(QRect(at, QSize(px(t_.TextWidth(number)), px(t_.TextHeight(number)))));
        if (draw) t_.TextOut(at.x(), at.y(), number);
        // Each step is taken to a whole degree, so the rounding adds up round the rotor.
        a = vb::RoundHalfEven(gSpicaD == 0 ? a + step : a - step);
    }
}

void DiagramPainter::ring() {
    t_.DrawWidth = 1;
    t_.ForeColor = forms::vbBlack;
    auto dot = [this](int d, double h) {
        const int x = px(cx_ + r_ * static_cast<double>(gSinT[d]));
        const int y = px(cy_ + r_ * static_cast<double>(gCosT[d]));
        t_.Ellipse(px(x - h), px(y - h), px(x + h), px(y + h));
        return QPoint(x, y);
    };
    for (int d = 0; d < 360; ++d) dot(d, direct_ ? 2 : k_);
    for (int d = 0; d < 360; d += 5) dot(d, direct_ ? 4 : 2 * k_);
    for (int d = 0; d < 360; d += 10) dot(d, direct_ ? 6 : 3 * k_);
    ringLabels(true);
}

void DiagramPainter::ringLabels(bool draw) {
    tw0_ = px(t_.TextWidth(QStringLiteral("0")));
    th_ = px(t_.TextHeight(QStringLiteral("180")));
    int v = 180;
    for (int d = 0; d < 360; d += 10) {
        const int x = px(cx_ + r_ * static_cast<double>(gSinT[d]));
        const int y = px(cy_ + r_ * static_cast<double>(gCosT[d]));
        const QString text = QString::number(v);
        const QPoint at = ringLabel(v, x, y);
        places_->Take(QRect(at, QSize(px(t_.TextWidth(text)), th_)));
        if (draw) t_.TextOut(at.x(), at.y(), text);
        v = (v + 10) % 360;
    }
}

std::vector<DiagramPainter::RingLayer>& DiagramPainter::ringLayers() {
    static std::vector<DiagramPainter::RingLayer> layers;
    return layers;
}

std::optional<DiagramPainter::RingLayer> DiagramPainter::ringLayerKey() const {
    // Only a window's picture, cleared; paper and the test recorder see every stroke.
    const auto* pic = dynamic_cast<const forms::PictureSurface*>(&t_);
    if (!pic || direct_) return std::nullopt;
    const bool withSpokes = gPrnSpica && gSpicaN > 0;
    return RingLayer{pic->Size(), pic->BackColor, pic->Picture().isNull() ? 0 : pic->Picture().cacheKey(),
                     t_.FontName, t_.FontSize, k_, t_.FontBold, t_.FontItalic, t_.FontUnderline,
                     t_.FontStrikethru, t_.FillColor, withSpokes ? static_cast<int>(gSpicaN) : 0,
                     withSpokes ? static_cast<int>(gSpicaF) : 0, withSpokes ? static_cast<int>(gSpicaD) : 0,
                     QImage()};
}

bool DiagramPainter::ringFromLayer() {
    const std::optional<RingLayer> key = ringLayerKey();
    if (!key) return false;
    for (const RingLayer& l : ringLayers()) {
        if (!l.matches(*key)) continue;
        static_cast<forms::PictureSurface&>(t_).SetImage(l.image);
        // The kept picture holds the spokes' numbers: no run's number goes over them,
        // as in a drawing made whole.
        if (gPrnSpica && gSpicaN > 0) spokes(false);
        // As ring() and cross() leave the surface.
        t_.DrawWidth = 1;
        t_.ForeColor = forms::vbBlack;
        ringLabels(false);
        t_.MoveTo(cx_, cy_ + r_);
        return true;
    }
    return false;
}

void DiagramPainter::keepRingLayer() {
    std::optional<RingLayer> key = ringLayerKey();
    // A ring drawn in a few strips is not the whole ring.
    if (!key || static_cast<forms::PictureSurface&>(t_).Clipped()) return;
    key->image = static_cast<forms::PictureSurface&>(t_).Image();
    std::vector<RingLayer>& layers = ringLayers();
    // The diagram's window and the full-screen view.
    if (layers.size() >= 2) layers.erase(layers.begin());
    layers.push_back(std::move(*key));
}

QPoint DiagramPainter::ringLabel(int v, int x, int y) {
    const QString text = QString::number(v);
    const int tw = px(t_.TextWidth(text));
    const int halfTw = px(tw / 2.0), halfTh = px(th_ / 2.0);
    int X = 0, Y = 0;
    if (v == 0) {
        X = x - halfTw, Y = y - th_;
    } else if (v < 90) {
        X = x - tw - tw0_, Y = y - th_;
    } else if (v == 90) {
        X = x - tw - tw0_, Y = y - halfTh;
    } else if (v < 180) {
        X = x - tw - tw0_, Y = y;
    } else if (v == 180) {
        X = x - halfTw, Y = y;
    } else if (v < 270) {
        X = x + tw0_, Y = y;
    } else if (v == 270) {
        X = x + tw0_, Y = y - halfTh;
    } else {
        X = x + tw0_, Y = y - th_;
    }
    return QPoint(X, Y);
}

void DiagramPainter::cross() {
    t_.MoveTo(cx_ - r_, cy_);
    t_.LineTo(cx_ + r_, cy_);
    t_.MoveTo(cx_, cy_ - r_);
    t_.LineTo(cx_, cy_ + r_);
}

// False when there is nothing to scale to: the drawing ends after the cross.
bool DiagramPainter::scale() {
    // A drawing that is to keep the last scale, made before any scale was computed,
    // computes one: a scale of 0 would put every vector in the centre and divide by
    // zero in the increment labels.
    if (!gAutoScale && gPxPerUnit > 0) return true;
    long long m = px(AccountMaxAmplitude());
    for (int c = 0; c <= 4; ++c)
        if (gScaleView[c] && gScaleValue[c] > m) m = px(gScaleValue[c]);
    if (m == 0) return false;
    const double fitted = (r_ - px(t_.TextWidth(QStringLiteral("12")))) / static_cast<double>(m);
    if (!(fitted > 0)) return false;
    double s = fitted;
    // On paper and on the sheet the scale value counts millimetres of the page, so its
    // pixels follow the zoom and the printer's density: paper then shows what the sheet
    // showed, and both print the same value.
    const double perMm = kPxPerMm * k_ * DeviceFactor();
    const bool onPage = direct_ || gViewPrintLoaded;
    if (gMasMode == 0) {
        gMasValue = s / (onPage ? perMm : kPxPerMm);
        // Cut to thousandths; the nudge keeps a value such as 1.524 from losing its last
        // thousandth to the binary fraction.
        if (gMasValue >= 0.001) gMasValue = vb::Int(gMasValue * 1000 + 1e-9) / 1000;
        if (onPage) s = perMm * gMasValue;
    } else if (onPage) {
        s = perMm * gMasValue;
    }
    // A fixed scale of 0 would draw nothing; the fitted one stands in for it.
    if (!(s > 0)) s = fitted;
    gPxPerUnit = s;
    return true;
}

void DiagramPainter::circles() {
    for (int c = 0; c <= 4; ++c) {
        if (!gScaleView[c]) continue;
        t_.FillStyle = forms::vbFSTransparent;
        // The printer has six times the sheet's pixels: a pen of the sheet's width would be
        // a hairline on paper. Five times, as the legend's samples are drawn.
        t_.DrawWidth = PenWidthOf(gScaleWidth[c]) * (direct_ ? 5 : 1);
        t_.DrawStyle = DrawStyleOf(gScaleStyle[c]);
        t_.ForeColor = gScaleColor[c];
        const int r = px(gScaleValue[c] * gPxPerUnit);
        t_.Ellipse(cx_ - r, cy_ - r, cx_ + r, cy_ + r);
    }
}

void DiagramPainter::points(const std::vector<Run>& runs) {
    for (int i = 1; i <= 8; ++i) {
        t_.DrawStyle = DrawStyleOf(gPointStyle[i]);
        t_.ForeColor = gPointColor[i];
        bool hasPrevious = false;
        double px0 = 0, py0 = 0;
        if (!gPointOn[i]) continue;
        for (const Run& r : runs)
            if (r.view && (r.a[i] != 0 || r.f[i] != 0)) run(i, r, hasPrevious, px0, py0);
    }
}

void DiagramPainter::run(int i, const Run& r, bool& hasPrevious, double& px0, double& py0) {
    gPointDrawn[i] = true;
    const float A = r.a[i];
    const int F = r.f[i];
    const int a = degrees(static_cast<long long>(F) - 180);
    const double s = gPxPerUnit;
    const double x = clampFar(cx_ + A * s * static_cast<double>(gSinT[a]));
    const double y = clampFar(cy_ + A * s * static_cast<double>(gCosT[a]));
    const int w = PenWidthOf(gPointWidth[i]);
    const int line = direct_ ? w * 5 : w;

    t_.DrawWidth = direct_ ? w * 10 : w * 2;
    t_.ForeColor = gPointColor[i];
    t_.Ellipse(px(x - 1), px(y - 1), px(x + 1), px(y + 1));

    if (gViewM) label(r.n, QPoint(px(x), px(y)), QPoint(px(x), px(y)));

    if (gViewV) {
        t_.DrawWidth = line;
        t_.MoveTo(cx_, cy_);
        t_.LineTo(px(x), px(y));
        // Two strokes 6° either side of the way back to the centre.
        const int a1 = degrees(a + 186);
        const int a2 = degrees(a1 - 372);
        for (int b : {a1, a2}) {
            t_.MoveTo(px(x), px(y));
            t_.LineTo(px(x + 14 * k_ * static_cast<double>(gSinT[b])),
                      px(y + 14 * k_ * static_cast<double>(gCosT[b])));
        }
        if (gViewA)
            values_.push_back({vb::SingleText(A) + u'/' + QString::number(F) + u'°',
                               QPoint(half(cx_ + x), half(cy_ + y)), gPointColor[i]});
    }

    if (hasPrevious && gViewP) {
        t_.DrawWidth = line;
        t_.MoveTo(px(px0), px(py0));
        t_.LineTo(px(x), px(y));
        if (gViewA && gPxPerUnit != 0) {
            calc::DiffVector(px0, py0, x, y, gPxPerUnit);
            values_.push_back({vb::LongText(static_cast<int64_t>(vb::Int(gPolarA))) + u'/' +
                                   QString::number(gPolarF) + u'°',
                               QPoint(half(px0 + x), half(py0 + y)), gPointColor[i]});
        }
    }
    px0 = x;
    py0 = y;
    hasPrevious = true;
}

}  // namespace

int DrawStyleOf(int styleCode) { return styleCode >= 1 && styleCode <= 5 ? styleCode - 1 : forms::vbSolid; }

int PenWidthOf(int width) { return std::max(1, width); }

float AccountMaxAmplitude() {
    if (!rsVectors) return 0;
    dao::Recordset& rs = *rsVectors;
    rs.Requery();
    const float m = LargestAmplitude(rs);
    if (rs.RecordCount() == 0) return m;
    // Left past its last row, as a walk over it leaves it.
    rs.MoveLast();
    rs.MoveNext();
    return m;
}

float LargestAmplitude(const dao::Recordset& rs) {
    float m = 0;
    if (rs.RecordCount() == 0) return m;
    const int viewCol = rs.FieldIndex(QStringLiteral("View"));
    std::array<int, 9> aCol{};
    for (int i = 1; i <= 8; ++i) aCol[i] = rs.FieldIndex(QLatin1String(kA[i]));
    if (viewCol < 0 || std::any_of(aCol.begin() + 1, aCol.end(), [](int c) { return c < 0; }))
        throw dao::Error(QStringLiteral("Поле View или амплитуды не найдено."));
    rs.ForEachRow([&](const std::vector<QVariant>& row) {
        if (!shown(row[viewCol])) return;
        for (int i = 1; i <= 8; ++i) {
            if (!gPointOn[i]) continue;
            const QVariant& a = row[aCol[i]];
            if (!dao::IsNull(a) && a.toFloat() > m) m = a.toFloat();
        }
    });
    return m;
}

void AccountDiagramState(forms::Surface& Target) { DiagramPainter(Target).account(); }

void DrawDiagram(forms::Surface& Target) {
    DiagramPainter(Target).draw();
    Target.Refresh();
}

}  // namespace views
