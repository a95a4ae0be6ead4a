// The program as a whole process on an X display, as its user meets it (run it through
// process_bench.sh, which starts its own Xvfb and window manager). Each figure stands
// next to its floor, measured in the same run, as medians:
//   - start-up: from the process started to the last repaint of the main window on the
//     last job, against the engine's own VACUUM of the same file (done by this process,
//     between the program's starts);
//   - the job list: from Ctrl+L pressed in the main window to the last repaint of the list
//     of N jobs, against the same for an empty list (its own program and file, the open
//     job being one the list does not show), in the table and in the tree view;
//   - the peak memory of the program with the list of N jobs open in the tree view.
// "The last repaint" is the last damage the X server reports on the screen before it
// has been still for a while (XDamage on the root window), the moment a user's eye
// sees the window complete.
//
//   korvanta_process_bench [startup|list|memory|all] [runs] [jobs,jobs,…]
// (jobs: the sizes of the start-up road, 1000,10000,30000 unless given; the list is
// measured at 10,000 jobs and the memory at 30,000.)
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "JobGenerator.h"

// Xlib defines names (Bool, Status, None) that Qt's headers use: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// How long the screen must stay still after the last repaint for the window to count as
// complete: longer than any pause the program makes between two repaints of one road.
constexpr int kQuietMs = 400;
constexpr int kTimeoutMs = 120000;

// --- The X display ----------------------------------------------------------------------

class XScreen {
public:
    XScreen() {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) throw std::runtime_error("no X display (DISPLAY)");
        root_ = DefaultRootWindow(dpy_);
        int error = 0, major = 0, minor = 0;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error))
            throw std::runtime_error("the X server has no DAMAGE extension");
        if (!XTestQueryExtension(dpy_, &error, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTEST extension");
        // A window may be gone by the time its title is asked for.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        // Every change of the screen, the program's windows and their frames alike.
        damage_ = XDamageCreate(dpy_, root_, XDamageReportRawRectangles);
        netWmName_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        wmProtocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        wmDelete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        XSync(dpy_, False);
        drain();
    }
    ~XScreen() {
        XDamageDestroy(dpy_, damage_);
        XCloseDisplay(dpy_);
    }

    // Waits until a window whose title `wanted` accepts is on the screen and the screen
    // has then been still for kQuietMs; returns the window and the moment of the last
    // repaint (the window's own mapping when nothing was painted after it).
    struct Shown {
        Window window = 0;
        Clock::time_point lastRepaint;
    };
    Shown waitShown(const std::function<bool(const QString&)>& wanted, pid_t pid) {
        Shown s;
        const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
        Clock::time_point last = Clock::now();
        for (;;) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == damageEvent_ + XDamageNotify) {
                    last = Clock::now();
                    const XDamageNotifyEvent& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
                    char what[80];
                    std::snprintf(what, sizeof what, "damage %dx%d+%d+%d", d.area.width,
                                  d.area.height, d.area.x, d.area.y);
                    trace(what);
                } else if (e.type == MapNotify && !s.window) {
                    trace("map");
                    if (Window w = findTitled(e.xmap.window, wanted, 3)) {
                        s.window = w;
                        last = Clock::now();
                        trace("the window");
                    }
                }
            }
            const auto now = Clock::now();
            if (s.window && msSince(last, now) >= kQuietMs) {
                s.lastRepaint = last;
                return s;
            }
            if (now > deadline) throw std::runtime_error("the window did not show in time");
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
                throw std::runtime_error("the program ended");
            waitForEvents(s.window ? kQuietMs - static_cast<int>(msSince(last, now)) : 50);
        }
    }

    // Waits until the screen has been still for kQuietMs.
    void waitStill() {
        Clock::time_point last = Clock::now();
        while (msSince(last, Clock::now()) < kQuietMs) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == damageEvent_ + XDamageNotify) last = Clock::now();
            }
            waitForEvents(std::max(1, kQuietMs - static_cast<int>(msSince(last, Clock::now()))));
        }
    }

    // Raises the window and gives it the keyboard; the pointer goes to the screen's left
    // edge, where no window of a road opens under it (no hover, no tool tip).
    void focus(Window w) {
        XRaiseWindow(dpy_, w);
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
        XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, 4,
                     DisplayHeight(dpy_, DefaultScreen(dpy_)) / 2);
        XSync(dpy_, False);
    }

    // A key as the keyboard gives it, with Control held when asked.
    Clock::time_point press(KeySym key, bool control = false) {
        const KeyCode ctrl = XKeysymToKeycode(dpy_, XK_Control_L), k = XKeysymToKeycode(dpy_, key);
        const auto t0 = Clock::now();
        if (control) XTestFakeKeyEvent(dpy_, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, k, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, k, False, CurrentTime);
        if (control) XTestFakeKeyEvent(dpy_, ctrl, False, CurrentTime);
        XFlush(dpy_);
        return t0;
    }

    // Asks the window to close, as its close box does.
    void close(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = wmProtocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(wmDelete_);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XFlush(dpy_);
    }

    void drain() {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

    // With KORVANTA_BENCH_TRACE set, what the screen did, by the time since `from`.
    void traceFrom(Clock::time_point from) { traceFrom_ = from; }

private:
    void trace(const char* what) const {
        static const bool on = qEnvironmentVariableIsSet("KORVANTA_BENCH_TRACE");
        if (on) std::fprintf(stderr, "  %8.1f ms %s\n", msSince(traceFrom_, Clock::now()), what);
    }

    void waitForEvents(int ms) {
        XFlush(dpy_);
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&p, 1, std::max(1, ms));
    }

    QString title(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        QString t;
        if (XGetWindowProperty(dpy_, w, netWmName_, 0, 1024, False, utf8_, &type, &format, &n,
                               &after, &data) == Success &&
            data) {
            t = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n));
            XFree(data);
        }
        return t;
    }

    // The window itself or one inside it (a frame holds the program's window).
    Window findTitled(Window w, const std::function<bool(const QString&)>& wanted, int depth) {
        if (wanted(title(w))) return w;
        if (depth == 0) return 0;
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, w, &rootReturn, &parent, &children, &n)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i)
            found = findTitled(children[i], wanted, depth - 1);
        if (children) XFree(children);
        return found;
    }

    Display* dpy_ = nullptr;
    Window root_ = 0;
    int damageEvent_ = 0;
    Damage damage_ = 0;
    Atom netWmName_ = 0, utf8_ = 0, wmProtocols_ = 0, wmDelete_ = 0;
    Clock::time_point traceFrom_ = Clock::now();
};

