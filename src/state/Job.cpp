/*
 * Loads the job that gKey and gDirection select into the program's globals; both have to be set
 * beforehand. The opening functions fill locals first and move them into the rs… globals only when
 * every open has succeeded. ReadJobHeader then reads rsConfig's current row and looks names up in
 * the reference books, so it has to run after the tables are open, as LoadJob does.
 */
#include "state/Job.h"

#include "state/Follow.h"
#include "state/State.h"

namespace frame {

namespace {

// The table name goes into the SQL text as it is, so callers pass fixed literals; the rows come
// ordered by N.
RecordsetPtr openDirectional(const char* table) {
    return gDB->OpenRecordset(QStringLiteral("Select * From %1 WHERE Key=%2 AND Direction=%3 Order By N")
                                  .arg(QLatin1String(table))
                                  .arg(gKey)
                                  .arg(gDirection));
}

// FindFirst moves the shared book itself, so the row it stood on before is not kept.
QString nameOf(dao::Recordset& book, const QVariant& code) {
    // A reference row deleted after the job was made leaves the name empty, rather
    // than taking whatever row the book stood on.
    book.FindFirst(QStringLiteral("Code=?"), {code});
    if (book.NoMatch()) return QString();
    return book.Value("Name").toString();
}

// The direction's tables, every one opened before any global recordset is replaced:
// a table that cannot be read leaves the job and direction shown before in place.
struct DirectionTables {
    RecordsetPtr vectors = openDirectional("Vectors");
    RecordsetPtr speed = openDirectional("Speed");
    RecordsetPtr lowFreq = openDirectional("LowFreq");
    RecordsetPtr highFreq = openDirectional("HighFreq");
    RecordsetPtr chuv = openDirectional("Chuv");

    void handOver() {
        rsVectors = std::move(vectors);
        rsSpeed = std::move(speed);
        rsLowFreq = std::move(lowFreq);
        rsHighFreq = std::move(highFreq);
        rsChuv = std::move(chuv);
    }
};

}  // namespace

void OpenJobTables() {
    // The first edit of the job is seen written.
    WatchWrites();
    RecordsetPtr config =
        gDB->OpenRecordset(QStringLiteral("SELECT * FROM Config WHERE Key=%1").arg(gKey));
    RecordsetPtr mode =
        gDB->OpenRecordset(QStringLiteral("Select * From Mode WHERE Key=%1 Order By N").arg(gKey));
    RecordsetPtr gruz =
        gDB->OpenRecordset(QStringLiteral("Select * From Gruz WHERE Key=%1 Order By N").arg(gKey));
    DirectionTables direction;
    rsConfig = std::move(config);
    rsMode = std::move(mode);
    rsGruz = std::move(gruz);
    direction.handOver();
}

void OpenDirectionTables() {
    WatchWrites();
    // The temporary opens all five tables in its member initialisers before handOver touches a
    // global.
    DirectionTables().handOver();
}

void ReadJobHeader() {
    dao::Recordset& c = *rsConfig;
    gDate = c.Value("Date").toDateTime();
    gStanciaName = nameOf(*rsStancia, c.Value("Stancia"));
    gAgregatName = nameOf(*rsAgregat, c.Value("Agregat"));
    gTypeName = nameOf(*rsType, c.Value("Type"));
    gRemark = c.Value("Remark").toString();
    gMenName = nameOf(*rsMen, c.Value("Men"));

    // Counted afresh on each read: with only points 1 and 3 visible it ends at 2.
    gPointOnCount = 0;
    for (int i = 1; i <= 8; ++i) {
        const QString n = QString::number(i);
        gPointName[i] = c.Value("Name" + n).toString();
        gPointColor[i] = c.Value("Color" + n).toInt();
        gPointStyle[i] = c.Value("Style" + n).toInt();
        gPointOn[i] = c.Value("Visible" + n).toBool();
        gPointWidth[i] = c.Value("Width" + n).toInt();
        if (gPointOn[i]) ++gPointOnCount;
    }
    // The arrays run 0…4 but the columns 1…5, so index 0 reads ScaleName1. Null gives an empty
    // name, colour 0, width 1, style 1 and value 0.
    for (int i = 0; i <= 4; ++i) {
        const QString n = QString::number(i + 1);
        const QVariant name = c.Value("ScaleName" + n), color = c.Value("ScaleColor" + n),
                       width = c.Value("ScaleWidth" + n), style = c.Value("ScaleStyle" + n),
                       value = c.Value("ScaleValue" + n);
        gScaleName[i] = dao::IsNull(name) ? QString() : name.toString();
        gScaleColor[i] = dao::IsNull(color) ? 0 : color.toInt();
        gScaleWidth[i] = dao::IsNull(width) ? 1 : width.toInt();
        gScaleStyle[i] = dao::IsNull(style) ? 1 : style.toInt();
        gScaleValue[i] = dao::IsNull(value) ? 0.0f : static_cast<float>(value.toDouble());
        gScaleView[i] = c.Value("ScaleView" + n).toBool();
    }
}

void LoadJob() {
    OpenJobTables();
    ReadJobHeader();
}

}  // namespace frame
