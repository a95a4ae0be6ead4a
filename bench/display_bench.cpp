// What a user feels of an edit, on a real X display: the program runs on the display
// with its windows on the screen, real keys are typed into the vectors grid and the
// forecast's «Масса» slider is dragged with the real pointer (XTest), and each road is
// timed from the input event to the last repaint of the screen (XDamage), with the
// job's 8 windows tiled and cascaded on a 100-run job. The floor is a key typed into an
// empty grid (the job's velocity table) in the same layout of the same run: the way
// from the X server through the event loop to one small repaint and back.
//
// Run by bench/display_bench.sh, which starts an X server of its own. Options:
//   --rounds R     rounds over the layouts (default 3)
//   --samples K    samples of each road per round and layout (default 8)
//   --quiet MS     a screen still for MS milliseconds has drawn its last (default 150)
//   --only ROAD    floor, typed or slider: that road alone (for a profiler)
//   --layout L     tiled or cascaded alone
//   --trace        what the program handles and paints after each timed input
// Prints one line per road and layout:
//   display: amplitude typed, 8 windows, tiled: X ms (floor F ms)
// with medians over every sample, and the spread and load average below each.
#include <time.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPaintEvent>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "BenchWindows.h"
#include "DisplayProbe.h"
#include "ForecastJob.h"
#include "dao/Database.h"
#include "forms/Application.h"
#include "forms/DataGrid.h"
#include "forms/ScriptedInteraction.h"
#include "forms/WindowRegistry.h"
#include "frame/DialogCommands.h"
#include "frame/frmMain.h"
#include "shell/Windows.h"
#include "state/State.h"
#include "support/TestSupport.h"
#include "tables/frmTableSpeed.h"
#include "tables/frmTableVectors.h"
#include "tables/frmViewGruz.h"

namespace {

struct Options {
    int rounds = 3;
    int samples = 8;
    int quietMs = 150;
    std::string only;    // empty: every road
    std::string layout;  // empty: both
    bool trace = false;
};

// The windows that follow a vectors edit or a forecast step; the vectors table last,
// so that it is in front when cascaded and the grid typed into is in view.
const char* const kWindows[] = {"frmTableGruz",      "frmTablePrirar", "frmDiagram",
                                "frmViewLine",       "frmTableChuv",   "frmTableCorelation",
                                "frmTablePrirarMax", "frmTableVectors"};
constexpr int kTypedRow = 2;
constexpr int kAmplitudeColumn = 1;  // A1
// A step of the drag; the rounds start a pixel apart, so that (up to this many rounds
// and layouts) no two steps land on one place.
constexpr int kDragPixels = 7;

// Runs `f` on the program's thread and waits for it.
template <typename F>
auto onMain(F f) {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
    } else {
        R r{};
        QMetaObject::invokeMethod(
            qApp, [&] { r = f(); }, Qt::BlockingQueuedConnection);
        return r;
    }
}

// A tooltip that pops up while the pointer rests would count as a repaint.
class NoToolTips : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::ToolTip; }
};

std::string loadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

QMdiSubWindow* frameOf(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return nullptr;
}

// The centre of a grid cell on the screen, scrolled into view.
QPoint cellOnScreen(forms::DataGrid* grid, int row, int col) {
    const QModelIndex index = grid->model()->index(row, col);
    grid->scrollTo(index);
    return grid->viewport()->mapToGlobal(grid->visualRect(index).center());
}

QPoint sliderHandleOnScreen(QSlider* s) {
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    opt.tickPosition = s->tickPosition();
    opt.tickInterval = s->tickInterval();
    opt.upsideDown = s->invertedAppearance();
    if (s->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    const QRect handle =
        s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
    return s->mapToGlobal(handle.center());
}

// The program, started on the 100-run job in a program folder of its own.
class Program {
public:
    void start() {
        dir_ = std::make_unique<testsupport::ProgramDir>();
        if (!bench::StartOnForecastJob(dir_->path(), dir_->dbPath()))
            throw std::runtime_error("the program did not start");
        main_ = forms::existing<frmMain>();
        if (!main_) throw std::runtime_error("no main window");
        main_->showMaximized();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Without a window manager nobody maximises: the window takes the screen itself.
        if (main_->width() < screen.width() * 9 / 10) main_->setGeometry(screen);
        for (const char* name : kWindows)
            if (!bench::OpenWindow(QString::fromLatin1(name)))
                throw std::runtime_error(std::string("cannot open ") + name);
        if (!vectors()) throw std::runtime_error("no vectors table");
    }

    void close() { bench::CloseProgram(); }

    frmTableVectors* vectors() const { return forms::existing<frmTableVectors>(); }

    void arrange(bool tiled) {
        QMdiArea* area = main_->MDIArea;
        if (tiled)
            area->tileSubWindows();
        else
            shell::ArrangeWindows(area, 0);  // the program's «Окна каскадом»
        bringVectorsToFront();
    }

    // The window typed into is in front, as after a click on its title.
    void bringVectorsToFront() {
        if (QMdiSubWindow* sub = frameOf(vectors())) main_->MDIArea->setActiveSubWindow(sub);
    }

    // Where the pointer rests between the inputs: on the status bar, where nothing
    // changes when it does.
    QPoint restingPlace() const {
        QStatusBar* bar = main_->statusBar();
        return bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2));
    }

    // The stored amplitude of the typed cell's run.
    double typedAmplitude() const {
        const int n = vectors()->dbGrid->model()->index(kTypedRow, 0).data(Qt::EditRole).toInt();
        return gDB
            ->Scalar(QStringLiteral("SELECT A1 FROM Vectors WHERE Key=? AND N=? AND Direction=?"),
                     {vectors()->ShownKey(), n, vectors()->ShownDirection()})
            .toDouble();
    }

