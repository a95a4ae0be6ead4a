/*
 * Lists, groups, writes, creates, copies and deletes jobs, a job being one Config row plus the
 * data table rows with its Key. The list and the tree share one filtered join fed from the
 * gFilter… globals, and one grouper turns sorted rows into station, unit and job nodes. Writing
 * and creating take the header from the g… globals and turn its names into reference codes first.
 * Creating, copying and deleting each run in a transaction.
 */
#include "state/JobOps.h"

#include <QHash>
#include <QStringBuilder>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <limits>
#include <tuple>

#include "dao/JetSql.h"
#include "dao/Vb.h"
#include "state/Job.h"

namespace frame {

namespace {

const QString kDesc = QStringLiteral(" Desc");
// Jobs with exactly this remark are kept out of the list and the tree: it is bound to the last
// placeholder of kJoinAndFilter.
const QString kManualEntry = QStringLiteral("Ручной ввод КБЧ");

// The index is the column number SortFieldOfColumn takes, which is not the SELECT order of
// JobListSql. The list is also the whole set of fields ValidSort lets into ORDER BY.
const QStringList& sortFields() {
    static const QStringList f = {QStringLiteral("Config.Date"),   QStringLiteral("Stancia.Name"),
                                  QStringLiteral("Agregat.Name"),  QStringLiteral("Type.Name"),
                                  QStringLiteral("Config.Remark"), QStringLiteral("Men.Name")};
    return f;
}

// The joins and the filter shared by the list and the tree; four bound patterns.
const QString kJoinAndFilter = QStringLiteral(
    "FROM (((Config INNER JOIN Men ON Config.Men = Men.Code) "
    "INNER JOIN Stancia ON Config.Stancia = Stancia.Code) "
    "INNER JOIN Agregat ON Config.Agregat = Agregat.Code) "
    "INNER JOIN Type ON Config.Type = Type.Code "
    "WHERE Stancia.Name Like ? AND Agregat.Name Like ? AND Type.Name Like ? "
    "AND Men.Name Like ? AND Config.Remark<>? ");

// Bound by position, so the order must stay that of the placeholders: three names, the person,
// then the excluded remark.
dao::Params filterParams() {
    return {gFilterStancia, gFilterAgregat, gFilterType, gFilterMen, kManualEntry};
}

// Both ends are included: numbered("P", 1, 3) gives P1,P2,P3.
QString numbered(const QString& stem, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << stem + QString::number(i);
    return out.join(u',');
}

QString pairs(int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i) out << QStringLiteral("A%1,F%1").arg(i);
    return out.join(u',');
}

// The columns a copy carries besides Key; Config.Picture stays behind.
QString configColumns() {
    // Remark has to stay first: CopyJob swaps the first bracketed column of this list for a bound
    // value.
    QStringList c = {QStringLiteral("Remark,Men,Stancia,Agregat,Type,Date"),
                     numbered("Name", 1, 8),
                     numbered("Style", 1, 8),
                     numbered("Visible", 1, 8),
                     numbered("Color", 1, 8),
                     numbered("Width", 1, 8)};
    for (int i = 1; i <= 5; ++i)
        c << QStringLiteral(
                 "ScaleName%1,ScaleColor%1,ScaleWidth%1,ScaleStyle%1,ScaleValue%1,ScaleView%1")
                 .arg(i);
    return c.join(u',');
}

// Key is left out since a copy writes its own. A name not tested here gets the P1…P8 layout, so a
// table with other columns needs its own branch before it joins JobDataTables.
QString dataColumns(const QString& table) {
    const QString p8 = numbered("P", 1, 8);
    if (table == u"Chuv") return "N,P," + pairs(8) + ",Status,Direction";
    if (table == u"Gruz") return QStringLiteral("N,P,Massa,F,Prim");
    if (table == u"Mode") return "N," + numbered("Param", 1, 26) + ",Time,Mode";
    if (table == u"Vectors") return "N," + pairs(8) + ",View,Direction";
    return "N," + p8 + ",Direction";  // Speed, LowFreq, HighFreq
}

// Column names of a list in brackets: several are words of the SQL language.
QString bracketed(const QString& columns) {
    QStringList out;
    for (const QString& c : columns.split(u',')) out << "[" + c + "]";
    return out.join(u',');
}

RecordsetPtr& bookOf(const QString& table) {
    if (table == u"Men") return rsMen;
    if (table == u"Stancia") return rsStancia;
    if (table == u"Agregat") return rsAgregat;
    if (table == u"Type") return rsType;
    throw dao::Error(QStringLiteral("Неизвестный справочник: %1").arg(table));
}

int lastInsertedKey() { return gDB->Scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt(); }

QDateTime dateOnly(const QDateTime& d) { return QDateTime(d.date(), QTime(0, 0)); }

}  // namespace

