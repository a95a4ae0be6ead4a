#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <memory>
#include <vector>

#include "forms/WindowRegistry.h"

namespace {

bool gTableVectorsLoaded = false;
bool gDiagramLoaded = false;
bool gSetupLoaded = false;

class frmTableVectors : public forms::Form<frmTableVectors> {
    Q_OBJECT
  public:
    frmTableVectors() : Form(&gTableVectorsLoaded) { ++made; }
    ~frmTableVectors() override { flagAtDestruction = gTableVectorsLoaded; }
    static inline int made = 0;
    static inline bool flagAtDestruction = true;
};

class frmDiagram : public forms::Form<frmDiagram, QWidget> {
    Q_OBJECT
  public:
    frmDiagram() : Form(&gDiagramLoaded) {}
    bool refuseClose = false;

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (refuseClose) e->ignore();
    }
};

class frmSetup : public forms::Form<frmSetup, QDialog> {
    Q_OBJECT
  public:
    explicit frmSetup(QWidget* parent) : Form(&gSetupLoaded, parent) {}
};

// A tool window without an open flag.
class frmServisTranslation : public forms::Form<frmServisTranslation> {
    Q_OBJECT
  public:
    frmServisTranslation() : Form(nullptr) {}
};

void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST(WindowRegistry, CreatedOnceOnFirstUseWithItsFlagSet) {
    const int before = frmTableVectors::made;
    EXPECT_EQ(forms::existing<frmTableVectors>(), nullptr);
    EXPECT_FALSE(gTableVectorsLoaded);
    EXPECT_EQ(frmTableVectors::made, before);  // asking made nothing

    auto* w = forms::instance<frmTableVectors>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gTableVectorsLoaded);
    EXPECT_EQ(forms::instance<frmTableVectors>(), w);
    EXPECT_EQ(forms::existing<frmTableVectors>(), w);
    EXPECT_EQ(frmTableVectors::made, before + 1);
    EXPECT_EQ(forms::existing<frmDiagram>(), nullptr);  // another type is not confused

    // Closing unloads at once, before the deferred deletion.
    w->show();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(gTableVectorsLoaded);
    EXPECT_EQ(forms::existing<frmTableVectors>(), nullptr);
    runDeferredDeletes();
    EXPECT_FALSE(frmTableVectors::flagAtDestruction);

    // The next use makes a fresh window.
    auto* again = forms::instance<frmTableVectors>();
    EXPECT_EQ(frmTableVectors::made, before + 2);
    EXPECT_TRUE(gTableVectorsLoaded);
    delete again;
    EXPECT_FALSE(gTableVectorsLoaded);
    EXPECT_EQ(forms::existing<frmTableVectors>(), nullptr);
}

TEST(WindowRegistry, ARefusedCloseOrAHideKeepsTheWindowLoaded) {
    auto* w = forms::instance<frmDiagram>();
    w->show();
    w->refuseClose = true;
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(gDiagramLoaded);
    EXPECT_EQ(forms::existing<frmDiagram>(), w);

    // A window that only hides on close stays loaded, as a hidden window did.
    w->refuseClose = false;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(gDiagramLoaded);
    EXPECT_EQ(forms::existing<frmDiagram>(), w);
    delete w;
    EXPECT_FALSE(gDiagramLoaded);
}

TEST(WindowRegistry, ParentDeletionUnloadsOwnedWindows) {
    auto* owner = new QWidget;
    auto* setup = forms::instance<frmSetup>(owner);
    EXPECT_EQ(setup->parentWidget(), owner);
    EXPECT_TRUE(gSetupLoaded);
    delete owner;
    EXPECT_FALSE(gSetupLoaded);
    EXPECT_EQ(forms::existing<frmSetup>(), nullptr);
}

// A dialog ended by its buttons unloads at once, shown modeless or run modal.
TEST(WindowRegistry, DialogEndedByAcceptOrRejectUnloads) {
    QWidget owner;
    auto* modeless = forms::instance<frmSetup>(&owner);
    modeless->show();
    modeless->accept();
    EXPECT_FALSE(gSetupLoaded);
    EXPECT_EQ(forms::existing<frmSetup>(), nullptr);
    runDeferredDeletes();

    QPointer<frmSetup> modal = forms::instance<frmSetup>(&owner);
    QTimer::singleShot(0, modal, &QDialog::reject);
    EXPECT_EQ(modal->exec(), QDialog::Rejected);
    EXPECT_FALSE(gSetupLoaded);
    EXPECT_TRUE(modal.isNull());  // exec() deleted it on the way out
}