private:
    std::unique_ptr<testsupport::ProgramDir> dir_;
    frmMain* main_ = nullptr;
};

// Processor time of this process (the program and the probe's waiting), in ms.
double processorMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Samples {
    std::vector<double> ms;
    // The program's processor time for each input: steadier than the time on a busy
    // machine, and without the X server's part.
    std::vector<double> cpu;
    int missed = 0;  // inputs after which the screen did not change, or the value did not

    void add(double v, double cpuMs) {
        if (v < 0) {
            ++missed;
            return;
        }
        ms.push_back(v);
        cpu.push_back(cpuMs);
    }
    double quantile(double q) const { return quantileOf(ms, q); }
    double median() const { return quantile(0.5); }
    double cpuMedian() const { return quantileOf(cpu, 0.5); }

private:
    static double quantileOf(const std::vector<double>& values, double q) {
        if (values.empty()) return -1;
        std::vector<double> s = values;
        std::sort(s.begin(), s.end());
        const double pos = q * static_cast<double>(s.size() - 1);
        const size_t i = static_cast<size_t>(pos);
        const double frac = pos - static_cast<double>(i);
        return i + 1 < s.size() ? s[i] * (1 - frac) + s[i + 1] * frac : s[i];
    }
};

// With --trace: every event the program handles after a timed input, and every paint
// with the area it covers, each with its time, nested as they run; where the time goes.
class TracingApplication : public forms::Application {
public:
    using forms::Application::Application;
    static inline std::atomic<bool> tracing{false};
    // When the input was sent: each line says when its event ended.
    static inline std::chrono::steady_clock::time_point input;

    bool notify(QObject* o, QEvent* e) override {
        if (!tracing) return forms::Application::notify(o, e);
        // Named before: the event may delete its receiver.
        const QEvent::Type type = e->type();
        QByteArray name = QByteArray(o->metaObject()->className()) + ' ' + o->objectName().toUtf8();
        // Qt's own parts named by what they belong to.
        if (o->parent() && o->objectName().startsWith(QLatin1String("qt_")))
            name += " of " + o->parent()->objectName().toUtf8();
        QByteArray window = "-";
        QRegion region;
        if (type == QEvent::Paint) {
            QWidget* w = qobject_cast<QWidget*>(o);
            while (w && !w->property("Tag").isValid() && w->parentWidget()) w = w->parentWidget();
            if (w) window = w->objectName().toUtf8();
            region = static_cast<QPaintEvent*>(e)->region();
        }
        const auto t0 = std::chrono::steady_clock::now();
        ++depth_;
        const bool r = forms::Application::notify(o, e);
        --depth_;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (type == QEvent::Paint) {
            long area = 0;
            for (const QRect& rect : region)
                area += static_cast<long>(rect.width()) * rect.height();
            const QRect b = region.boundingRect();
            std::fprintf(stderr,
                         "%*spaint %s in %s, %ld px in %d rects within %dx%d: %.2f ms, at %.1f\n",
                         depth_ * 2, "", name.constData(), window.constData(), area,
                         region.rectCount(), b.width(), b.height(), ms, sinceInput());
        } else if (ms >= 0.2 || getenv("TRACEALL")) {
            std::fprintf(stderr, "%*sevent %d to %s: %.2f ms, at %.1f\n", depth_ * 2, "",
                         static_cast<int>(type), name.constData(), ms, sinceInput());
        }
        return r;
    }

private:
    static double sinceInput() {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - input)
            .count();
    }
    int depth_ = 0;
};

