#include "views/ShaftLine.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "calc/VectorMath.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/Surface.h"
#include "forms/TextLines.h"
#include "state/State.h"
#include "views/Diagram.h"
#include "views/DrawFactors.h"

namespace views {

namespace {

constexpr int kLightGrey = 0xD0D0D0;
constexpr int kBlue = 0xFF0000;
constexpr int kGreen = 0x00FF00;
constexpr int kRed = 0x0000FF;

int px(double v) { return static_cast<int>(vb::RoundHalfEven(std::clamp(v, -1.0e8, 1.0e8))); }

double numberOf(const QVariant& v) { return dao::IsNull(v) ? 0.0 : v.toDouble(); }

struct Geometry {
    bool horizontal = false;
    int pz = 0;
    std::array<long long, 8> L{};  // L[1]…L[7]
};

// The job's unit type row, or false when there is none.
bool readGeometry(Geometry& g) {
    if (!rsConfig || !rsType || rsConfig->Eof() || rsConfig->Bof()) return false;
    const QVariant type = rsConfig->Value("Type");
    if (dao::IsNull(type)) return false;
    rsType->FindFirst(QStringLiteral("Code=?"), {type});
    if (rsType->NoMatch()) return false;
    g.horizontal = numberOf(rsType->Value("Direction")) != 0;
    g.pz = static_cast<int>(numberOf(rsType->Value("PZ")));
    for (int k = 1; k <= 7; ++k)
        g.L[k] = static_cast<long long>(vb::RoundHalfEven(numberOf(rsType->Value(QStringLiteral("L%1").arg(k)))));
    return true;
}

struct Run {
    QString caption;
    std::array<double, 9> A{}, F{};
};

// The first shown run of `rs` (rsVectors or its clone), with its regime name; false
// when there is none.
bool readRun(dao::Recordset& rs, Run& r) {
    if (rs.RecordCount() == 0) return false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QVariant view = rs.Value("View");
        if (dao::IsNull(view) || !view.toBool()) continue;
        const QVariant n = rs.Value("N");
        r.caption = dao::IsNull(n) ? QString() : QString::number(n.toLongLong());
        for (int i = 1; i <= 8; ++i) {
            r.A[i] = numberOf(rs.Value(QStringLiteral("A%1").arg(i)));
            r.F[i] = numberOf(rs.Value(QStringLiteral("F%1").arg(i)));
        }
        if (rsMode && !dao::IsNull(n)) {
            rsMode->FindFirst(QStringLiteral("N=?"), {n});
            if (!rsMode->NoMatch())
                r.caption += QStringLiteral(" (") + rsMode->Value("Mode").toString() + u')';
        }
        return true;
    }
    return false;
}

class ShaftPainter {
public:
    ShaftPainter(forms::Surface& t, int theta) : t_(t), theta_(theta) {}
    ShaftLineResult draw();

private:
    void grid();
    void projection();
    void anchored();
    void coupling();
    void square(double x, double y);
    // A vertical line from top to bottom with gaps where it would cross a box.
    void lineClearOf(double x, double top, double bottom, const std::vector<QRectF>& boxes);
    // The text in at most `most` lines no wider than `width`, cut with "…" where it must be.
    QStringList fitted(const QString& s, double width, int most = 1) const;
    void line(double x1, double y1, double x2, double y2) {
        t_.MoveTo(px(x1), px(y1));
        t_.LineTo(px(x2), px(y2));
    }
    void text(double x, double y, const QString& s) { t_.TextOut(px(x), px(y), s); }
    double tw(const QString& s) const { return t_.TextWidth(s); }
    // The point of bearing i for a deflection coordinate.
    QPointF point(int i, double deflection) const {
        return geo_.horizontal ? QPointF(u_[i], deflection) : QPointF(deflection, u_[i]);
    }