// --- The program -----------------------------------------------------------------------

// A program folder with a generated database and a settings folder of its own.
class Folder {
public:
    explicit Folder(int jobs) {
        bench::MakeJobsFile(dbPath(), jobs);
        lastKey_ = bench::LastJobKey(dbPath());
    }
    QString dbPath() const { return dir_.filePath(QStringLiteral("Korvanta.mdb")); }
    QString path() const { return dir_.path(); }
    int lastKey() const { return lastKey_; }

    // The settings the program reads at start: the last job and the list's view.
    void settings(int lastKey, bool tree) const {
        QDir(dir_.path()).mkpath(QStringLiteral("config/Корванта"));
        QFile f(dir_.filePath(QStringLiteral("config/Корванта/Корванта.ini")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write settings");
        f.write(QStringLiteral("[Config]\nLastOpenWorkKey=%1\nViewList=%2\n")
                    .arg(lastKey)
                    .arg(tree ? QStringLiteral("Дерево") : QStringLiteral("Таблица"))
                    .toUtf8());
    }

    // The engine's own compaction of the file, in place.
    double vacuum() const {
        sqlite3* db = nullptr;
        const auto t0 = Clock::now();
        if (sqlite3_open_v2(QFile::encodeName(dbPath()).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("VACUUM failed");
        }
        sqlite3_close(db);
        return msSince(t0, Clock::now());
    }

    // Makes the last job one the list does not show (a specialist that is not in the
    // book): the program opens it, the list is empty.
    void hideLastJob() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(dbPath()).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr);
        const std::string sql =
            "UPDATE Config SET Men=999999 WHERE Key=" + std::to_string(lastKey_);
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (rc != SQLITE_OK) throw std::runtime_error("cannot hide the job");
    }

private:
    QTemporaryDir dir_;
    int lastKey_ = 0;
};

class Program {
public:
    Program(XScreen& screen, const Folder& folder) : screen_(screen) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v(*e);
            if (v.rfind("KORVANTA_PROGRAM_DIR=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
                v.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(v);
        }
        env.push_back("KORVANTA_PROGRAM_DIR=" + folder.path().toStdString());
        env.push_back("XDG_CONFIG_HOME=" +
                      (folder.path() + QStringLiteral("/config")).toStdString());
        env.push_back("QT_QPA_PLATFORM=xcb");
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string binary = KORVANTA_BINARY;
        char* argv[] = {binary.data(), nullptr};
        screen_.drain();
        started_ = Clock::now();
        screen_.traceFrom(started_);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("cannot start the program");
        if (pid_ == 0) {
            // The program goes with the benchmark, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execve(binary.c_str(), argv, envp.data());
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ <= 0) return;
        if (main_) screen_.close(main_);
        for (int i = 0; i < 500; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    // From the start to the last repaint of the main window.
    double untilMainWindow() {
        const XScreen::Shown s = screen_.waitShown(
            [](const QString& t) { return t.startsWith(QStringLiteral("Корванта ")); }, pid_);
        main_ = s.window;
        screen_.focus(main_);
        return msSince(started_, s.lastRepaint);
    }

    // The time the program's main thread has run so far, in ms: what a road costs the
    // program itself, whatever the machine's load does to the time a user waits.
    double mainThreadMs() const {
        QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid_));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return f.readAll().split(' ').front().toDouble() / 1e6;
    }