class Driver {
public:
    Driver(const Options& o, Program& program) : o_(o), program_(program) {}

    void run() {
        onMain([this] { program_.start(); });
        rest_ = onMain([this] { return program_.restingPlace(); });
        probe_.moveTo(rest_.x(), rest_.y());
        settle();
        std::vector<bool> layouts;
        if (o_.layout.empty() || o_.layout == "tiled") layouts.push_back(true);
        if (o_.layout.empty() || o_.layout == "cascaded") layouts.push_back(false);
        std::fprintf(stderr, "load average at the start: %s\n", loadAverage().c_str());
        for (int round = 0; round < o_.rounds; ++round)
            for (const bool tiled : layouts) {
                const auto arrange = [&] {
                    onMain([this, tiled] { program_.arrange(tiled); });
                    settle();
                };
                arrange();
                floor(tiled);
                // The empty table closed, another window became the active one.
                arrange();
                if (wants("typed")) typed(tiled);
                if (wants("slider")) slider(tiled);
            }
        onMain([this] { program_.close(); });
        for (const bool tiled : layouts) {
            const Samples& f = samples_[key("floor", tiled)];
            for (const char* road : {"typed", "slider"}) {
                if (!wants(road)) continue;
                print(road, tiled, samples_[key(road, tiled)], f);
            }
            if (o_.only == "floor")
                std::printf("display: key in an empty grid, tiled=%d: %.1f ms\n", tiled ? 1 : 0,
                            f.median());
        }
        std::printf("load average at the end: %s\n", loadAverage().c_str());
    }

private:
    bool wants(const char* road) const { return o_.only.empty() || o_.only == road; }
    static std::string key(const char* road, bool tiled) {
        return std::string(road) + (tiled ? "/tiled" : "/cascaded");
    }
    void settle() {
        if (!probe_.settle(o_.quietMs)) std::fprintf(stderr, "the screen did not come to rest\n");
    }
    double timed(const std::function<void()>& send) {
        if (o_.trace) std::fprintf(stderr, "--- input\n");
        TracingApplication::input = std::chrono::steady_clock::now();
        TracingApplication::tracing = o_.trace;
        const double cpu0 = processorMs();
        const double ms = probe_.timeToLastRepaint(send, o_.quietMs);
        lastCpu_ = processorMs() - cpu0;
        TracingApplication::tracing = false;
        if (o_.trace) std::fprintf(stderr, "--- last repaint %.1f ms after the input\n", ms);
        return ms;
    }
    void clickAt(QPoint p) {
        probe_.click(p.x(), p.y());
        probe_.moveTo(rest_.x(), rest_.y());
        settle();
    }
    void type(const std::string& text) {
        for (const char c : text) probe_.key(c == ',' ? std::string("comma") : std::string(1, c));
        settle();
    }

    // A digit typed into the new-row line of the empty velocity table: the grid opens
    // its editor with the digit. Escape drops it again.
    void floor(bool tiled) {
        auto* grid = onMain([] {
            shell::Procedures().frmTableSpeed.Show();
            frmTableSpeed* w = forms::existing<frmTableSpeed>();
            return w ? w->dbGrid : nullptr;
        });
        if (!grid) throw std::runtime_error("no velocity table");
        settle();
        clickAt(onMain([grid] { return cellOnScreen(grid, 0, 1); }));
        Samples& s = samples_[key("floor", tiled)];
        for (int i = 0; i < o_.samples; ++i) {
            s.add(timed([this] { probe_.key("5"); }), lastCpu_);
            probe_.key("Escape");
            probe_.key("Escape");
            settle();
        }
        onMain([] {
            if (QMdiSubWindow* sub = frameOf(forms::existing<frmTableSpeed>())) sub->close();
        });
        settle();
    }

    // One amplitude typed into the vectors grid; Enter writes it, and the time runs
    // from Enter to the last window drawn anew.
    void typed(bool tiled) {
        onMain([this] { program_.bringVectorsToFront(); });
        settle();
        Samples& s = samples_[key("typed", tiled)];
        for (int i = 0; i < o_.samples; ++i) {
            const QPoint cell = onMain([this] {
                return cellOnScreen(program_.vectors()->dbGrid, kTypedRow, kAmplitudeColumn);
            });
            clickAt(cell);
            const double value = ++typedCount_ % 2 ? 23.5 : 31.5;
            type(value == 23.5 ? "23,5" : "31,5");
            const double ms = timed([this] { probe_.key("Return"); });
            const double stored = onMain([this] { return program_.typedAmplitude(); });
            const bool written = std::abs(stored - value) < 1e-6;
            if (!written) std::fprintf(stderr, "typed %.1f, the table holds %.2f\n", value, stored);
            s.add(written ? ms : -1, lastCpu_);
        }
    }

