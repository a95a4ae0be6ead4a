#include "dao/Database.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include "dao/Connection.h"
#include "dao/JetSql.h"
#include "dao/Recordset.h"

namespace dao {

void Bind(SQLite::Statement& st, int index, const QVariant& v) {
    if (IsNull(v)) {
        st.bind(index);
        return;
    }
    switch (v.typeId()) {
        case QMetaType::Bool: st.bind(index, v.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong: st.bind(index, static_cast<int64_t>(v.toLongLong())); break;
        case QMetaType::Float:
        case QMetaType::Double: st.bind(index, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            st.bind(index, b.constData(), static_cast<int>(b.size()));
            break;
        }
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QVariant s = ToStorage(FieldType::Date, v);
            st.bind(index, s.toString().toStdString());
            break;
        }
        default: st.bind(index, v.toString().toStdString()); break;
    }
}

void BindAll(SQLite::Statement& st, const Params& params) {
    for (size_t i = 0; i < params.size(); ++i) Bind(st, static_cast<int>(i) + 1, params[i]);
}

QVariant ColumnValue(SQLite::Statement& st, int i) {
    SQLite::Column c = st.getColumn(i);
    switch (c.getType()) {
        case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(c.getInt64()));
        case SQLITE_FLOAT: return QVariant(c.getDouble());
        case SQLITE_TEXT: return QVariant(QString::fromUtf8(c.getText(), c.getBytes()));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes()));
        default: return QVariant();
    }
}

void Raise(const std::exception& e, const QString& sql) {
    if (const auto* d = dynamic_cast<const Error*>(&e)) throw *d;
    QString msg = QString::fromUtf8(e.what());
    if (!sql.isEmpty()) msg += QStringLiteral("\n") + sql;
    throw Error(msg);
}

std::shared_ptr<Database> Database::Open(const QString& path, Mode mode) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw Error(QStringLiteral("Файл базы данных не найден: %1").arg(path));
    auto conn = std::make_shared<Connection>();
    conn->path = path;
    conn->readOnly = mode == Mode::ReadOnly;
    try {
        // One thread uses a connection: the engine need not lock around every call.
        const int flags = (mode == Mode::ReadOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE) | SQLite::OPEN_NOMUTEX;
        conn->db = std::make_unique<SQLite::Database>(path.toStdString(), flags, 2000);
        // Reading the schema is what tells a database from any other file.
        conn->db->exec("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Не удалось открыть базу данных %1: %2")
                        .arg(path, QString::fromUtf8(e.what())));
    }
    if (mode == Mode::ReadWrite && sqlite3_db_readonly(conn->db->getHandle(), "main") == 1)
        throw Error(QStringLiteral("Файл базы данных доступен только для чтения: %1").arg(path));
    jet::RegisterFunctions(conn->db->getHandle());
    std::shared_ptr<Database> db(new Database());
    db->conn_ = conn;
    db->path_ = path;
    db->mode_ = mode;
    return db;
}

Database::~Database() = default;

void Database::Execute(const QString& sql, const Params& params) {
    const QString t = jet::Translate(sql);
    try {
        SQLite::Statement st(conn_->get(), t.toStdString());
        BindAll(st, params);
        affected_ = st.exec();
        // A schema change makes cached statements stale.
        if (!t.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) &&
            !t.trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive) &&
            !t.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive))
            conn_->statements.clear();
    } catch (const std::exception& e) {
        Raise(e, sql);
    }
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& sqlOrTable, const Params& params) {
    static const QRegularExpression bare(R"(^\s*\[?([\w]+)\]?\s*$)");
    const auto m = bare.match(sqlOrTable);
    const QString sql = m.hasMatch() ? QStringLiteral("SELECT * FROM [%1]").arg(m.captured(1)) : sqlOrTable;
    conn_->get();
    return std::make_unique<Recordset>(conn_, sql, params);
}

QVariant Database::Scalar(const QString& sql, const Params& params) {
    try {
        SQLite::Statement st(conn_->get(), jet::Translate(sql).toStdString());
        BindAll(st, params);
        if (!st.executeStep()) return QVariant();
        return ColumnValue(st, 0);
    } catch (const std::exception& e) {
        Raise(e, sql);
    }
}

void Database::Close() {
    if (conn_) conn_->close();
}

bool Database::isOpen() const { return conn_ && conn_->db; }

SQLite::Database& Database::raw() { return conn_->get(); }

void Database::CompactDatabase(const QString& from, const QString& to) {
    if (QFileInfo::exists(to))
        throw Error(QStringLiteral("Файл %1 уже существует.").arg(to));
    auto src = Open(from, Mode::ReadWrite);
    try {
        SQLite::Statement st(src->raw(), "VACUUM INTO ?");
        st.bind(1, to.toStdString());
        st.exec();
    } catch (const std::exception& e) {
        Raise(e, QString());
    }
    src->Close();
}

Database::Transaction::Transaction(Database& db) : db_(db) {
    name_ = QStringLiteral("kv_sp_%1").arg(++db_.savepoints_);
    db_.Execute(QStringLiteral("SAVEPOINT ") + name_);
}

Database::Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.Execute(QStringLiteral("ROLLBACK TO ") + name_);
        db_.Execute(QStringLiteral("RELEASE ") + name_);
    } catch (...) {
        // The connection may already be gone; nothing was committed either way.
    }
    --db_.savepoints_;
}

void Database::Transaction::commit() {
    if (done_) return;
    db_.Execute(QStringLiteral("RELEASE ") + name_);
    done_ = true;
    --db_.savepoints_;
}

}  // namespace dao
