#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <vector>

#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "forms/WindowRegistry.h"
#include "state/JobOps.h"
#include "state/State.h"

// The list of jobs, as a table or as a tree (station, unit, job), with the commands that
// act on jobs: open, new, edit header, delete, copy, merge another database, filter.
//
// Two ways in:
//   - ShowModeless() at start-up when no job can be reopened; closing the list then
//     (no main window) closes the database and ends the program;
//   - ShowModal(owner) from the main window's job-list command. It returns when the list
//     has closed, also after Open or New; the main window then refreshes its status bar
//     and announces frame::Cause::JobShown, whatever the list did.
class frmList : public forms::Form<frmList, QDialog> {
    Q_OBJECT
public:
    explicit frmList(QWidget* owner = nullptr);
    ~frmList() override;

    static frmList* ShowModeless();
    static void ShowModal(QWidget* owner);

    // Installs the main window's procedures served here, once at start-up: the open
    // job's header (frmOpis::EditOpenJob) and the filter dialog (modal).
    static void InstallCommands();

    // Rebuilds the list and the tree from the four filters and the sort expression. The
    // table then stands on its first job; no node of the tree is selected. The tree
    // itself is built when it is shown, or by Tree().
    void SortTable();
    // The tree view, built now when the list was rebuilt while the table was shown.
    QTreeWidget* Tree();
    // Caption "Список работ [n]" and the job buttons: enabled for a non-empty list, then
    // narrowed to the selection (nothing selected: no job command).
    void EnabledButton();
    // Makes the selected job the current one: gKey and the six header values. False, and
    // nothing changed, when no job is selected.
    bool ReadData();
    void SizeStatusBar();
    void OutStatusBar();
    // The job buttons by the tree's selection: enabled exactly on a job node, which then
    // becomes the list's current row.
    void TreeClickRule();

    // The merge of the database chosen by "Добавить"; frmWait starts it. It closes the
    // wait window on every road.
    void AddDatabase();
    // The file chosen in the "Добавить" dialog, kept until its next use.
    QString MergeFile() const { return mergeFile_; }
    // The merge puts itself in here: it runs with the list and the chosen path, shows its
    // own messages and rebuilds the list (SortTable, EnabledButton).
    using MergeHandler = std::function<void(frmList& list, const QString& path)>;
    static void SetMergeHandler(MergeHandler handler);

    QString SortExpression() const { return sort_; }
    int JobCount() const { return jobCount_; }
    bool TreeShown() const;

    // The list's query; the current row of its recordset is the job the list stands on.
    forms::DataControl* datConfig;
    forms::DataGrid* dbGrid;
    QTreeWidget* TreeView;
    QStatusBar* StatusBar;
    std::array<QLabel*, 6> Panels{};  // object names Date, Stancia, Agregat, TypeAgr, Remark, Men
    QPushButton* cmdOpen;
    QPushButton* cmdNew;
    QPushButton* cmdDel;
    QPushButton* cmdEdit;
    QPushButton* cmdCopy;
    QPushButton* cmdAdd;
    QPushButton* cmdFilter;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel;
    QPushButton* cmdView;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void cmdOpen_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdCopy_Click();
    void cmdAdd_Click();
    void cmdFilter_Click();
    void cmdHelp_Click();
    void cmdView_Click();
    void dbGrid_HeadClick(int column);
    void showView(bool tree);
    void updateJobButtons();
    void setJobButtons(bool enabled);
    // Puts the list's current row on the selected job; its key, or 0 when none.
    int selectedKey();
    void afterRebuild();
    void buildTree();
    QSet<QString> expandedNodes() const;
    void expandNodes(const QSet<QString>& paths);
    void closeRule();

    QString sort_;
    // What the tree's job nodes show, written when shown: the nodes point in here.
    std::vector<frame::TreeStationNode> tree_;
    QIcon jobIcon_;
    int jobCount_ = 0;
    QString mergeFile_;
    bool closed_ = false;
    bool treeBuilt_ = false;
};
