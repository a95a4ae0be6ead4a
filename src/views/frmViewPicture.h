#pragma once

// "Схема агрегата": the picture of the open job's unit type, shared by every job of
// that type. File > Open links a picture file, Edit > Paste embeds the clipboard's
// picture while this window is the active one, Edit > Copy puts it on the clipboard;
// Edit > Cut does nothing.

#include <QImage>
#include <QWidget>

#include "forms/WindowRegistry.h"
#include "state/State.h"

class frmViewPicture : public forms::Form<frmViewPicture, QWidget> {
    Q_OBJECT
public:
    frmViewPicture();
    ~frmViewPicture() override;

    // Shows the picture of the open job's unit type.
    void Init();
    void OpenPicture();
    void PastePicture();
    void CopyPicture();
    void CutPicture() {}

    // What the window shows (null: no picture).
    const QImage& Picture() const { return image_; }

    QWidget* OLE1;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QImage image_;
};
