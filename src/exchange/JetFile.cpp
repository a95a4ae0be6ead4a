#include "exchange/JetFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace exchange {

namespace {

[[noreturn]] void fail(const QString& why) { throw dao::Error(why); }

QString damaged(const QString& detail) {
    return QStringLiteral(
               "Файл базы данных прежней версии программы повреждён (%1). Восстановите его "
               "в прежней версии программы (сжатие и восстановление базы данных) или "
               "возьмите его копию.")
        .arg(detail);
}

QString noResources() { return QStringLiteral("Файл не удаётся прочитать: нет ресурсов системы."); }

// A Date/Time value: whole days since 30 December 1899, and the time of day as the
// fraction's size (below that day the fraction still counts forward).
QVariant dateOf(double td) {
    if (!std::isfinite(td) || std::fabs(td) > 3e6) return {};
    double days = std::trunc(td);
    qint64 seconds = std::llround(std::fabs(td - days) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += td < 0 ? -1 : 1;
    }
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    return QDateTime(d, QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

// The reader's stream (JetFormat.h), read front to back; anything short or strange is a
// reading cut off.
class Decoder {
public:
    Decoder(const char* at, const char* end) : at_(at), end_(end) {}

    std::vector<MemoryTable> tables() {
        std::vector<MemoryTable> out;
        while (at_ < end_) {
            if (*at_++ != wire::Table) broken();
            out.push_back(table());
        }
        return out;
    }

private:
    [[noreturn]] static void broken() { fail(damaged(QStringLiteral("чтение файла прервано"))); }

    template <typename T>
    T raw() {
        if (end_ - at_ < static_cast<qsizetype>(sizeof(T))) broken();
        T v;
        std::memcpy(&v, at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    std::pair<const char*, qsizetype> bytes() {
        const auto n = static_cast<qsizetype>(raw<quint32>());
        if (end_ - at_ < n) broken();
        const char* p = at_;
        at_ += n;
        return {p, n};
    }
    QString text() {
        const auto [p, n] = bytes();
        return QString::fromUtf8(p, n);
    }

    MemoryTable table() {
        MemoryTable t;
        t.name = text();
        const quint32 count = raw<quint32>();
        for (quint32 i = 0; i < count; ++i) {
            t.columns << text();
            t.types.push_back(static_cast<dao::FieldType>(raw<quint8>()));
        }
        // Each row takes at least a byte a value: a larger count is the file's error.
        const quint32 stated = raw<quint32>();
        if (count > 0)
            t.reserve(std::min<size_t>(stated, static_cast<size_t>(end_ - at_) / (count + 1)));
        for (;;) {
            const char mark = raw<char>();
            if (mark == wire::TableEnd) return t;
            if (mark != wire::Row) broken();
            for (quint32 i = 0; i < count; ++i) value(t);
        }
    }

    void value(MemoryTable& t) {
        switch (raw<quint8>()) {
            case wire::Null:
                return t.appendNull();
            case wire::Int:
                return t.appendInteger(raw<qint64>());
            case wire::Real:
                return t.appendReal(raw<double>());
            case wire::False:
                return t.appendBool(false);
            case wire::True:
                return t.appendBool(true);
            case wire::Date:
                return t.append(dateOf(raw<double>()));
            case wire::Text:
                return t.append(QVariant(text()));
            case wire::Bytes: {
                const auto [p, n] = bytes();
                return t.append(QVariant(QByteArray(p, n)));
            }
            default:
                broken();
        }
    }

    const char* at_;
    const char* end_;
};

std::vector<MemoryTable> fromAnswer(const QByteArray& answer) {
    if (answer.endsWith(wire::Refused) && answer.size() >= 5) {
        quint32 n = 0;
        std::memcpy(&n, answer.constData() + answer.size() - 5, sizeof n);
        if (n <= static_cast<quint32>(answer.size() - 5))
            fail(QString::fromUtf8(answer.constData() + answer.size() - 5 - n, n));
    }
    if (!answer.endsWith(wire::Done)) fail(damaged(QStringLiteral("чтение файла прервано")));
    return Decoder(answer.constData(), answer.constData() + answer.size() - 1).tables();
}

// Everything the child writes, until it closes its end; false when `limit` runs out first.
bool readAll(int fd, QByteArray& out, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    qsizetype used = 0;
    out.resize(1 << 20);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        if (out.size() - used < (1 << 16)) out.resize(out.size() * 2);
        const ssize_t n = ::read(fd, out.data() + used, static_cast<size_t>(out.size() - used));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            out.truncate(used);
            return true;
        }
        used += n;
    }
}

// The reader program: beside the executable, as the program is laid out, or where the
// build left it for the tests and benchmarks, whose executables lie elsewhere.
QString readerProgram() {
    const QString name = QStringLiteral("korvanta-jetreader");
    const QString beside =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).dir().filePath(name);
    if (QFileInfo(beside).isExecutable()) return beside;
#ifdef KORVANTA_JETREADER
    if (QFileInfo(QStringLiteral(KORVANTA_JETREADER)).isExecutable())
        return QStringLiteral(KORVANTA_JETREADER);
#endif
    return {};
}

// In the child between fork and exec: only calls that are safe there. The reader gets
// the answer pipe as descriptor 3, /dev/null for the standard ones, and nothing else.
[[noreturn]] void startReader(pid_t parent, int answer, int devnull, const rlimit& memory,
                              const rlimit& cpu, const char* program, char* const* argv) {
    // It dies with the program, even when the program is killed; if the program is
    // already gone, it does not start.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0 ||
        ::setrlimit(RLIMIT_CORE, &noCore) != 0)
        ::_exit(127);
    if (answer == 3) {
        if (::fcntl(3, F_SETFD, 0) != 0) ::_exit(127);
    } else if (::dup2(answer, 3) != 3) {
        ::_exit(127);
    }
    for (int fd = 0; fd < 3; ++fd)
        if (::dup2(devnull, fd) != fd) ::_exit(127);
    if (::syscall(SYS_close_range, 4U, ~0U, 0U) != 0)
        for (int fd = 4; fd < 65536; ++fd) ::close(fd);
    ::execv(program, argv);
    ::_exit(127);
}

}  // namespace