TEST(WindowRegistry, OpenWindowsInLoadOrder) {
    auto* tool = forms::instance<frmServisTranslation>();
    auto* diagram = forms::instance<frmDiagram>();
    auto* vectors = forms::instance<frmTableVectors>();

    auto open = forms::openForms();
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open[0], tool);
    EXPECT_EQ(open[1], diagram);
    EXPECT_EQ(open[2], vectors);

    // A window that goes while the list is walked leaves an empty guard behind.
    delete diagram;
    EXPECT_TRUE(open[1].isNull());
    EXPECT_EQ(forms::openForms().size(), 2);

    delete tool;
    delete vectors;
    EXPECT_TRUE(forms::openForms().isEmpty());
}

// Code below a window's floor knows the window by its open flag alone.
TEST(WindowRegistry, AnOpenFlagNamesItsLoadedWindowAndNoOther) {
    EXPECT_EQ(forms::openFormOf(&gDiagramLoaded), nullptr);
    auto* tool = forms::instance<frmServisTranslation>();
    auto* diagram = forms::instance<frmDiagram>();
    auto* vectors = forms::instance<frmTableVectors>();
    QWidget stranger;
    EXPECT_EQ(forms::openFormOf(&gDiagramLoaded), diagram);
    EXPECT_EQ(forms::openFormOf(&gTableVectorsLoaded), vectors);
    EXPECT_EQ(forms::openFormOf(nullptr), nullptr) << "a window without a flag is not found";
    EXPECT_EQ(forms::openFlagOf(vectors), &gTableVectorsLoaded);
    EXPECT_EQ(forms::openFlagOf(tool), nullptr);
    EXPECT_EQ(forms::openFlagOf(&stranger), nullptr);
    EXPECT_EQ(forms::openFlagOf(nullptr), nullptr);

    // A window that stays open only hidden is still the one; an unloaded one is none.
    diagram->setAttribute(Qt::WA_DeleteOnClose, false);
    diagram->show();
    diagram->close();
    EXPECT_EQ(forms::openFormOf(&gDiagramLoaded), diagram);
    delete diagram;
    EXPECT_EQ(forms::openFormOf(&gDiagramLoaded), nullptr);
    vectors->show();
    vectors->close();
    EXPECT_EQ(forms::openFormOf(&gTableVectorsLoaded), nullptr);
    EXPECT_EQ(forms::openFlagOf(vectors), nullptr) << "closed: unloaded before its deletion";
    runDeferredDeletes();
    delete tool;
}

// An MDI child closed through its frame unloads with it, and bringing a child to the
// front activates it in its area.
TEST(WindowRegistry, MdiChildUnloadsThroughItsFrame) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* vectors = forms::instance<frmTableVectors>();
    QMdiSubWindow* sub = area.addSubWindow(vectors);
    vectors->show();
    auto* diagram = forms::instance<frmDiagram>();
    area.addSubWindow(diagram);
    diagram->show();

    forms::bringToFront(vectors);
    EXPECT_EQ(area.activeSubWindow(), sub);

    EXPECT_TRUE(sub->close());
    EXPECT_FALSE(gTableVectorsLoaded);
    EXPECT_EQ(forms::existing<frmTableVectors>(), nullptr);
    runDeferredDeletes();
    EXPECT_TRUE(gDiagramLoaded);
    delete diagram;
}

// Tool windows opened one after another over the main window: each over its middle, none
// exactly on another, a window taller than the screen cut to it, all inside the screen.
TEST(PlaceNewWindow, OverTheOwnerSteppedApartAndInsideTheScreen) {
    QWidget owner;
    const QRect area = owner.screen()->availableGeometry();
    owner.setGeometry(area.adjusted(40, 40, -40, -40));
    owner.show();
    std::vector<std::unique_ptr<QWidget>> tools;
    for (int i = 0; i < 3; ++i) {
        auto w = std::make_unique<QWidget>(&owner, Qt::Tool);
        w->resize(200, 100);
        forms::placeNewWindow(w.get(), &owner);
        w->show();
        EXPECT_TRUE(area.contains(w->geometry())) << i;
        for (const auto& other : tools) EXPECT_NE(w->pos(), other->pos()) << i;
        tools.push_back(std::move(w));
    }
    const QPoint middle = tools[0]->geometry().center();
    EXPECT_LE((middle - owner.frameGeometry().center()).manhattanLength(), 40);

    QWidget tall(&owner, Qt::Tool);
    tall.resize(200, area.height() * 2);
    forms::placeNewWindow(&tall, &owner);
    EXPECT_LT(tall.height(), area.height());
    EXPECT_GE(tall.y(), area.top());
}

#include "WindowRegistryTest.moc"
