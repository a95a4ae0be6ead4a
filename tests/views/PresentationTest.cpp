#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <tuple>

#include "shell/Links.h"
#include "../tables/TablesFixture.h"
#include "state/Job.h"
#include "views/LineSample.h"
#include "views/ViewCommands.h"
#include "views/frmDiagramScale.h"
#include "views/frmStyleVector.h"
#include "views/frmViewLine.h"
#include "views/frmViewMode.h"
#include "views/frmViewVector.h"
#include "tables/frmTablePrirarMax.h"
#include "tables/frmViewGruz.h"

namespace {

// The program on a job, the table and view commands installed.
class PresentationTest : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        views::RegisterCommands();
    }
    void TearDown() override {
        shell::WindowProcedures& p = shell::Procedures();
        clear({&p.frmDiagram.Show, &p.frmFullView.Show, &p.DrawDiagram,
               &p.frmDiagramScale.ShowModal, &p.frmViewLine.Show, &p.DrawShaftLine,
               &p.frmViewVector.Show, &p.frmViewMode.Show, &p.frmViewMode.ReviewMode});
        TablesFixture::TearDown();
    }

    template <class W>
    W* openFrom(const char* action) {
        QAction* a = main_->findChild<QAction*>(action);
        EXPECT_TRUE(a && a->isEnabled()) << action;
        if (a) a->trigger();
        QApplication::processEvents();
        return forms::existing<W>();
    }

    QVariant config(const QString& field) {
        return gDB->Scalar(QStringLiteral("SELECT %1 FROM Config WHERE Key=?").arg(field), {key_});
    }

    // Runs `act` on the modal dialog W once it is shown, then closes it with OK.
    template <class W>
    static void whenShown(std::function<void(W*)> act) {
        QTimer::singleShot(0, [act] {
            W* d = forms::existing<W>();
            ASSERT_NE(d, nullptr);
            act(d);
            d->accept();
        });
    }
};

TEST_F(PresentationTest, PointChangesAreStoredAndFollowed) {
    addRow(kVectors, 1, 10.0);
    start();
    forms::DataGrid* grid = open(kVectors)->dbGrid;
    frmViewVector* w = openFrom<frmViewVector>("mnuViewColorVector");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gViewVectorLoaded);
    EXPECT_EQ(w->windowTitle(), "Представление векторов");
    EXPECT_EQ(w->txtNameVector[1]->text(), gPointName[1]);

    // A point switched off: saved at once, its columns hidden, its name disabled.
    ASSERT_TRUE(w->chkVector[2]->isChecked());
    w->chkVector[2]->click();
    EXPECT_FALSE(gPointOn[2]);
    EXPECT_FALSE(config("Visible2").toBool());
    EXPECT_FALSE(w->txtNameVector[2]->isEnabled());
    EXPECT_TRUE(grid->isColumnHidden(3)) << "A2";

    // A name is stored when the box is left, cut to what the record holds.
    w->txtNameVector[1]->setText(QString(70, u'Щ'));
    emit w->txtNameVector[1]->editingFinished();
    EXPECT_EQ(config("Name1").toString(), QString(50, u'Щ'));
    EXPECT_EQ(gPointName[1], QString(50, u'Щ'));

    // Presets: the styles of "Стильный", solid again with "Основной".
    w->cmdNabor[5]->click();
    EXPECT_EQ(config("Style4").toInt(), 4);
    w->cmdNabor[1]->click();
    EXPECT_EQ(config("Style4").toInt(), 1);
    EXPECT_EQ(config("Color5").toInt(), 0x8080FF);

    // The line dialog: a width of 3 draws solid, so the style choice goes grey.
    whenShown<frmStyleVector>([](frmStyleVector* d) {
        EXPECT_TRUE(d->optStyle[1]->isChecked());
        d->optStyle[3]->click();
        d->udWidth->setValue(3);
        EXPECT_FALSE(d->optStyle[2]->isEnabled());
        EXPECT_EQ(d->lblWidth->text(), "3");
    });
    emit w->lineVector[1]->clicked();
    EXPECT_EQ(config("Width1").toInt(), 3);
    EXPECT_EQ(config("Style1").toInt(), 3);
}