QString SortFieldOfColumn(int column) {
    return column >= 0 && column < sortFields().size() ? sortFields().at(column) : QString();
}

// A field name cannot be bound as a parameter, so only listed ones reach the SQL. "Men.Name Desc"
// is cut to "Men.Name", found and joined again; "Config.Key" is not listed and gives kDefaultSort.
QString ValidSort(const QString& stored) {
    QString field = stored;
    QString direction;
    if (field.endsWith(kDesc)) {
        field.chop(kDesc.size());
        direction = kDesc;
    }
    return sortFields().contains(field) ? field + direction : kDefaultSort;
}

// Only the direction of the current sort counts, not its field: from "Config.Date" column 1 gives
// "Stancia.Name Desc", and column 0 after that gives "Config.Date".
QString HeaderSort(int column, const QString& current) {
    const QString field = SortFieldOfColumn(column);
    if (field.isEmpty()) return current;
    return current.endsWith(QLatin1String("Desc")) ? field : field + kDesc;
}

// JobTreeOfList finds its fields by the names given here, so a renamed alias has to change there
// too.
QString JobListSql(const QString& sort) {
    return QStringLiteral(
               "SELECT Config.Key, Config.Date, (Men.Name) As Men, (Stancia.Name) As Stancia, "
               "(Agregat.Name) As Agregat, (Type.Name) As TypeAgr, Config.Remark ") +
           kJoinAndFilter + QStringLiteral("ORDER BY ") + ValidSort(sort);
}

dao::Params JobListParams() { return filterParams(); }

RecordsetPtr OpenJobList(const QString& sort) {
    return gDB->OpenRecordset(JobListSql(sort), JobListParams());
}

// The grouper needs the rows of a station, and of a unit within it, to stand together, which this
// ORDER BY provides.
QString JobTreeSql() {
    return QStringLiteral(
               "SELECT Stancia.Name AS Stancia, Agregat.Name AS Agregat, Type.Name AS TypeAgr, "
               "Config.Date AS DateWork, Config.Remark AS Remark, Men.Name AS Men, "
               "Config.Key AS [Key] ") +
           kJoinAndFilter + QStringLiteral("ORDER BY Stancia.Name, Agregat.Name, Config.Date");
}

RecordsetPtr OpenJobTree() { return gDB->OpenRecordset(JobTreeSql(), filterParams()); }

namespace {

// Adds one row, already in the tree's order, to the tree being grouped.
class TreeGrouper {
public:
    // Compares a row only with the one before it, so unsorted rows would give a station several
    // nodes. The type in the unit's text is that of its first job: later jobs of the unit join it
    // even when their type differs.
    void add(const QString& station, const QString& unit, const QString& type, TreeJobNode job) {
        if (tree_.empty() || station != prevStation_) {
            prevStation_ = station;
            tree_.push_back({station, {}});
        }
        // A new station starts new units, even one named like the last.
        if (tree_.back().units.empty() || unit != prevUnit_) {
            prevUnit_ = unit;
            tree_.back().units.push_back({unit, unit + " (" + type + ")", {}});
        }
        tree_.back().units.back().jobs.push_back(std::move(job));
    }
    std::vector<TreeStationNode> take() { return std::move(tree_); }

private:
    std::vector<TreeStationNode> tree_;
    QString prevStation_, prevUnit_;
};

QString jobText(const QString& date, const QString& remark, const QString& men) {
    return date % u' ' % remark % u" (" % men % u')';
}

}  // namespace

