#include <QChartView>

#include "../tables/TablesFixture.h"
#include "forms/Clipboard.h"
#include "state/Job.h"
#include "views/UnitPicture.h"
#include "views/ViewCommands.h"
#include "views/frmViewGraphik.h"
#include "views/frmViewPicture.h"

namespace {

class ViewWindowsTest : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        views::RegisterCommands();
    }
    void TearDown() override {
        for (const char* n : {"frmDiagram", "frmFullView", "DrawDiagram", "frmDiagramScale", "frmViewLine",
                              "DrawShaftLine", "frmViewVector", "frmViewMode", "frmViewMode.ReviewMode",
                              "frmViewGraphik", "frmViewGraphik.AddData", "frmViewPicture", "OpenPicture",
                              "PastePicture", "CutPicture"})
            frmMain::ClearCommand(n);
        frame::ClearInitHook(frame::InitOrder::Diagram);
        frame::ClearRefreshHook(frame::RefreshOrder::Diagram);
        TablesFixture::TearDown();
    }

    QString pictureFile(const QString& name, QColor colour, const char* format = "PNG") {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = dir_.file(name);
        img.save(path, format);
        return path;
    }

    void openJob(int key) {
        gKey = key;
        frame::LoadJob();
        frame::InitWindows();
    }

    forms::ScopedMemoryClipboard clipboard_;
};

TEST_F(ViewWindowsTest, UnitPictureBelongsToTheTypeAndStays) {
    prepare("INSERT INTO Config (Remark, Type) SELECT 'Вторая', Type FROM Config WHERE Key=?", {key_});
    const int second = key_ + 1;
    const int other = addJob("Другой тип");
    start();
    main_->mnuViewPicture->trigger();
    QApplication::processEvents();
    frmViewPicture* w = forms::existing<frmViewPicture>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Схема агрегата");
    EXPECT_TRUE(w->Picture().isNull());

    // A cancelled dialog changes nothing; a metafile is refused with a message.
    user_->answerOpen("");
    main_->mnuFileOpen->trigger();
    EXPECT_TRUE(w->Picture().isNull());
    EXPECT_EQ(user_->calls(forms::ScriptedInteraction::Kind::OpenFile).back().title, "Открытие рисунка");
    const QString wmf = dir_.file("scheme.wmf");
    QFile(wmf).open(QIODevice::WriteOnly);
    user_->answerOpen(wmf);
    main_->mnuFileOpen->trigger();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].title, "Открытие рисунка");
    EXPECT_TRUE(w->Picture().isNull());

    // A picture file linked for this job's type.
    user_->answerOpen(pictureFile("scheme.png", Qt::red));
    main_->mnuFileOpen->trigger();
    ASSERT_FALSE(w->Picture().isNull());
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::red));

    // Every job of that type shows it; a job of another type has none.
    openJob(second);
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::red));
    openJob(other);
    EXPECT_TRUE(w->Picture().isNull());

    // Pasting replaces it only while the picture window is the active one.
    openJob(key_);
    clipboard_->SetImage(QImage(pictureFile("blue.png", Qt::blue)));
    forms::bringToFront(open(kVectors));
    QApplication::processEvents();
    main_->mnuEditPaste_Click();
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::red));
    forms::bringToFront(w);
    QApplication::processEvents();
    frmMain::RunCommand("PastePicture");
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::blue));

    // Cut does nothing; Copy puts the picture on the clipboard.
    frmMain::RunCommand("CutPicture");
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::blue));
    clipboard_->Clear();
    w->CopyPicture();
    EXPECT_EQ(clipboard_->GetImage().pixelColor(5, 5), QColor(Qt::blue));

    // The database keeps it: opened anew, the type still has it.
    const QVariant type = rsConfig->Value("Type");
    const QString path = gDB->path();
    auto db = dao::Database::Open(path);
    const views::UnitPicture stored =
        views::DecodeUnitPicture(db->Scalar("SELECT Picture FROM Type WHERE Code=?", {type}).toByteArray());
    EXPECT_EQ(stored.kind, views::UnitPicture::Kind::Embedded);
    EXPECT_EQ(stored.image().pixelColor(5, 5), QColor(Qt::blue));
    db->Close();
}

TEST(UnitPictureTest, StoredFormRoundTrips) {
    views::UnitPicture linked;
    linked.kind = views::UnitPicture::Kind::Linked;
    linked.path = "/схемы/К-300.png";
    linked.bytes = QByteArray("\x89PNG\r\n\x1a\n\0\n", 11);
    const views::UnitPicture back = views::DecodeUnitPicture(views::EncodeUnitPicture(linked));
    EXPECT_EQ(back.kind, views::UnitPicture::Kind::Linked);
    EXPECT_EQ(back.path, linked.path);
    EXPECT_EQ(back.bytes, linked.bytes);
    // Bare bytes written by another tool read as an embedded picture; nothing is nothing.
    EXPECT_EQ(views::DecodeUnitPicture(QByteArray("GIF89a")).kind, views::UnitPicture::Kind::Embedded);
    EXPECT_EQ(views::DecodeUnitPicture(QByteArray()).kind, views::UnitPicture::Kind::None);
}

TEST_F(ViewWindowsTest, ChartFollowsTheSourceMenu) {
    addRow(kVectors, 1, 10.0);
    addRow(kVectors, 2, 20.0);
    start();
    main_->mnuViewGraphik->trigger();
    QApplication::processEvents();
    frmViewGraphik* w = forms::existing<frmViewGraphik>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "График");
    EXPECT_TRUE(w->MSChart1->isVisible());
    EXPECT_EQ(w->MSChart1->chart()->title(), "Таблица векторов");

    // The velocities have no rows: the chart goes, "Нет данных" shows; the choice is kept.
    main_->mnuGraphik_Click(2);
    EXPECT_FALSE(w->MSChart1->isVisible());
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "Graphik"), "2");
    main_->mnuGraphik_Click(1);
    EXPECT_TRUE(w->MSChart1->isVisible());
}

}  // namespace