    // The forecast's «Масса» slider dragged by its handle across, a few pixels at a
    // time, as a user looks for the mass: every step shows a mass (and so numbers in
    // every window) not shown before, also in the next rounds, which start a pixel
    // further each. Each step of the pointer is timed to the last window drawn
    // anew.
    void slider(bool tiled) {
        QSlider* mass = onMain([] {
            bench::OpenWindow(QStringLiteral("frmViewGruz"));
            frmViewGruz* w = forms::existing<frmViewGruz>();
            return w && gKey == 0 ? w->sldMassa : nullptr;
        });
        if (!mass) throw std::runtime_error("the forecast did not start");
        settle();
        QPoint p = onMain([mass] { return sliderHandleOnScreen(mass); });
        p.rx() += drags_++ % kDragPixels;  // see kDragPixels
        probe_.moveTo(p.x(), p.y());
        settle();
        probe_.button(true);
        settle();
        Samples& s = samples_[key("slider", tiled)];
        int before = onMain([mass] { return mass->value(); });
        for (int i = 0; i < o_.samples; ++i) {
            p.rx() += kDragPixels;
            const double ms = timed([&] { probe_.moveTo(p.x(), p.y()); });
            const int after = onMain([mass] { return mass->value(); });
            s.add(after != before ? ms : -1, lastCpu_);
            before = after;
        }
        probe_.button(false);
        probe_.moveTo(rest_.x(), rest_.y());
        settle();
        onMain([] {
            if (frmViewGruz* w = forms::existing<frmViewGruz>()) w->close();
        });
        settle();
    }

    void print(const char* road, bool tiled, const Samples& s, const Samples& f) const {
        const char* name =
            std::strcmp(road, "typed") == 0 ? "amplitude typed" : "forecast «Масса» dragged";
        const char* layout = tiled ? "tiled" : "cascaded";
        std::printf("display: %s, 8 windows, %s: %.1f ms (floor %.1f ms)\n", name, layout,
                    s.median(), f.median());
        std::printf(
            "  ratio %.2f; quartiles %.1f–%.1f ms (floor %.1f–%.1f ms); program's processor "
            "time %.1f ms (floor %.1f ms); %zu samples (floor %zu)%s\n",
            f.median() > 0 ? s.median() / f.median() : 0.0, s.quantile(0.25), s.quantile(0.75),
            f.quantile(0.25), f.quantile(0.75), s.cpuMedian(), f.cpuMedian(), s.ms.size(),
            f.ms.size(), s.missed + f.missed ? "; SOME INPUTS CHANGED NOTHING" : "");
    }

    const Options& o_;
    Program& program_;
    bench::DisplayProbe probe_;
    QPoint rest_;
    int typedCount_ = 0;
    int drags_ = 0;
    double lastCpu_ = 0;  // processor time of the last timed input
    std::map<std::string, Samples> samples_;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--trace") {
            o.trace = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) throw std::runtime_error("no value for " + a);
        const char* v = argv[i + 1];
        if (a == "--rounds")
            o.rounds = std::max(1, std::atoi(v));
        else if (a == "--samples")
            o.samples = std::max(1, std::atoi(v));
        else if (a == "--quiet")
            o.quietMs = std::max(20, std::atoi(v));
        else if (a == "--only")
            o.only = v;
        else if (a == "--layout")
            o.layout = v;
        else
            throw std::runtime_error("unknown option " + a);
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run bench/display_bench.sh\n");
        return 2;
    }
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    testsupport::isolateUserFiles();
    qputenv("QT_QPA_PLATFORM", "xcb");
    TracingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корванта"));
    app.setQuitOnLastWindowClosed(false);
    // The text cursor of the open cell editor would blink into the measurements.
    QApplication::setCursorFlashTime(0);
    app.installEventFilter(new NoToolTips(&app));
    // Nobody answers a message box here: each is answered as dismissed and listed.
    auto* answers = new forms::ScriptedInteraction;
    forms::setInteraction(std::unique_ptr<forms::UserInteraction>(answers));
    frame::InstallAllCommands();

    Program program;
    int code = 0;
    std::thread driver([&] {
        try {
            Driver(options, program).run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "display bench: %s\n", e.what());
            code = 1;
        }
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(); }, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();
    for (const forms::ScriptedInteraction::Call& c : answers->calls())
        std::fprintf(stderr, "message shown: %s\n", c.text.toUtf8().constData());
    return code;
}