// A job filled in whole keeps its ready text; one filled in parts has it put together at each
// call, in the same form.
QString TreeJobNode::Text() const { return text.isEmpty() ? jobText(day, remark, men) : text; }

std::vector<TreeStationNode> GroupJobTree(dao::Recordset& rows) {
    TreeGrouper tree;
    // An empty set returns before MoveFirst, which needs a row. Otherwise the walk leaves the
    // recordset past its last row.
    if (rows.RecordCount() == 0) return tree.take();
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        tree.add(rows.Value("Stancia").toString(), rows.Value("Agregat").toString(),
                 rows.Value("TypeAgr").toString(),
                 {rows.Value("Key").toInt(),
                  jobText(vb::DateText(rows.Value("DateWork").toDateTime()),
                          rows.Value("Remark").toString(), rows.Value("Men").toString()),
                  {},
                  {},
                  {}});
    return tree.take();
}

// Builds the tree from the rows of an open list, whatever their order, by sorting them itself
// instead of running JobTreeSql. With inParts the day, remark and person stay separate and the
// text is left empty.
std::vector<TreeStationNode> JobTreeOfList(const dao::Recordset& list, bool inParts) {
    TreeGrouper tree;
    if (list.RecordCount() == 0) return tree.take();
    // Small, as there is one per job: the four names by their number in `names`.
    struct Row {
        int station = 0, unit = 0, type = 0, men = 0;
        int stationRank = 0, unitRank = 0;  // of the names in the text columns' order
        bool dated = false;                 // a job without a date comes first, as Null does
        int key = 0;
        qint64 when = 0;
        QDateTime date;
        QString remark;
    };
    // Each distinct name is compared with the others once, not at every step of the
    // sort: names that compare equal (letter case) share a rank; Null comes first.
    QHash<QString, int> nameIds;
    std::vector<QString> names;
    // Returns the name's index in names, adding it at first sight; Null gives -1. The lookup is
    // exact, so "Abc" and "abc" get two numbers and meet only in their rank.
    const auto nameId = [&](const QVariant& v) {
        if (dao::IsNull(v)) return -1;
        const QString s = v.toString();
        const auto it = nameIds.constFind(s);
        if (it != nameIds.cend()) return it.value();
        names.push_back(s);
        return *nameIds.insert(s, static_cast<int>(names.size()) - 1);
    };
    const auto nameOf = [&](int id) {
        return id < 0 ? QString() : names[static_cast<std::size_t>(id)];
    };
    const int fKey = list.FieldIndex(QStringLiteral("Key")), fDate = list.FieldIndex(QStringLiteral("Date")),
              fStation = list.FieldIndex(QStringLiteral("Stancia")),
              fUnit = list.FieldIndex(QStringLiteral("Agregat")), fType = list.FieldIndex(QStringLiteral("TypeAgr")),
              fRemark = list.FieldIndex(QStringLiteral("Remark")), fMen = list.FieldIndex(QStringLiteral("Men"));
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(list.RecordCount()));
    // Read without moving the list: its rows as they are, one look at each.
    list.ForEachRow([&](const std::vector<QVariant>& v) {
        Row r;
        r.station = nameId(v[fStation]);
        r.unit = nameId(v[fUnit]);
        r.type = nameId(v[fType]);
        r.men = nameId(v[fMen]);
        r.date = v[fDate].toDateTime();
        r.dated = r.date.isValid();
        // The stored text of a date orders as its day and its time of day do.
        if (r.dated)
            r.when = r.date.date().toJulianDay() * 86400000 + r.date.time().msecsSinceStartOfDay();
        r.key = v[fKey].toInt();
        r.remark = v[fRemark].toString();
        rows.push_back(std::move(r));
    });
    std::vector<int> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return dao::jet::CompareText(names[a], names[b]) < 0; });
    std::vector<int> rank(names.size());
    // The rank grows only where neighbours differ: sorted "Abc", "abc", "Bcd" get 0, 0 and 1.
    for (std::size_t i = 0, r = 0; i < order.size(); ++i) {
        if (i > 0 && dao::jet::CompareText(names[order[i - 1]], names[order[i]]) != 0) ++r;
        rank[order[i]] = static_cast<int>(r);
    }
    const auto rankOf = [&](int id) { return id < 0 ? -1 : rank[id]; };
    for (Row& r : rows) {
        r.stationRank = rankOf(r.station);
        r.unitRank = rankOf(r.unit);
    }
    // False sorts before true, so dated decides ahead of when. The key comes last to give jobs of
    // the same moment a fixed order, which std::sort alone would not.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.stationRank, a.unitRank, a.dated, a.when, a.key) <
               std::tie(b.stationRank, b.unitRank, b.dated, b.when, b.key);
    });
    // Jobs share their days: each day is written once.
    QHash<qint64, QString> dayTexts;
    for (const Row& r : rows) {
        // The cache key includes the time of day, so two times on one date make two entries.
        // Undated jobs get the lowest value instead of their when of 0, to stay apart from dated
        // ones.
        const qint64 day = r.dated ? r.when : std::numeric_limits<qint64>::min();
        auto it = dayTexts.find(day);
        if (it == dayTexts.end()) it = dayTexts.insert(day, vb::DateText(r.date));
        TreeJobNode job{r.key, {}, {}, {}, {}};
        if (inParts)
            job = {r.key, {}, it.value(), r.remark, nameOf(r.men)};
        else
            job.text = jobText(it.value(), r.remark, nameOf(r.men));
        tree.add(nameOf(r.station), nameOf(r.unit), nameOf(r.type), std::move(job));
    }
    return tree.take();
}

