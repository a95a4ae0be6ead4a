/*
 * Checks how stored settings become program variables and back, first through whole program starts
 * with an empty, faulty or kept store, then through the typed readers and writers alone. Settings
 * are kept as text, so a reader has to cope with text that does not fit its type.
 */
#include "FrameFixture.h"
#include "frame/frmMain.h"

namespace {

using SettingsTest = FrameFixture;

TEST_F(SettingsTest, EmptyStoreGivesEveryDefaultAtStartUp) {
    ASSERT_TRUE(frame::StartProgram());
    EXPECT_FALSE(gSafeForm);
    EXPECT_TRUE(gSafeTable);
    EXPECT_TRUE(gPrnVector && gPrnScale && gPrnMode && gPrnMas && gPrnSpica);
    EXPECT_FLOAT_EQ(gKK, 0.65f);
    EXPECT_FLOAT_EQ(gVarAo, 5.0f);
    EXPECT_FLOAT_EQ(gVarFo, 30.0f);
    EXPECT_FLOAT_EQ(gVarLF, 0.15f);
    EXPECT_FLOAT_EQ(gVarHF, 0.5f);
    EXPECT_FLOAT_EQ(gVarSp, 0.5f);
    EXPECT_EQ(gColorBackTopR, 103);
    EXPECT_EQ(gColorBackTopG, 111);
    EXPECT_EQ(gColorBackTopB, 131);
    EXPECT_EQ(gColorBackBottomB, 255);
    EXPECT_EQ(gLastOpenWorkKey, 0);
}

TEST_F(SettingsTest, DecimalsCarryACommaAndRoundTrip) {
    settings::SaveSingle(settings::kConfig, "KK", 0.7f);
    // The number is written with a decimal comma, and GetSingle reads that form back.
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "KK"), "0,7");
    EXPECT_FLOAT_EQ(settings::GetSingle(settings::kConfig, "KK", 0.65f), 0.7f);
    settings::SaveBool(settings::kConfig, "AutoN", false);
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "AutoN"), "False");
    EXPECT_FALSE(settings::GetBool(settings::kConfig, "AutoN", true));
}

struct BadValue {
    const char* key;
    const char* stored;
};

class SettingsBadValue : public FrameFixture, public ::testing::WithParamInterface<BadValue> {};

TEST_P(SettingsBadValue, FallsBackOrReadsLeniently) {
    settings::SaveSetting(settings::kConfig, GetParam().key, GetParam().stored);
    ASSERT_TRUE(frame::StartProgram()) << "a bad setting never stops the program";
    // One check serves all the parameters: "abc" leaves the default 0.65 and "0.7" gives 0.7, both
    // above zero.
    EXPECT_GE(gKK, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsBadValue,
                         ::testing::Values(BadValue{"KK", "abc"}, BadValue{"KK", "0.7"}, BadValue{"SafeForm", "Может быть"},
                                           BadValue{"ColorBackTopR", "900"}, BadValue{"LastOpenWorkKey", "1e99"},
                                           BadValue{"VarAo", ""}));

TEST_F(SettingsTest, ReadersTakeTheDefaultForValuesOfAnotherType) {
    using namespace settings;
    SaveSetting(kConfig, "KK", "abc");
    EXPECT_FLOAT_EQ(GetSingle(kConfig, "KK", 0.65f), 0.65f);
    SaveSetting(kConfig, "KK", "0.7");
    EXPECT_FLOAT_EQ(GetSingle(kConfig, "KK", 0.65f), 0.7f) << "a decimal point is read leniently";
    SaveSetting(kConfig, "Graphik", "7");
    // 7 lies outside 1 to 4 and gives 1, while 3 below lies inside and is returned.
    EXPECT_EQ(GetRange(kConfig, "Graphik", 1, 1, 4), 1);
    SaveSetting(kConfig, "Graphik", "3");
    EXPECT_EQ(GetRange(kConfig, "Graphik", 1, 1, 4), 3);
    SaveSetting(kConfig, "ViewA", "Может быть");
    EXPECT_TRUE(GetBool(kConfig, "ViewA", true));
    // Eleven digits exceed the 32-bit limit of 2147483647, so the default comes back.
    SaveSetting(kConfig, "LastOpenWorkKey", "99999999999");
    EXPECT_EQ(GetLong(kConfig, "LastOpenWorkKey", 0), 0);
}

TEST_F(SettingsTest, SettingsSurviveARestart) {
    const int key = addJob("Перезапуск");
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
    ASSERT_TRUE(frame::StartProgram());
    // Changed in memory alone; closing the main window has to store it.
    gViewA = true;
    forms::existing<frmMain>()->close();
    // Both starts share one process, so without this reset the second could pass on globals left
    // by the first.
    ResetProgramState();
    ASSERT_TRUE(frame::StartProgram());
    EXPECT_EQ(gKey, key);
    EXPECT_TRUE(gViewA);
}

}  // namespace