TEST(PresetPaletteTest, RandomColoursStayColours) {
    for (int round = 0; round < 200; ++round) {
        const views::Preset p = views::PresetPalette(7);
        for (int i = 1; i <= 8; ++i) {
            EXPECT_GE(p.color[i], 0);
            EXPECT_LE(p.color[i], 0xFFFFFF);
            EXPECT_EQ(p.style[i], 1);
        }
    }
}

TEST_F(PresentationTest, LimitCirclesApplyAtOnce) {
    start();
    const QVariant before = config("ScaleValue2");
    frmDiagramScale* d = forms::instance<frmDiagramScale>();
    d->show();
    QApplication::processEvents();
    EXPECT_EQ(config("ScaleValue2"), before) << "opening writes nothing";

    struct Typed {
        const char* keys;
        float value;
    };
    // Letters and the full stop do not pass the key filter; a lone comma keeps the
    // last value; an empty box is 0.
    const Typed cases[] = {{"12,5", 12.5f}, {"a.", 12.5f}};
    d->txtValue[1]->clear();
    for (const Typed& t : cases) {
        QTest::keyClicks(d->txtValue[1], t.keys);
        EXPECT_FLOAT_EQ(gScaleValue[1], t.value) << t.keys;
        EXPECT_FLOAT_EQ(config("ScaleValue2").toFloat(), t.value) << t.keys;
    }
    EXPECT_EQ(d->txtValue[1]->text(), "12,5");
    d->txtValue[1]->setText(",");
    EXPECT_FLOAT_EQ(gScaleValue[1], 12.5f);
    d->txtValue[1]->clear();
    EXPECT_FLOAT_EQ(config("ScaleValue2").toFloat(), 0.0f);

    d->chkView[0]->click();
    EXPECT_TRUE(config("ScaleView1").toBool());
    d->txtName[0]->setText("Допуск");
    EXPECT_EQ(config("ScaleName1").toString(), "Допуск");
    // A name longer than its field is refused with a word; the stored one stays.
    d->txtName[0]->setText(QString(51, u'Щ'));
    EXPECT_EQ(config("ScaleName1").toString(), "Допуск");
    EXPECT_EQ(gScaleName[0], "Допуск");
    EXPECT_EQ(d->txtName[0]->text(), "Допуск");
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().back().text,
              "Название границы 1: текст слишком длинный — 51 символ, а поле вмещает 50 символов. "
              "Сократите текст.");
    d->txtName[0]->setText(QString(50, u'Щ'));
    EXPECT_EQ(config("ScaleName1").toString(), QString(50, u'Щ'));

    whenShown<frmStyleVector>([](frmStyleVector* s) { s->optStyle[2]->click(); });
    emit d->linView[0]->clicked();
    EXPECT_EQ(config("ScaleStyle1").toInt(), 2);
    d->cmdCancel->click();
}