    // Ctrl+L to the last repaint of the job list; the list is closed again afterwards.
    // `cpu`: what the program's main thread ran meanwhile.
    double jobList(double* cpu = nullptr) {
        screen_.waitStill();
        const double ran = mainThreadMs();
        const auto t0 = screen_.press(XK_l, true);
        screen_.traceFrom(t0);
        const XScreen::Shown s = screen_.waitShown(
            [](const QString& t) { return t.startsWith(QStringLiteral("Список работ [")); }, pid_);
        if (cpu) *cpu = mainThreadMs() - ran;
        const double took = msSince(t0, s.lastRepaint);
        screen_.focus(s.window);
        screen_.press(XK_Escape);
        screen_.waitStill();
        return took;
    }

    // The most memory the process has held so far, in MiB.
    double peakMiB() const {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid_));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
        return 0;
    }

private:
    XScreen& screen_;
    pid_t pid_ = 0;
    Window main_ = 0;
    Clock::time_point started_;
};

// --- The roads --------------------------------------------------------------------------

void startup(XScreen& screen, int jobs, int runs) {
    Folder folder(jobs);
    folder.settings(folder.lastKey(), false);
    // The first start compacts what the generator left; from then on every start finds
    // the file as the last one left it, and so does every VACUUM.
    { Program(screen, folder).untilMainWindow(); }
    std::vector<double> program, floor, beyond;
    for (int i = 0; i < runs; ++i) {
        // Taken in turn, first one then the other, so that a change of the machine's load
        // falls on both.
        double p = 0, f = 0;
        if (i % 2) f = folder.vacuum();
        {
            Program run(screen, folder);
            p = run.untilMainWindow();
        }
        if (i % 2 == 0) f = folder.vacuum();
        program.push_back(p);
        floor.push_back(f);
        beyond.push_back(p - f);
    }
    std::printf(
        "startup: %d jobs, start to the last repaint of the main window on the last job: %.1f ms "
        "(floor: VACUUM of the same file %.1f ms) = %.2fx; beyond the compaction %.1f ms; "
        "medians of %d, load %s\n",
        jobs, median(program), median(floor), median(program) / median(floor), median(beyond), runs,
        qPrintable(loadAverage()));
    std::fflush(stdout);
}

// The times of one road, as a user waits for it and as the program's main thread ran.
struct Times {
    std::vector<double> wall, cpu;
    void add(double w, double c) {
        wall.push_back(w);
        cpu.push_back(c);
    }
};

// One program on the folder: the first list it shows (the toolkit and the engine still
// cold), then `warm` more.
void listTimes(XScreen& screen, const Folder& folder, int warm, Times& first, Times& later,
               double* peak = nullptr) {
    Program program(screen, folder);
    program.untilMainWindow();
    double cpu = 0;
    const double wall = program.jobList(&cpu);
    first.add(wall, cpu);
    for (int i = 0; i < warm; ++i) {
        const double w = program.jobList(&cpu);
        later.add(w, cpu);
    }
    if (peak) *peak = program.peakMiB();
}

void reportList(int jobs, const char* view, const char* which, const Times& list,
                const Times& floor) {
    std::printf(
        "list: %d jobs, %s view, %s: Ctrl+L to the last repaint %.1f ms "
        "(floor: empty list %.1f ms), beyond the empty list %.1f ms; "
        "the program's main thread %.1f ms (floor %.1f ms), beyond %.1f ms; "
        "medians of %d, load %s\n",
        jobs, view, which, median(list.wall), median(floor.wall),
        median(list.wall) - median(floor.wall), median(list.cpu), median(floor.cpu),
        median(list.cpu) - median(floor.cpu), static_cast<int>(list.wall.size()),
        qPrintable(loadAverage()));
    std::fflush(stdout);
}

void jobList(XScreen& screen, int jobs, int runs) {
    Folder empty(1), full(jobs);
    empty.hideLastJob();
    for (bool tree : {false, true}) {
        empty.settings(empty.lastKey(), tree);
        full.settings(full.lastKey(), tree);
        // A program of each in turn, so that a change of the machine's load falls on both.
        Times floorFirst, floorLater, listFirst, listLater;
        for (int round = 0; round < runs; ++round) {
            listTimes(screen, empty, 2, floorFirst, floorLater);
            listTimes(screen, full, 2, listFirst, listLater);
        }
        const char* view = tree ? "tree" : "table";
        reportList(jobs, view, "the first in a program", listFirst, floorFirst);
        reportList(jobs, view, "shown again", listLater, floorLater);
    }
}

void memory(XScreen& screen, int jobs) {
    Folder full(jobs);
    full.settings(full.lastKey(), true);
    // Compacted once before, as every start but the first finds it.
    { Program(screen, full).untilMainWindow(); }
    double peak = 0;
    Times first, later;
    listTimes(screen, full, 0, first, later, &peak);
    std::printf("memory: %d jobs, tree view shown: peak %.1f MiB; load %s\n", jobs, peak,
                qPrintable(loadAverage()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "all";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    try {
        XScreen screen;
        if (what == "startup" || what == "all") {
            const QStringList sizes =
                QString::fromLatin1(argc > 3 ? argv[3] : "1000,10000,30000").split(u',');
            for (const QString& jobs : sizes) startup(screen, jobs.toInt(), runs);
        }
        if (what == "list" || what == "all") jobList(screen, 10000, runs);
        if (what == "memory" || what == "all") memory(screen, 30000);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvanta_process_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