    forms::Surface& t_;
    const int theta_;
    double k_ = 1, f_ = 1, m_ = 0, th_ = 0, tw0_ = 0, W_ = 0, H_ = 0;
    int cx_ = 0, cy_ = 0;
    Geometry geo_;
    Run run_;
    double g_ = 1, div_ = 0, s_ = 0, a_ = 0, dPz_ = 0;
    int p_ = 0;
    std::array<double, 9> u_{};        // axial position of each bearing
    std::array<QPointF, 9> anchored_{};  // points of the anchored curve
};

ShaftLineResult ShaftPainter::draw() {
    k_ = ZoomFactor();
    const bool direct = gPrintDirect;
    t_.FontSize = 8 * k_;
    t_.ScaleMode = forms::vbPixels;
    f_ = direct ? 6 : 1;
    // The preview's sheet keeps the paper's margin (1000 of the printer's six-fold pixels),
    // so the plot has the proportions there that it has on paper, at any zoom.
    m_ = direct ? 1000 : gViewPrintLoaded ? 1000.0 / 6.0 * k_
                                          : t_.TextWidth(QStringLiteral("-250000"));
    if (!direct) t_.Cls();
    // Each drawing starts from a fresh pen, whatever the last one left behind.
    t_.ForeColor = forms::vbBlack;
    t_.FillColor = forms::vbBlack;
    t_.DrawWidth = 1;
    t_.DrawStyle = forms::vbSolid;
    t_.FillStyle = forms::vbFSTransparent;
    t_.DrawMode = forms::vbCopyPen;
    th_ = t_.TextHeight(QStringLiteral("0"));
    tw0_ = t_.TextWidth(QStringLiteral("0"));
    W_ = t_.ScaleWidth();
    H_ = t_.ScaleHeight();
    cx_ = px(W_ / 2);
    cy_ = px(H_ / 2);

    if (!readGeometry(geo_)) return ShaftLineResult::NoGeometry;
    if (!rsVectors) return ShaftLineResult::Nothing;
    const double max = AccountMaxAmplitude();
    g_ = GridStep(max);
    for (int i = 1; i <= 8 && !p_; ++i)
        if (gPointOn[i]) p_ = i;
    if (!p_) return ShaftLineResult::Nothing;
    // The span in front of a bearing counts only when that bearing is shown.
    std::array<long long, 8> taken{};
    long long T = 0;
    for (int i = p_ + 1; i <= 8; ++i)
        if (gPointOn[i]) T += taken[i - 1] = geo_.L[i - 1];
    if (T == 0) return ShaftLineResult::Nothing;
    if (!readRun(*rsVectors, run_)) return ShaftLineResult::Nothing;

    const double u1 = px(geo_.horizontal ? m_ + 5 * tw0_ : m_ + 2 * th_);
    const float q = static_cast<float>(((geo_.horizontal ? W_ : H_) - 2 * u1) / static_cast<double>(T));
    u_[1] = u1;
    for (int i = 1; i <= 7; ++i) u_[i + 1] = px(u_[i] + static_cast<double>(q) * static_cast<double>(taken[i]));
    div_ = ((geo_.horizontal ? H_ : W_) - 2 * m_) / 10;
    s_ = div_ / g_;

    grid();
    projection();
    t_.ForeColor = forms::vbBlack;
    const QString caption = QStringLiteral("Режим: ") + run_.caption + QStringLiteral("   Плоскость проекции: ") +
                            QString::number(theta_) + u'°';
    text((W_ - tw(caption)) / 2, m_ - 2 * th_, caption);
    if (geo_.pz != 0) anchored();
    return ShaftLineResult::Drawn;
}

void ShaftPainter::grid() {
    t_.ForeColor = forms::vbBlack;
    t_.DrawWidth = 1;
    t_.DrawStyle = forms::vbDot;
    const double m = m_, W = W_, H = H_;
    if (!geo_.horizontal) {
        line(cx_, m, cx_, H - m);
        t_.DrawStyle = forms::vbSolid;
        text(cx_ + tw0_, m, QStringLiteral("0"));
        text(cx_ + tw0_, H - m - th_, QStringLiteral("0'"));
        line(m, m, W - m, m);
        line(m, H - m, W - m, H - m);
        for (int j = 1; j <= 5; ++j) {
            const QString v = vb::DoubleText(j * g_), minus = u'-' + v;
            const double right = cx_ + j * div_, left = cx_ - j * div_;
            line(right, m, right, H - m);
            line(left, m, left, H - m);
            for (double y : {m - th_, H - m}) {
                text(left - tw(minus) / 2, y, minus);
                text(right - tw(v) / 2, y, v);
            }
        }
        return;
    }
    line(m, cy_, W - m, cy_);
    t_.DrawStyle = forms::vbSolid;
    text(m + tw0_, cy_ - th_, QStringLiteral("0"));
    text(W - m - tw(QStringLiteral("0'")) - tw0_, cy_ - th_, QStringLiteral("0'"));
    line(m, m, m, H - m);
    line(W - m, m, W - m, H - m);
    for (int j = 1; j <= 5; ++j) {
        const QString v = vb::DoubleText(j * g_), minus = u'-' + v;
        const double below = cy_ + j * div_, above = cy_ - j * div_;
        line(m, below, W - m, below);
        line(m, above, W - m, above);
        for (const auto& [y, label] : {std::pair{below, minus}, std::pair{above, v}}) {
            text(m - tw(label) - tw0_, y - th_ / 2, label);
            text(W - m + tw0_, y - th_ / 2, label);
        }
    }
}

void ShaftPainter::square(double x, double y) {
    const double lo = 3 * k_ * f_, hi = 4 * k_ * f_;
    t_.Rectangle(px(x - lo), px(y - lo), px(x + hi), px(y + hi));
}

QStringList ShaftPainter::fitted(const QString& s, double width, int most) const {
    return forms::WrapText(s, width, most, [this](const QString& text) { return tw(text); });
}

void ShaftPainter::projection() {
    const double centre = geo_.horizontal ? cy_ : cx_;
    // The names and values of the bearings, placed first: the grey bearing lines stand
    // clear of them, and none crosses the plot's frame.
    struct Label {
        QStringList name;
        QString value;
        QPointF nameAt, valueAt;
    };
    std::array<Label, 9> labels;
    std::vector<QRectF> boxes;
    std::vector<int> shown;
    for (int i = 1; i <= 8; ++i)
        if (gPointOn[i]) shown.push_back(i);
    const double gap = std::max(1.0, std::round(th_ / 5));
    const bool onPage = gPrintDirect || gViewPrintLoaded;
    const auto widest = [this](const QStringList& lines) {
        double w = 0;
        for (const QString& l : lines) w = std::max(w, tw(l));
        return w;
    };
    // A lying shaft's names take two lines where one is too short; the second row of
    // names then stands below both.
    int nameLines = 1;
    for (size_t c = 0; c < shown.size(); ++c) {
        const int i = shown[c];
        const double d = run_.A[i] * std::cos((run_.F[i] + theta_) * calc::kPi / 180);
        Label& l = labels[static_cast<size_t>(i)];
        l.value = vb::Format(d, QStringLiteral("Standard"));
        if (!geo_.horizontal && onPage) {
            // A page has margins wide enough for them: the name left of the frame, in
            // as many lines as it needs, the value right of it, so no text crosses a
            // line of the plot.
            l.name = fitted(gPointName[i], std::max(tw0_, m_ - 3 * tw0_), 6);
            l.valueAt = QPointF(W_ - m_ + tw0_, u_[i] - th_);
            continue;
        }
        if (!geo_.horizontal) {
            // Above the bearing's line, from the left frame to the value at the right.
            const double y = u_[i] - th_ - gap;
            l.valueAt = QPointF(W_ - m_ - tw(l.value) - tw0_, y);
            l.name = fitted(gPointName[i], l.valueAt.x() - tw0_ - (m_ + tw0_));
            l.nameAt = QPointF(m_ + tw0_, y);
            continue;
        }
        // Centred on the bearing, alternating between two rows, each text in its own room:
        // from half way to its neighbour before it in its row to half way to the one after,
        // inside the frame and clear of the frame's lines.
        // Under the plot the outermost texts may reach into the side margins.
        const double edge = onPage ? 2 * tw0_ : m_ + tw0_;
        const double from = c >= 2 ? (u_[shown[c - 2]] + u_[i]) / 2 + tw0_ / 2 : edge;
        const double to =
            c + 2 < shown.size() ? (u_[i] + u_[shown[c + 2]]) / 2 - tw0_ / 2 : W_ - edge;
        const auto inside = [&](double width) {
            return std::clamp(u_[i] - width / 2, from, std::max(from, to - width));
        };
        const bool odd = c % 2 == 0;
        l.name = fitted(gPointName[i], to - from, onPage ? 6 : 2);
        if (odd || !onPage) nameLines = std::max(nameLines, static_cast<int>(l.name.size()));
        l.value = fitted(l.value, to - from).front();
        l.nameAt = QPointF(inside(widest(l.name)), odd ? m_ + gap : m_);
        l.valueAt = QPointF(inside(tw(l.value)), (odd ? H_ - m_ - th_ : H_ - m_ - 2 * th_) - gap);
        if (onPage) {
            // A page's margin under the plot holds them whole, clear of its lines: the
            // values in two rows, the names in two rows under them.
            l.valueAt.setY(H_ - m_ + gap + (odd ? 0.0 : th_));
            l.nameAt.setY(H_ - m_ + 2 * gap + 2 * th_);
        }
    }
    // The names in the margin stand level with their bearings, moved down only as far as
    // the name above them needs.
    double free = m_;
    for (size_t c = 0; c < shown.size() && !geo_.horizontal && onPage; ++c) {
        Label& l = labels[static_cast<size_t>(shown[c])];
        const double height = th_ * static_cast<double>(l.name.size());
        const double top = std::max(free, u_[shown[c]] - height / 2);
        l.nameAt = QPointF(m_ - tw0_, top);
        free = top + height + gap;
    }
    for (size_t c = 0; c < shown.size() && geo_.horizontal; ++c) {
        Label& l = labels[static_cast<size_t>(shown[c])];
        if (onPage) {
            if (c % 2 == 1) l.nameAt.setY(l.nameAt.y() + nameLines * th_ + gap);
            continue;
        }
        if (c % 2 == 1) l.nameAt.setY(m_ + gap + nameLines * th_);
        boxes.emplace_back(l.nameAt,
                           QSizeF(widest(l.name), th_ * static_cast<double>(l.name.size())));
        boxes.emplace_back(l.valueAt, QSizeF(tw(l.value), th_));
    }

    double deflection = centre;
    QPointF previous = point(1, centre);
    for (int i = 1; i <= 8; ++i) {
        if (gPointOn[i]) {
            const double d = run_.A[i] * std::cos((run_.F[i] + theta_) * calc::kPi / 180);
            if (i == geo_.pz) {
                a_ = s_ * d;
                dPz_ = d;
            }
            deflection = geo_.horizontal ? cy_ - s_ * d : cx_ + s_ * d;
            const QPointF pt = point(i, deflection);
            const double x = pt.x(), y = pt.y();
            t_.DrawWidth = 1;
            t_.ForeColor = kLightGrey;
            if (geo_.horizontal)
                lineClearOf(x, m_, H_ - m_, boxes);
            else line(m_, y, W_ - m_, y);
            t_.ForeColor = kBlue;
            if (i > p_) {
                t_.DrawWidth = 2;
                line(previous.x(), previous.y(), x, y);
                t_.DrawWidth = 1;
            }
            square(x, y);
            t_.ForeColor = forms::vbBlack;
            const Label& l = labels[static_cast<size_t>(i)];
            // Set against the frame from the left margin, or from the frame into the plot.
            const bool rightAligned = !geo_.horizontal && onPage;
            for (qsizetype k = 0; k < l.name.size(); ++k)
                text(l.nameAt.x() - (rightAligned ? tw(l.name[k]) : 0.0),
                     l.nameAt.y() + static_cast<double>(k) * th_, l.name[k]);
            text(l.valueAt.x(), l.valueAt.y(), l.value);
        }
        previous = point(i, deflection);
    }
}

void ShaftPainter::lineClearOf(double x, double top, double bottom,
                               const std::vector<QRectF>& boxes) {
    std::vector<std::pair<double, double>> gaps;
    for (const QRectF& b : boxes)
        if (x >= b.left() - 1 && x <= b.right() + 1) gaps.emplace_back(b.top() - 1, b.bottom() + 1);
    std::sort(gaps.begin(), gaps.end());
    double from = top;
    for (const auto& [a, b] : gaps) {
        if (a > from) line(x, from, x, std::min(a, bottom));
        from = std::max(from, b);
    }
    if (from < bottom) line(x, from, x, bottom);
}

void ShaftPainter::anchored() {
    t_.ForeColor = forms::vbBlack;
    t_.DrawWidth = 2;
    t_.DrawStyle = forms::vbSolid;
    t_.FillStyle = forms::vbFSTransparent;
    QPointF previous = geo_.horizontal ? QPointF(u_[1] + m_, cy_ + a_) : QPointF(cx_ - a_, u_[1]);
    for (int i = 1; i <= 8; ++i) {
        QPointF pt = geo_.horizontal ? QPointF(u_[i] + m_, previous.y()) : QPointF(previous.x(), u_[i]);
        if (gPointOn[i]) {
            const double e = run_.A[i] * std::cos((run_.F[i] - theta_ - 90) * calc::kPi / 180) / 2;
            pt = geo_.horizontal ? QPointF(u_[i] + m_, cy_ - s_ * e + a_) : QPointF(cx_ + s_ * e - a_, u_[i]);
            pt = QPointF(px(pt.x()), px(pt.y()));
            square(pt.x(), pt.y());
            if (i > p_) line(previous.x(), previous.y(), pt.x(), pt.y());
            const QString label = vb::LongText(static_cast<int64_t>(vb::Int(std::clamp(e - dPz_, -1e15, 1e15))));
            if (geo_.horizontal) text(pt.x() - tw(label) / 2, H_ - m_ - 2 * th_, label);
            else if (gPrintDirect || gViewPrintLoaded)
                text(W_ - m_ + tw0_, u_[i], label);  // in the margin, under the bearing's value
            else
                text(W_ - m_ - tw(label), pt.y() + std::max(1.0, std::round(th_ / 5)), label);
        }
        anchored_[i] = pt;
        previous = pt;
    }
    // The check needs both spans it divides by and the three bearings it measures.
    if (geo_.L[2] != 0 && geo_.L[3] != 0 && gPointOn[2] && gPointOn[3] && gPointOn[4] && s_ > 0) coupling();
}

void ShaftPainter::coupling() {
    const long long L2 = geo_.L[2], L3 = geo_.L[3];
    const QPointF b3 = anchored_[3], b4 = anchored_[4];
    QPointF e;
    double dev = 0;
    QRectF box;
    if (!geo_.horizontal) {
        const double xc = cx_ + static_cast<double>((L2 + L3) * static_cast<long long>(b3.x() - cx_)) / L2;
        e = QPointF(xc, b4.y());
        dev = std::fabs(xc - b4.x()) / s_;
    } else {
        const double yc = cy_ + static_cast<double>((L2 + L3) * static_cast<long long>(b3.y() - cy_)) / L2;
        e = QPointF(b4.x(), yc);
        dev = std::fabs(yc - b4.y()) / s_;
    }
    t_.DrawWidth = 1;
    t_.DrawStyle = forms::vbDot;
    line(b3.x(), b3.y(), e.x(), e.y());
    square(e.x(), e.y());
    t_.DrawWidth = 2;
    t_.DrawStyle = forms::vbSolid;

    const double ratio = dev / static_cast<double>(L3);
    const int colour = ratio < kCouplingLimit ? kGreen : kRed;
    t_.ForeColor = colour;
    t_.FillColor = colour;
    const QString label = vb::LongText(static_cast<int64_t>(vb::Int(std::min(dev, 1e15)))) + u'/' + vb::Format(ratio, QStringLiteral("0.000"));
    const double w = tw(label);
    const double left = geo_.horizontal ? b4.x() - w / 2 : (b4.x() + e.x()) / 2 - w / 2;
    const double top = geo_.horizontal ? (b4.y() + e.y()) / 2 - th_ / 2 : b4.y() - th_ / 2;
    t_.FillStyle = forms::vbFSSolid;
    t_.Rectangle(px(left), px(top), px(left + w), px(top + th_));
    t_.FillStyle = forms::vbFSTransparent;
    line(e.x(), e.y(), b4.x(), b4.y());
    t_.ForeColor = forms::vbWhite;
    text(left, top, label);
}

}  // namespace

