#pragma once

// "Схема агрегата": the picture of the open job's unit type, shared by every job of
// that type. File > Open links a picture file (metafiles too), Edit > Paste, whenever
// this window is open, asks whether to embed the clipboard's picture or link a file,
// Edit > Copy puts it on the clipboard; Edit > Cut does nothing.

#include <QImage>
#include <QWidget>

#include "forms/WindowRegistry.h"
#include "state/Follow.h"
#include "shell/ChildWindow.h"
#include "state/State.h"
#include "views/Metafile.h"

class frmViewPicture : public forms::Form<frmViewPicture, QWidget>, public shell::ChildWindow {
    Q_OBJECT
public:
    frmViewPicture();

    // Shows the picture of the open job's unit type.
    void Init();
    void OpenPicture();
    void PastePicture();
    bool CopyPicture() override;
    Sheet PrintSheet() const override { return state::kViewPicture.sheet; }
    void CutPicture() {}

    // What the window shows (null: no picture).
    const QImage& Picture() const { return image_; }

    QWidget* OLE1;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Follow(const frame::Announcement& a);
    QImage image_;
    views::MetafileDrawing drawing_;  // a metafile's, drawn as vectors at the window's size
    frame::Following following_{[this](const frame::Announcement& a) { Follow(a); }};
};
