#include "JobListSupport.h"
#include "frame/frmFilter.h"
#include "frame/frmList.h"

namespace {

class FilterTest : public JobListFixture {
protected:
    void SetUp() override {
        JobListFixture::SetUp();
        addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "одна"});
        addJobRow({"Станция д'Арк", "ТГ-1", "К-200", "О'Нил", "две"});
        addJobRow({"Станция д'Арк", "ТГ-2", "К-200", "Иванов", "три"});
    }

    frmList* startList() {
        EXPECT_TRUE(frame::StartProgram());
        return forms::existing<frmList>();
    }

    static QString saved(const char* key) {
        return settings::GetSetting(settings::kFilter, key, "<нет>");
    }
};

TEST_F(FilterTest, OkAppliesTheChoiceAndSavesItAlsoWithSafeSetOff) {
    frmList* l = startList();
    OnDialog<frmFilter> filter([](frmFilter& d) {
        EXPECT_EQ(d.windowTitle(), "Фильтр");
        EXPECT_FALSE(d.chkSafeSet->isChecked());
        ASSERT_EQ(d.cmbFilter[0]->count(), 3);
        EXPECT_EQ(d.cmbFilter[0]->itemText(0), "Все");
        EXPECT_EQ(d.cmbFilter[0]->itemText(1), "Рязанская ГРЭС");
        EXPECT_EQ(d.cmbFilter[0]->currentText(), "Все");
        EXPECT_FALSE(d.cmbFilter[0]->isEditable());
        d.cmbFilter[0]->setCurrentText("Станция д'Арк");
        d.cmbFilter[3]->setCurrentText("О'Нил");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(l->cmdFilter, Qt::LeftButton);
    EXPECT_EQ(filter.times(), 1);
    EXPECT_EQ(gFilterStancia, "Станция д'Арк");
    EXPECT_EQ(gFilterAgregat, "*");
    EXPECT_EQ(gFilterMen, "О'Нил");
    EXPECT_EQ(l->windowTitle(), "Список работ [1]");
    EXPECT_EQ(l->Panels[1]->text(), "Станция д'Арк");
    EXPECT_EQ(l->Panels[2]->text(), "Все");
    EXPECT_EQ(saved("Stancia"), "Станция д'Арк");
    EXPECT_EQ(saved("Type"), "*");
    EXPECT_EQ(saved("SafeSet"), "<нет>") << "the box was not touched";

    // Back to "Все" everywhere: every job again.
    OnDialog<frmFilter> all([](frmFilter& d) {
        EXPECT_EQ(d.cmbFilter[0]->currentText(), "Станция д'Арк")
            << "the dialog shows the filters in force";
        for (QComboBox* c : d.cmbFilter) c->setCurrentIndex(0);
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(l->cmdFilter, Qt::LeftButton);
    EXPECT_EQ(gFilterStancia, "*");
    EXPECT_EQ(gFilterMen, "*");
    EXPECT_EQ(l->windowTitle(), "Список работ [3]");
}

TEST_F(FilterTest, CancelKeepsTheFiltersUnlessSafeSetLoadsTheSavedOnes) {
    struct Case {
        const char* name;
        bool safeSet;
        const char* station;  // filter in force afterwards
        int jobs;
    };
    for (const Case& c : {Case{"off", false, "*", 3}, Case{"on", true, "Станция д'Арк", 2}}) {
        SCOPED_TRACE(c.name);
        settings::Clear();
        settings::SaveBool(settings::kFilter, "SafeSet", c.safeSet);
        settings::SaveSetting(settings::kFilter, "Stancia", "Станция д'Арк");
        frmList* l = forms::existing<frmList>() ? forms::existing<frmList>() : startList();
        gFilterStancia = "*";
        OnDialog<frmFilter> filter([&](frmFilter& d) {
            EXPECT_EQ(d.chkSafeSet->isChecked(), c.safeSet);
            EXPECT_EQ(d.cmbFilter[0]->currentText(), c.safeSet ? "Станция д'Арк" : "Все");
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(l->cmdFilter, Qt::LeftButton);
        EXPECT_EQ(gFilterStancia, c.station);
        EXPECT_EQ(l->windowTitle(), QStringLiteral("Список работ [%1]").arg(c.jobs));
        EXPECT_EQ(saved("SafeSet"), c.safeSet ? "True" : "False");
    }
}

TEST_F(FilterTest, ASavedNameThatLeftItsBookStillOpensTheDialog) {
    settings::SaveBool(settings::kFilter, "SafeSet", true);
    settings::SaveSetting(settings::kFilter, "Agregat", "Снятый агрегат");
    frmList* l = startList();
    OnDialog<frmFilter> filter([](frmFilter& d) {
        EXPECT_EQ(d.cmbFilter[1]->currentText(), "Снятый агрегат");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(l->cmdFilter, Qt::LeftButton);
    EXPECT_EQ(filter.times(), 1);
    EXPECT_EQ(gFilterAgregat, "Снятый агрегат");
    EXPECT_EQ(l->windowTitle(), "Список работ [0]");
    EXPECT_FALSE(l->cmdFilter->isEnabled());
    // The panel opens the filter all the same.
    OnDialog<frmFilter> reset([](frmFilter& d) {
        d.cmbFilter[1]->setCurrentIndex(0);
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(l->Panels[2], Qt::LeftButton);
    EXPECT_EQ(reset.times(), 1);
    EXPECT_EQ(l->windowTitle(), "Список работ [3]");
}

TEST_F(FilterTest, AllStandsForNoFilterAlsoAsABookName) {
    prepare("INSERT INTO Stancia (Name) VALUES ('Все')");
    frmList* l = startList();
    OnDialog<frmFilter> filter([](frmFilter& d) {
        QComboBox* c = d.cmbFilter[0];
        for (int i = 1; i < c->count(); ++i)
            if (c->itemText(i) == "Все") c->setCurrentIndex(i);
        ASSERT_NE(c->currentIndex(), 0);
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(l->cmdFilter, Qt::LeftButton);
    EXPECT_EQ(filter.times(), 1);
    EXPECT_EQ(gFilterStancia, "*");
    EXPECT_EQ(l->windowTitle(), "Список работ [3]");
}

TEST_F(FilterTest, AChosenNameWithWildcardCharactersFindsItsOwnJobsOnly) {
    addJobRow({"ТЭЦ [2]", "Блок #1", "К-[*]", "Петров?", "своя"});
    addJobRow({"ТЭЦ 2", "Блок 21", "К-*", "Петровы", "чужая"});
    addJobRow({"ТЭЦ [2]", "Блок 31", "К-200", "Иванов", "чужой блок"});
    frmList* l = startList();
    struct Case {
        int list;
        const char* name;
        int jobs;
    };
    for (const Case& c : {Case{0, "ТЭЦ [2]", 2}, Case{1, "Блок #1", 1}, Case{2, "К-[*]", 1}, Case{3, "Петров?", 1}}) {
        SCOPED_TRACE(c.name);
        int entries = 0;
        OnDialog<frmFilter> filter([&](frmFilter& d) {
            entries = d.cmbFilter[c.list]->count();
            for (QComboBox* list : d.cmbFilter) list->setCurrentIndex(0);
            d.cmbFilter[c.list]->setCurrentText(c.name);
            ASSERT_EQ(d.cmbFilter[c.list]->currentText(), c.name);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(l->cmdFilter, Qt::LeftButton);
        EXPECT_EQ(l->windowTitle(), QStringLiteral("Список работ [%1]").arg(c.jobs));
        EXPECT_EQ(l->Panels[c.list < 3 ? c.list + 1 : 5]->text(), c.name) << "the panel shows the name";
        // The dialog opens on the same name, and OK keeps it.
        OnDialog<frmFilter> again([&](frmFilter& d) {
            EXPECT_EQ(d.cmbFilter[c.list]->currentText(), c.name);
            EXPECT_EQ(d.cmbFilter[c.list]->count(), entries) << "no extra entry";
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(l->cmdFilter, Qt::LeftButton);
        EXPECT_EQ(l->windowTitle(), QStringLiteral("Список работ [%1]").arg(c.jobs));
    }
}

TEST_F(FilterTest, TheSafeSetBoxIsSavedAtOnce) {
    frmList* l = startList();
    OnDialog<frmFilter> filter([](frmFilter& d) {
        d.chkSafeSet->click();
        EXPECT_EQ(saved("SafeSet"), "True");
        d.chkSafeSet->click();
        EXPECT_EQ(saved("SafeSet"), "False");
        d.chkSafeSet->click();
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    QTest::mouseClick(l->cmdFilter, Qt::LeftButton);
    EXPECT_EQ(saved("SafeSet"), "True");
}

TEST_F(FilterTest, OkRefreshesTheSensitivityTableOnlyWhileItIsOpen) {
    int refreshed = 0;
    frmFilter::SetTableChuvHook([&] { ++refreshed; });
    startList();
    for (const bool open : {false, true}) {
        gTableChuvLoaded = open;
        OnDialog<frmFilter> filter(
            [](frmFilter& d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); });
        EXPECT_TRUE(frmFilter::ShowModal(nullptr));
    }
    OnDialog<frmFilter> cancel(
        [](frmFilter& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); });
    EXPECT_FALSE(frmFilter::ShowModal(nullptr));
    EXPECT_EQ(refreshed, 1);
    gTableChuvLoaded = false;
    frmFilter::SetTableChuvHook(nullptr);
}

}  // namespace