double GridStep(double max) {
    // The series of the scale steps 1, 2, 5 … 5000, going on past its last step.
    for (double decade = 1; decade < 1e300; decade *= 10)
        for (double n : {1.0, 2.0, 5.0})
            if (max < 5 * n * decade) return n * decade;
    return 1e300;
}

QByteArray ShaftLineSource() {
    QByteArray source;
    QDataStream out(&source, QIODevice::WriteOnly);
    Geometry g;
    out << readGeometry(g) << g.horizontal << g.pz;
    for (const long long l : g.L) out << static_cast<qint64>(l);
    Run r;
    // A clone: the position of rsVectors stays where the change left it.
    const std::unique_ptr<dao::Recordset> runs = rsVectors ? rsVectors->Clone() : nullptr;
    out << (runs && readRun(*runs, r)) << r.caption;
    for (int i = 1; i <= 8; ++i) out << r.A[i] << r.F[i] << gPointOn[i] << gPointName[i];
    // The grid step follows the largest amplitude over every shown run, not the first
    // run's alone; the margin and sizes follow the print preview.
    out << GridStep(runs ? LargestAmplitude(*runs) : 0.0f) << ZoomFactor() << gViewPrintLoaded;
    return source;
}

ShaftLineResult DrawShaftLine(forms::Surface& Target, int theta) {
    const ShaftLineResult r = ShaftPainter(Target, theta).draw();
    Target.Refresh();
    return r;
}

}  // namespace views