std::vector<MemoryTable> ReadJetTables(const QString& path, const QStringList& names) {
    // A sound file of a few megabytes reads in well under a second.
    const qint64 megabytes = QFileInfo(path).size() / (1024 * 1024);
    return ReadJetTables(path, names, std::chrono::milliseconds(30000 + 2000 * megabytes));
}

std::vector<MemoryTable> ReadJetTables(const QString& path, const QStringList& names,
                                       std::chrono::milliseconds limit) {
    // libmdb trusts what it reads: the reading runs in a process of its own, so that a
    // damaged file costs a message only, and nothing of this program is open in it.
    const QString program = readerProgram();
    if (program.isEmpty())
        fail(QStringLiteral(
            "Файл не удаётся прочитать: не найдена программа чтения файлов прежней версии "
            "(korvanta-jetreader) рядом с программой. Переустановите программу."));
    std::vector<QByteArray> args = {QFile::encodeName(program),
                                    QFile::encodeName(QFileInfo(path).absoluteFilePath())};
    for (const QString& n : names) args.push_back(n.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray exe = QFile::encodeName(program);

    // The reader holds the file's long values and its own bookkeeping: bounded by the
    // file's size. Processor time beyond the wall-clock limit is never needed.
    const auto size = static_cast<rlim_t>(std::max<qint64>(0, QFileInfo(path).size()));
    const rlim_t bytes = (rlim_t{512} << 20) + 4 * size;
    const rlimit memory{bytes, bytes};
    const auto seconds = static_cast<rlim_t>(std::max<qint64>(1, (limit.count() + 999) / 1000));
    const rlimit cpu{seconds, seconds + 1};

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) fail(noResources());
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        fail(noResources());
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        startReader(parent, pipeEnds[1], devnull, memory, cpu, exe.constData(), argv.data());
    ::close(pipeEnds[1]);
    ::close(devnull);
    if (child < 0) {
        ::close(pipeEnds[0]);
        fail(noResources());
    }
    QByteArray answer;
    const bool whole = readAll(pipeEnds[0], answer, limit);
    ::close(pipeEnds[0]);
    if (!whole) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(damaged(QStringLiteral("чтение файла прервано")));
    return fromAnswer(answer);
}

}  // namespace exchange