JobHeader JobHeader::FromState() {
    return {gDate, gRemark, gMenName, gStanciaName, gAgregatName, gTypeName};
}

// Changes only the globals; nothing is stored until WriteJobHeader or CreateJob reads them from
// there.
void JobHeader::ToState() const {
    gDate = date;
    gRemark = remark;
    gMenName = men;
    gStanciaName = stancia;
    gAgregatName = agregat;
    gTypeName = type;
}

// Looks the name up, adds it when absent and looks again for the code the new row was given. Where
// several rows carry the name, the lowest Code is taken.
int ReferenceCode(const QString& table, const QString& name) {
    bookOf(table);  // only the four books' names reach the SQL text
    // Found by query: the program's book keeps the row it stands on (the shaft line
    // edits the unit type it stands on). The Name column compares without case.
    const QString find =
        QStringLiteral("SELECT Code FROM %1 WHERE Name=? ORDER BY Code").arg(table);
    QVariant code = gDB->Scalar(find, {name});
    if (!dao::IsNull(code)) return code.toInt();
    // The program's book is table-type: it shows the new entry by itself.
    gDB->Execute(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(table), {name});
    code = gDB->Scalar(find, {name});
    return code.toInt();
}

void WriteJobHeader(int key) {
    const int men = ReferenceCode(QStringLiteral("Men"), gMenName);
    const int stancia = ReferenceCode(QStringLiteral("Stancia"), gStanciaName);
    const int agregat = ReferenceCode(QStringLiteral("Agregat"), gAgregatName);
    const int type = ReferenceCode(QStringLiteral("Type"), gTypeName);
    gDB->Execute(
        QStringLiteral("UPDATE Config SET Remark=?, Men=?, Stancia=?, Agregat=?, Type=?, Date=? "
                       "WHERE Key=?"),
        {gRemark, men, stancia, agregat, type, dateOnly(gDate), key});
}