TEST_F(PresentationTest, RegimeListWritesTheViewFlags) {
    addRow(kVectors, 1, 1.0);
    addRow(kVectors, 3, 1.0);
    addRow(kVectors, 5, 1.0);
    addRow(kVectors, 3, 1.0, 2);
    addRow(kVectors, 5, 1.0, 2);
    prepare("INSERT INTO Mode (N, Mode, Key) VALUES (3, 'Пуск', ?), (5, '', ?)", {key_, key_});
    start();
    frmViewMode* w = openFrom<frmViewMode>("mnuViewMode");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lstViewMode->count(), 3);
    EXPECT_EQ(w->lstViewMode->item(0)->text(), "1");
    EXPECT_EQ(w->lstViewMode->item(1)->text(), "3 Пуск");
    EXPECT_EQ(w->lstViewMode->item(2)->text(), "5 ");

    auto shown = [&](int n, int direction) {
        return gDB->Scalar("SELECT View FROM Vectors WHERE Key=? AND N=? AND Direction=?", {key_, n, direction})
            .toBool();
    };
    // A run switched off in the list is off in every direction; the vectors table follows.
    forms::DataGrid* grid = open(kVectors)->dbGrid;
    EXPECT_EQ(grid->RecordCount(), 3);
    w->lstViewMode->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(shown(3, 1));
    EXPECT_FALSE(shown(3, 2));
    EXPECT_EQ(grid->RecordCount(), 2);

    // "Включить все" switches on the runs of the current direction only.
    main_->mnuReviewMode[1]->setEnabled(true);
    main_->mnuReviewMode_Click(1);
    EXPECT_TRUE(shown(3, 1));
    EXPECT_FALSE(shown(3, 2));
    EXPECT_EQ(w->lstViewMode->item(1)->checkState(), Qt::Checked);
    main_->mnuReviewMode_Click(0);
    EXPECT_FALSE(shown(1, 1));
    EXPECT_TRUE(shown(5, 2));

    // The highlighted run stays highlighted when the list is refilled.
    w->lstViewMode->setCurrentRow(2);
    w->AddList();
    EXPECT_EQ(w->lstViewMode->currentRow(), 2);
}

TEST_F(PresentationTest, ShaftLineWindow) {
    prepare("UPDATE Type SET L1=1000, L2=2000, PZ=2");
    addRow(kVectors, 1, 10.0);
    start();
    frmViewLine* w = openFrom<frmViewLine>("mnuViewLine");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gViewLineLoaded);
    w->parentWidget()->resize(600, 500);
    QApplication::processEvents();
    EXPECT_TRUE(main_->mnuLinePZ[2]->isChecked());
    EXPECT_TRUE(main_->mnuLineDirection[0]->isChecked());
    const QImage first = w->pctViewLine->surface().Image();

    // The plane turns with the scroll bar; its end is 0 again.
    w->HScroll->setValue(90);
    EXPECT_NE(w->pctViewLine->surface().Image(), first);
    w->HScroll->setValue(360);
    EXPECT_EQ(w->HScroll->value(), 0);
    EXPECT_EQ(w->pctViewLine->surface().Image(), first);

    // The horizontal layout is stored with the unit type and drawn.
    main_->mnuLineDirection[1]->trigger();
    EXPECT_EQ(gDB->Scalar("SELECT Direction FROM Type WHERE Code=?", {rsConfig->Value("Type")}).toInt(), 1);
    EXPECT_NE(w->pctViewLine->surface().Image(), first);

    // A hidden bearing leaves the anchor menu.
    gPointOn[3] = false;
    w->InitData();
    EXPECT_FALSE(main_->mnuLinePZ[3]->isVisible());

    // Without the unit type the user is told once, not at every redraw.
    gDB->Execute("DELETE FROM Type");
    for (int i = 0; i < 3; ++i) shell::Procedures().DrawShaftLine();
    QApplication::processEvents();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, "Нет данных геометрии подшипников");
    EXPECT_EQ(messages()[0].title, "Внимание");
}

}  // namespace