int CreateJob() {
    // Resolved before the transaction begins, so names added to the books do not depend on its
    // commit.
    const int men = ReferenceCode(QStringLiteral("Men"), gMenName);
    const int stancia = ReferenceCode(QStringLiteral("Stancia"), gStanciaName);
    const int agregat = ReferenceCode(QStringLiteral("Agregat"), gAgregatName);
    const int type = ReferenceCode(QStringLiteral("Type"), gTypeName);
    dao::Database::Transaction t(*gDB);
    gDB->Execute(QStringLiteral("INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date) "
                                "VALUES (?,?,?,?,?,?)"),
                 {gRemark, men, stancia, agregat, type, dateOnly(gDate)});
    const int key = lastInsertedKey();
    t.commit();
    return key;
}

void OpenJob(int key) {
    // Set first because the queries of OpenJobTables carry gKey in their text. gMasMode is cleared
    // only after the tables are open, so a failed open leaves it as it was.
    gKey = key;
    OpenJobTables();
    gMasMode = 0;
    ReadJobHeader();
}

int CopyJob(int source) {
    // The prefix takes 6 of the 255 characters, so at most 249 of the source's remark remain.
    const QString copyRemark =
        (QStringLiteral("Копия ") +
         gDB->Scalar(QStringLiteral("SELECT Remark FROM Config WHERE Key=?"), {source}).toString())
            .left(255);
    const QString configCols = bracketed(configColumns());
    // The new description goes in with the row; everything else is the source's.
    QString select = configCols;
    // Turns "[Remark],[Men],…" into "?,[Men],…", so both lists keep the same length and order and
    // the bound text lands in Remark.
    select.replace(0, QStringLiteral("[Remark]").size(), QStringLiteral("?"));

    dao::Database::Transaction t(*gDB);
    gDB->Execute(QStringLiteral("INSERT INTO Config (%1) SELECT %2 FROM Config WHERE Key=%3")
                     .arg(configCols, select)
                     .arg(source),
                 {copyRemark});
    // INSERT … SELECT from a missing job adds nothing and raises no error, so only the count
    // tells; the throw leaves before the commit.
    if (gDB->RecordsAffected() != 1)
        throw dao::Error(QStringLiteral("Работа %1 не найдена.").arg(source));
    // Read before the loop, whose inserts would replace the last row id.
    const int copy = lastInsertedKey();
    for (const QString& table : JobDataTables()) {
        const QString cols = bracketed(dataColumns(table));
        // For Gruz, source 5 and copy 12 this selects 12,[N],[P],[Massa],[F],[Prim] where Key=5.
        // ORDER BY rowid inserts the rows in their old order.
        gDB->Execute(
            QStringLiteral(
                "INSERT INTO %1 ([Key],%2) SELECT %3,%2 FROM %1 WHERE Key=%4 ORDER BY rowid")
                .arg(table, cols)
                .arg(copy)
                .arg(source));
    }
    t.commit();
    return copy;
}

// False means the job is open and nothing was deleted. True does not prove the job existed: a key
// without rows gives it too.
bool DeleteJob(int key) {
    // The forecast holds gKey at 0 meanwhile: the job it works on is still open.
    if (key == OpenJobKey()) return false;
    dao::Database::Transaction t(*gDB);
    gDB->Execute(QStringLiteral("DELETE * FROM Config WHERE Key=%1").arg(key));
    for (const QString& table : JobDataTables())
        gDB->Execute(QStringLiteral("DELETE * FROM %1 WHERE Key=%2").arg(table).arg(key));
    t.commit();
    return true;
}

// CopyJob and DeleteJob both walk this list; a table left out of it would be neither copied nor
// cleared.
const std::vector<QString>& JobDataTables() {
    static const std::vector<QString> t = {QStringLiteral("Chuv"),     QStringLiteral("Gruz"),
                                           QStringLiteral("HighFreq"), QStringLiteral("LowFreq"),
                                           QStringLiteral("Mode"),     QStringLiteral("Speed"),
                                           QStringLiteral("Vectors")};
    return t;
}

}  // namespace frame