namespace {

QStringList maximumRows() {
    QStringList rows;
    auto rs = gDB->OpenRecordset("SELECT * FROM PrirarMax");
    for (; !rs->Eof(); rs->MoveNext())
        rows << QString("%1 %2-%3 %4").arg(rs->Value("P").toString(), rs->Value("N").toString(),
                                           rs->Value("M").toString(), rs->Value("A").toString());
    return rows;
}

// A point switched off or on in the vector presentation takes its row out of the open
// maximum increments table or puts it back at its place.
TEST_F(PresentationTest, PointShownFollowsInTheMaximumIncrements) {
    prepare("UPDATE Config SET Name1='П1', Name2='П2', Name3='П3', Visible1=1, Visible2=1, "
            "Visible3=1, Visible4=0, Visible5=0, Visible6=0, Visible7=0, Visible8=0 WHERE Key=?",
            {key_});
    // Point 2 changes by 5, 12 and 7: its largest is 1 → 3; point 3 never changes.
    for (const auto& [n, a1, a2] : {std::tuple{1, 0.0, 0.0}, {2, 5.0, 5.0}, {3, 1.0, 12.0}})
        prepare("INSERT INTO Vectors (N, A1, A2, A3, View, Direction, Key) VALUES (?, ?, ?, 1, 1, 1, ?)",
                {n, a1, a2, key_});
    start();
    ASSERT_TRUE(shell::Links().AccountPrirarMax);
    main_->findChild<QAction*>("mnuViewTablePrirarMax")->trigger();
    QApplication::processEvents();
    frmTablePrirarMax* table = forms::existing<frmTablePrirarMax>();
    ASSERT_NE(table, nullptr);
    const QStringList all = {"П1 1-2 5", "П2 1-3 12", "П3 1-2 0"};
    EXPECT_EQ(maximumRows(), all);
    frmViewVector* w = openFrom<frmViewVector>("mnuViewColorVector");
    ASSERT_NE(w, nullptr);

    w->chkVector[2]->click();
    EXPECT_EQ(maximumRows(), (QStringList{"П1 1-2 5", "П3 1-2 0"}));
    EXPECT_EQ(table->dbGrid->RecordCount(), 2) << "the window shows it at once";
    w->chkVector[2]->click();
    EXPECT_EQ(maximumRows(), all);
    EXPECT_EQ(table->dbGrid->RecordCount(), 3);

    // With the table closed nothing is computed.
    close(table);
    prepare("DELETE FROM PrirarMax");
    w->chkVector[1]->click();
    EXPECT_TRUE(maximumRows().isEmpty());
}

// A run switched in the regimes list while the forecast runs: the forecast writes its
// weights again and predicts the runs anew, and the run stays as the user set it.
TEST_F(PresentationTest, RunsShownDuringTheForecastReachTheForecast) {
    for (int n : {1, 2, 3})
        prepare("INSERT INTO Vectors (N, A1, F1, View, Direction, Key) VALUES (?, ?, ?, 1, 1, ?)",
                {n, 10.0 * n, 20 * n, key_});
    prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (2, '1', 200, 30, '', ?)", {key_});
    start();
    ASSERT_TRUE(shell::Links().AccountPrognoz);
    frmViewGruz* forecast = openFrom<frmViewGruz>("mnuViewPrognoz");
    ASSERT_NE(forecast, nullptr);
    ASSERT_EQ(gKey, 0);
    frmViewMode* list = openFrom<frmViewMode>("mnuViewMode");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->lstViewMode->count(), 3);
    const QVariant predicted = scalar("SELECT A1 FROM Vectors WHERE Key=0 AND N=3");

    // A scratch weight changed behind the window's back is written over with the
    // window's own weight when the runs shown change.
    prepare("UPDATE Gruz SET Massa=999 WHERE Key=0 AND N=2");
    list->lstViewMode->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(scalar("SELECT Massa FROM Gruz WHERE Key=0 AND N=2").toInt(), 200);
    EXPECT_FALSE(scalar("SELECT View FROM Vectors WHERE Key=0 AND N=3").toBool())
        << "the prediction keeps the run switched off";
    EXPECT_EQ(scalar("SELECT A1 FROM Vectors WHERE Key=0 AND N=3"), predicted);
    EXPECT_EQ(list->lstViewMode->item(2)->checkState(), Qt::Unchecked);

    forecast->sldMassa->setValue(400);
    EXPECT_FALSE(scalar("SELECT View FROM Vectors WHERE Key=0 AND N=3").toBool());
    EXPECT_NE(scalar("SELECT A1 FROM Vectors WHERE Key=0 AND N=3"), predicted);
    list->lstViewMode->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(scalar("SELECT View FROM Vectors WHERE Key=0 AND N=3").toBool());

    forecast->close();
    settle();
    EXPECT_EQ(gKey, key_);
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors WHERE Key=0").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors WHERE Key=? AND View", {key_}).toInt(), 3)
        << "the job's own runs were never touched";
}

}  // namespace
