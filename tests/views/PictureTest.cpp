#include <QChartView>
#include <QPainter>
#include <QUrl>
#include <QtEndian>

#include "../tables/TablesFixture.h"
#include "forms/Clipboard.h"
#include "state/Follow.h"
#include "state/Job.h"
#include "views/Redraws.h"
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
        shell::WindowProcedures& p = shell::Procedures();
        clear({&p.frmDiagram.Show, &p.frmFullView.Show, &p.DrawDiagram,
               &p.frmDiagramScale.ShowModal, &p.frmViewLine.Show, &p.DrawShaftLine,
               &p.frmViewVector.Show, &p.frmViewMode.Show, &p.frmViewMode.ReviewMode,
               &p.frmViewGraphik.Show, &p.frmViewGraphik.AddData, &p.frmViewPicture.Show,
               &p.frmViewPicture.OpenPicture, &p.frmViewPicture.PastePicture,
               &p.frmViewPicture.CutPicture});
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
        frame::Announce(frame::Cause::JobShown);
        views::FlushRedraws();
    }

    forms::ScopedMemoryClipboard clipboard_;
};

TEST_F(ViewWindowsTest, UnitPictureBelongsToTheTypeAndStays) {
    prepare("INSERT INTO Config (Remark, Type) SELECT 'Вторая', Type FROM Config WHERE Key=?",
            {key_});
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
    EXPECT_EQ(user_->calls(forms::ScriptedInteraction::Kind::OpenFile).back().title,
              "Открытие рисунка");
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

    // Paste reaches the picture only from its own window: with a table in front, the
    // clipboard is the table's and nothing asks about a picture. In the picture's window
    // the paste-special dialog asks, and Cancel keeps the picture.
    using Paste = forms::PasteSpecialChoice;
    using Kind = forms::ScriptedInteraction::Kind;
    openJob(key_);
    clipboard_->SetImage(QImage(pictureFile("blue.png", Qt::blue)));
    forms::bringToFront(open(kVectors));
    QApplication::processEvents();
    main_->mnuEditPaste_Click();
    EXPECT_TRUE(user_->calls(Kind::PasteSpecial).isEmpty());
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::red));
    forms::bringToFront(w);
    QApplication::processEvents();
    user_->answerPasteSpecial(Paste::Cancel);
    main_->mnuEditPaste_Click();
    ASSERT_EQ(user_->calls(Kind::PasteSpecial).size(), 1);
    EXPECT_EQ(user_->calls(Kind::PasteSpecial)[0].title, "Специальная вставка");
    EXPECT_EQ(user_->calls(Kind::PasteSpecial)[0].text, "рисунок 40 × 20 точек");
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::red));
    user_->answerPasteSpecial(Paste::Embed);
    main_->mnuEditPaste_Click();
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::blue));

    // Cut does nothing; Copy puts the picture on the clipboard.
    shell::Procedures().frmViewPicture.CutPicture();
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::blue));
    clipboard_->Clear();
    w->CopyPicture();
    EXPECT_EQ(clipboard_->GetImage().pixelColor(5, 5), QColor(Qt::blue));

    // The database keeps it: opened anew, the type still has it.
    const QVariant type = rsConfig->Value("Type");
    const QString path = gDB->path();
    auto db = dao::Database::Open(path);
    const views::UnitPicture stored = views::DecodeUnitPicture(
        db->Scalar("SELECT Picture FROM Type WHERE Code=?", {type}).toByteArray());
    EXPECT_EQ(stored.kind, views::UnitPicture::Kind::Embedded);
    EXPECT_EQ(stored.image().pixelColor(5, 5), QColor(Qt::blue));
    db->Close();

    // A file the clipboard names is offered for linking; linked, it is what shows.
    const QString green = pictureFile("green.png", Qt::green);
    clipboard_->SetText(QUrl::fromLocalFile(green).toString());
    user_->answerPasteSpecial(Paste::Link, green);
    shell::Procedures().frmViewPicture.PastePicture();
    EXPECT_EQ(user_->calls(Kind::PasteSpecial).back().defaultText, green);
    EXPECT_EQ(user_->calls(Kind::PasteSpecial).back().text, "")
        << "no picture on the clipboard to embed";
    EXPECT_EQ(w->Picture().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(views::LoadUnitPicture(rsConfig->Value("Type")).kind,
              views::UnitPicture::Kind::Linked);
}

// --- Metafiles, written record by record ---------------------------------------------

void put16(QByteArray& b, int v) {
    b.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
}
void put32(QByteArray& b, qint64 v) {
    put16(b, static_cast<int>(v & 0xffff));
    put16(b, static_cast<int>((v >> 16) & 0xffff));
}
qint64 colorref(QColor c) { return c.red() | c.green() << 8 | c.blue() << 16; }

// A placeable WMF of 1 × 0.5 inch (96 × 48 pixels): the left half `left`, the right half
// `right`, drawn without outline.
QByteArray makeWmf(QColor left, QColor right) {
    QByteArray records;
    const auto record = [&](int function, std::initializer_list<int> words,
                            std::initializer_list<qint64> longs = {}) {
        put32(records,
              3 + static_cast<qint64>(words.size()) + 2 * static_cast<qint64>(longs.size()));
        put16(records, function);
        for (int w : words) put16(records, w);
        for (qint64 l : longs) put32(records, l);
    };
    const auto brush = [&](QColor c) {  // style solid, colour, hatch
        put32(records, 7);
        put16(records, 0x02FC);
        put16(records, 0);
        put32(records, colorref(c));
        put16(records, 0);
    };
    record(0x0103, {8});          // SetMapMode MM_ANISOTROPIC
    record(0x020B, {0, 0});       // SetWindowOrg
    record(0x020C, {720, 1440});  // SetWindowExt (y, x)
    put32(records, 8);            // CreatePenIndirect: no line
    put16(records, 0x02FA);
    put16(records, 5);
    put16(records, 0);
    put16(records, 0);
    put32(records, 0);
    record(0x012D, {0});  // SelectObject pen
    brush(left);
    record(0x012D, {1});
    record(0x041B, {720, 720, 0, 0});  // Rectangle bottom, right, top, left
    brush(right);
    record(0x012D, {2});
    record(0x041B, {720, 1440, 0, 720});
    record(0x0000, {});  // end of file

    QByteArray header;
    put32(header, 0x9AC6CDD7);
    for (int w : {0, 0, 0, 1440, 720, 1440}) put16(header, w);  // handle, box, units per inch
    put32(header, 0);
    int sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= static_cast<quint8>(header[i]) | static_cast<quint8>(header[i + 1]) << 8;
    put16(header, sum);
    put16(header, 1);  // in memory
    put16(header, 9);
    put16(header, 0x0300);
    put32(header, (18 + records.size()) / 2);
    put16(header, 3);  // objects
    put32(header, 8);  // largest record, in words
    put16(header, 0);
    return header + records;
}

// An EMF of 100 × 50 pixels: the left half `left`, the right half `right`.
QByteArray makeEmf(QColor left, QColor right) {
    QByteArray records;
    const auto record = [&](int type, std::initializer_list<qint64> values) {
        put32(records, type);
        put32(records, 8 + 4 * static_cast<qint64>(values.size()));
        for (qint64 v : values) put32(records, v);
    };
    record(37, {0x80000008});               // SelectObject: the stock pen that draws nothing
    record(39, {1, 0, colorref(left), 0});  // CreateBrushIndirect
    record(37, {1});
    record(43, {0, 0, 50, 50});  // Rectangle
    record(39, {2, 0, colorref(right), 0});
    record(37, {2});
    record(43, {50, 0, 100, 50});
    record(14, {0, 16, 20});  // end of file
    QByteArray header;
    const qint64 bytes = 108 + records.size();
    put32(header, 1);
    put32(header, 108);
    for (qint64 v : {0, 0, 99, 49}) put32(header, v);      // bounds, pixels
    for (qint64 v : {0, 0, 2646, 1323}) put32(header, v);  // frame, 0.01 mm
    put32(header, 0x464D4520);
    put32(header, 0x10000);
    put32(header, bytes);
    put32(header, 9);  // records, the header among them
    put16(header, 3);
    put16(header, 0);
    for (qint64 v : {0, 0, 0}) put32(header, v);              // no description, no palette
    for (qint64 v : {1024, 768, 271, 203}) put32(header, v);  // device in pixels and millimetres
    for (qint64 v : {0, 0, 0, 270933, 203200}) put32(header, v);
    return header + records;
}

struct MetafileCase {
    const char* name;
    const char* file;
    QByteArray (*make)(QColor, QColor);
    QSize size;
};

class MetafileTest : public ViewWindowsTest, public ::testing::WithParamInterface<MetafileCase> {};

TEST_P(MetafileTest, AMetafileShowsWithItsSizeAndColoursAsVectors) {
    const MetafileCase& c = GetParam();
    const QString path = dir_.file(c.file);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.make(QColor(255, 0, 0), QColor(0, 0, 255)));
    }
    start();
    main_->mnuViewPicture->trigger();
    QApplication::processEvents();
    frmViewPicture* w = forms::existing<frmViewPicture>();
    ASSERT_NE(w, nullptr);
    user_->answerOpen(path);
    main_->mnuFileOpen->trigger();
    EXPECT_TRUE(messages().isEmpty())
        << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
    const QImage& shown = w->Picture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), c.size);
    const int y = c.size.height() / 2;
    EXPECT_EQ(shown.pixelColor(c.size.width() / 4, y), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(c.size.width() * 3 / 4, y), QColor(0, 0, 255));

    // The window draws it anew at its own size: twice as large, the halves stay clean.
    w->OLE1->resize(c.size * 4);
    const QImage drawn = w->OLE1->grab().toImage();
    const QPoint middle(drawn.width() / 2, drawn.height() / 2);
    const int half = drawn.width() / 2 < drawn.height() ? drawn.width() / 2 : drawn.height();
    EXPECT_EQ(drawn.pixelColor(middle - QPoint(half / 4, 0)), QColor(255, 0, 0));
    EXPECT_EQ(drawn.pixelColor(middle + QPoint(half / 4, 0)), QColor(0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MetafileTest,
    ::testing::Values(MetafileCase{"Wmf", "scheme.wmf", &makeWmf, QSize(96, 48)},
                      MetafileCase{"Emf", "scheme.emf", &makeEmf, QSize(100, 50)}),
    [](const auto& i) { return std::string(i.param.name); });

// --- WMF text: every letter of the code page ------------------------------------------
//
// A placeable WMF of one line: every Cyrillic letter of code page 1251, each in a cell of
// 20 pixels given by the text's spacing array, as the office suite and the vector
// editor write their text.
QByteArray cyrillicWmf(int charset) {
    QByteArray letters;
    for (int b = 0xC0; b <= 0xFF; ++b) letters.append(static_cast<char>(b));
    letters.append('\xA8').append('\xB8');  // Ё ё
    const int width = static_cast<int>(letters.size()) * 300;
    QByteArray records;
    const auto record = [&](int function, const QByteArray& params) {
        put32(records, 3 + params.size() / 2);
        put16(records, function);
        records += params;
    };
    const auto words = [](std::initializer_list<int> ws) {
        QByteArray b;
        for (int w : ws) put16(b, w);
        return b;
    };
    record(0x0103, words({8}));           // SetMapMode MM_ANISOTROPIC
    record(0x020B, words({0, 0}));        // SetWindowOrg
    record(0x020C, words({600, width}));  // SetWindowExt (y, x)
    record(0x0102, words({1}));           // SetBkMode TRANSPARENT
    record(0x012E, words({24}));          // SetTextAlign TA_BASELINE
    QByteArray font = words({-300, 0, 0, 0, 400});
    font.append('\0').append('\0').append('\0').append(static_cast<char>(charset));
    font.append(QByteArray("\0\0\0\0Liberation Sans\0", 20));
    record(0x02FB, font);        // CreateFontIndirect
    record(0x012D, words({0}));  // SelectObject
    QByteArray text = words({450, 0, static_cast<int>(letters.size()), 0});
    text += letters;
    for (qsizetype i = 0; i < letters.size(); ++i) put16(text, 300);
    record(0x0A32, text);  // ExtTextOut with its spacing
    record(0x0000, {});

    QByteArray header;
    put32(header, 0x9AC6CDD7);
    for (int w : {0, 0, 0, width, 600, 1440}) put16(header, w);
    put32(header, 0);
    int sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= static_cast<quint8>(header[i]) | static_cast<quint8>(header[i + 1]) << 8;
    put16(header, sum);
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x0300);
    put32(header, (18 + records.size()) / 2);
    put16(header, 1);
    put32(header, text.size() / 2 + 3);
    put16(header, 0);
    return header + records;
}

class WmfLettersTest : public ::testing::TestWithParam<int> {};

TEST_P(WmfLettersTest, EveryLetterOfTheCodePageIsDrawnInItsCell) {
    const views::MetafileDrawing d = views::MetafileDrawing::FromBytes(cyrillicWmf(GetParam()));
    ASSERT_FALSE(d.isNull());
    const int cells = 66;
    ASSERT_EQ(d.size().toSize(), QSize(cells * 20, 40));
    QImage shown(cells * 20, 40, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        d.draw(p, QRectF(shown.rect()));
    }
    for (int cell = 0; cell < cells; ++cell) {
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = cell * 20; x < cell * 20 + 20; ++x) ink += qGray(shown.pixel(x, y)) < 128;
        EXPECT_GT(ink, 10) << "letter " << cell + 1 << " is missing";
    }
}

// The Russian character set, and the default one that a Russian system reads as 1251.
INSTANTIATE_TEST_SUITE_P(Charsets, WmfLettersTest, ::testing::Values(204, 1));

// --- EMF bitmaps the metafile library cannot draw -------------------------------------
//
// An EMF of 100 × 50 pixels: the left half red, the right half green, then one or two
// bitmap records drawn over the right half. However the bitmap is written, or broken,
// the picture shows: at worst without that bitmap.

QByteArray dibHeader(qint64 width, qint64 height, int bits, int compression, qint64 image,
                     std::initializer_list<QColor> colours = {}) {
    QByteArray h;
    put32(h, 40);
    put32(h, width);
    put32(h, height);
    put16(h, 1);
    put16(h, bits);
    put32(h, compression);
    put32(h, image);
    for (qint64 v : std::initializer_list<qint64>{0, 0, static_cast<qint64>(colours.size()), 0})
        put32(h, v);
    for (const QColor& c : colours) put32(h, c.blue() | c.green() << 8 | c.red() << 16);
    return h;
}

constexpr qint64 kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6, kSrcCopy = 0x00CC0020;

// EMR_STRETCHDIBITS of `header` and `bits` onto the right half.
QByteArray stretchDib(const QByteArray& header, QByteArray bits, qint64 rop, qint64 width,
                      qint64 height, qint64 bitsOffsetShift = 0) {
    while (bits.size() % 4) bits.append('\0');
    QByteArray r;
    put32(r, 81);
    put32(r, 80 + header.size() + bits.size());
    for (qint64 v : {50, 0, 99, 49, 50, 0, 0, 0}) put32(r, v);  // bounds, destination, source
    put32(r, width);
    put32(r, height);
    put32(r, 80);
    put32(r, header.size());
    put32(r, 80 + header.size() + bitsOffsetShift);
    put32(r, bits.size());
    put32(r, 0);  // colours given
    put32(r, rop);
    put32(r, 50);
    put32(r, 50);
    return r + header + bits;
}

QByteArray emfWithBitmaps(const QByteArray& bitmaps) {
    QByteArray records;
    const auto record = [&](int type, std::initializer_list<qint64> values) {
        put32(records, type);
        put32(records, 8 + 4 * static_cast<qint64>(values.size()));
        for (qint64 v : values) put32(records, v);
    };
    int count = 0;
    record(37, {0x80000008});  // SelectObject: the stock pen that draws nothing
    record(39, {1, 0, colorref(Qt::red), 0});
    record(37, {1});
    record(43, {0, 0, 50, 50});
    record(39, {2, 0, colorref(Qt::green), 0});
    record(37, {2});
    record(43, {50, 0, 100, 50});
    count += 7;
    records += bitmaps;
    for (qsizetype at = 0; at < bitmaps.size(); ++count)
        at += qFromLittleEndian<quint32>(bitmaps.constData() + at + 4);
    record(14, {0, 16, 20});
    ++count;
    QByteArray header;
    put32(header, 1);
    put32(header, 108);
    for (qint64 v : {0, 0, 99, 49}) put32(header, v);
    for (qint64 v : {0, 0, 2646, 1323}) put32(header, v);
    put32(header, 0x464D4520);
    put32(header, 0x10000);
    put32(header, 108 + records.size());
    put32(header, count + 1);
    put16(header, 3);
    put16(header, 0);
    for (qint64 v : {0, 0, 0}) put32(header, v);
    for (qint64 v : {1024, 768, 271, 203}) put32(header, v);
    for (qint64 v : {0, 0, 0, 270933, 203200}) put32(header, v);
    return header + records;
}

// Four rows of four pixels of colour 1, compressed: a run per row, then the end.
QByteArray rle8Rows() {
    QByteArray b;
    for (int row = 0; row < 4; ++row) b.append("\x04\x01\x00\x00", 4);
    return b.append("\x00\x01", 2);
}

QByteArray blueRle8(qint64 width = 4, qint64 height = 4, QByteArray bits = rle8Rows()) {
    const qint64 size = bits.size();
    return stretchDib(dibHeader(width, height, 8, 1, size, {Qt::black, Qt::blue}), bits, kSrcCopy,
                      width, height);
}

// The office suite's picture with transparency: a grey mask (white: shown; 128: half
// shown; black: not shown), ORed, then the blue picture, white where it does not show,
// ANDed. Rows run from the bottom: the bottom row opaque, then half, then two
// transparent.
QByteArray greyMask(int compression, const QByteArray& bits) {
    QByteArray header = dibHeader(4, 4, 8, compression, bits.size());
    qToLittleEndian<quint32>(256, header.data() + 32);
    for (int g = 0; g < 256; ++g) put32(header, colorref(QColor(g, g, g)));
    return stretchDib(header, bits, kSrcPaint, 4, 4);
}

QByteArray bluePictureAnded() {
    QByteArray picture;
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4; ++i)
            picture.append(row < 2 ? QByteArray("\xff\x00\x00", 3) : QByteArray(3, '\xff'));
    return stretchDib(dibHeader(4, 4, 24, 0, picture.size()), picture, kSrcAnd, 4, 4);
}

QByteArray maskedBlue() {
    QByteArray mask;
    for (int level : {255, 128, 0, 0})
        for (int i = 0; i < 4; ++i) mask.append(static_cast<char>(level));
    return greyMask(0, mask) + bluePictureAnded();
}

struct EmfBitmapCase {
    const char* name;
    QByteArray (*bitmaps)();
    std::optional<QColor> top, bottom;  // over the right half; none: either will do
};

void PrintTo(const EmfBitmapCase& c, std::ostream* out) { *out << c.name; }

class EmfBitmapTest : public ::testing::TestWithParam<EmfBitmapCase> {};

TEST_P(EmfBitmapTest, ABitmapNeverCostsThePicture) {
    const EmfBitmapCase& c = GetParam();
    const views::MetafileDrawing d = views::MetafileDrawing::FromBytes(emfWithBitmaps(c.bitmaps()));
    ASSERT_FALSE(d.isNull());
    QImage shown(100, 50, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        d.draw(p, QRectF(shown.rect()));
    }
    EXPECT_EQ(shown.pixelColor(25, 25), QColor(Qt::red));
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
               std::abs(a.blue() - b.blue()) <= 8;
    };
    for (const auto& [y, expected] : {std::pair(6, c.top), std::pair(44, c.bottom)}) {
        if (expected) {
            EXPECT_TRUE(near(shown.pixelColor(75, y), *expected))
                << "row " << y << ": " << shown.pixelColor(75, y).name().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EmfBitmapTest,
    ::testing::Values(
        EmfBitmapCase{"Rle8", [] { return blueRle8(); }, QColor(Qt::blue), QColor(Qt::blue)},
        EmfBitmapCase{"Rle4",
                      [] {
                          QByteArray bits;
                          for (int row = 0; row < 4; ++row) bits.append("\x04\x11\x00\x00", 4);
                          bits.append("\x00\x01", 2);
                          return stretchDib(
                              dibHeader(4, 4, 4, 2, bits.size(), {Qt::black, Qt::blue}), bits,
                              kSrcCopy, 4, 4);
                      },
                      QColor(Qt::blue), QColor(Qt::blue)},
        // Wider than the library draws: made smaller, still drawn.
        EmfBitmapCase{"Wide",
                      [] {
                          QByteArray bits;
                          for (int row = 0; row < 2; ++row) {
                              for (int run = 0; run < 20; ++run) bits.append("\xfa\x01", 2);
                              bits.append("\x00\x00", 2);
                          }
                          return blueRle8(5000, 2, bits.append("\x00\x01", 2));
                      },
                      QColor(Qt::blue), QColor(Qt::blue)},
        // Cut short, or claiming ten billion pixels: what cannot be read is left out.
        EmfBitmapCase{"CutShort", [] { return blueRle8(4, 4, QByteArray("\x04\x01", 2)); },
                      std::nullopt, std::nullopt},
        EmfBitmapCase{"Enormous", [] { return blueRle8(100000, 100000); }, QColor(Qt::green),
                      QColor(Qt::green)},
        EmfBitmapCase{"PixelsOutsideTheRecord",
                      [] {
                          return stretchDib(dibHeader(4, 4, 8, 1, 18, {Qt::black, Qt::blue}),
                                            rle8Rows(), kSrcCopy, 4, 4, 1000);
                      },
                      QColor(Qt::green), QColor(Qt::green)},
        EmfBitmapCase{"MaskedPicture", [] { return maskedBlue(); }, QColor(Qt::green),
                      QColor(Qt::blue)},
        EmfBitmapCase{"MaskedPictureRle8",
                      [] {
                          // The same pair with its mask compressed, as the suite writes it.
                          return greyMask(1, QByteArray("\x04\xff\x00\x00\x04\x80\x00\x00"
                                                        "\x04\x00\x00\x00\x04\x00\x00\x00"
                                                        "\x00\x01",
                                                        18)) +
                                 bluePictureAnded();
                      },
                      QColor(Qt::green), QColor(Qt::blue)}),
    [](const auto& i) { return std::string(i.param.name); });

// --- Metafiles written by real programs -----------------------------------------------
//
// Each is compared with the writing program's own rendering of the same drawing. A pixel
// of ours counts as wrong when no reference pixel within one pixel of it comes within
// kColourTolerance in every channel: smoothing and fonts differ by that much between
// renderers, a missing photo, a washed-out fill, text in the wrong code page or a line
// too low by far more. At most kWrongShare of the pixels may be wrong.

constexpr int kColourTolerance = 64;
constexpr double kWrongShare = 0.03;

QImage onWhite(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

// The share of the pixels of `image` that no pixel of `other` within one pixel matches.
double unmatched(const QImage& image, const QImage& other) {
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= kColourTolerance &&
               std::abs(qGreen(a) - qGreen(b)) <= kColourTolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= kColourTolerance;
    };
    qint64 wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb mine = image.pixel(x, y);
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const QPoint q(x + dx, y + dy);
                    matched = other.rect().contains(q) && near(mine, other.pixel(q));
                }
            wrong += !matched;
        }
    return static_cast<double>(wrong) / (static_cast<double>(image.width()) * image.height());
}

// Both ways: what we drew that the reference lacks, and what it has that we did not draw.
double wrongShare(const QImage& oursImage, const QImage& referenceImage) {
    const QImage ours = onWhite(oursImage), reference = onWhite(referenceImage);
    if (ours.size() != reference.size()) return 1.0;
    return unmatched(ours, reference) + unmatched(reference, ours);
}

QString metafile(const char* name) {
    return QStringLiteral(KORVANTA_METAFILES "/") + QLatin1String(name);
}

TEST(MetafileMeasureTest, SeesWhatWentWrongBefore) {
    // The suite's own rendering, spoilt as the metafiles were shown before: without the
    // photo, fills and text at half strength, the text a line lower.
    const QImage reference = onWhite(QImage(metafile("draw.png")));
    ASSERT_EQ(reference.size(), QSize(320, 240));
    EXPECT_LT(wrongShare(reference, reference), 0.0001);

    QImage noPhoto = reference;
    QPainter(&noPhoto).fillRect(212, 150, 96, 72, Qt::white);
    QImage washed = reference;
    {
        QPainter p(&washed);
        p.setOpacity(0.5);
        p.fillRect(washed.rect(), Qt::white);
    }
    QImage lowered = reference;
    {
        QPainter p(&lowered);
        p.fillRect(0, 0, 320, 86, Qt::white);
        p.drawImage(QPoint(0, 16), reference.copy(0, 0, 320, 70));
    }
    for (const QImage* spoilt : {&noPhoto, &washed, &lowered})
        EXPECT_GT(wrongShare(*spoilt, reference), kWrongShare);
}

struct RealMetafile {
    const char* name;
    const char* file;
    const char* reference;
};

class RealMetafileTest : public ViewWindowsTest,
                         public ::testing::WithParamInterface<RealMetafile> {
protected:
    frmViewPicture* openInWindow(const QString& path) {
        start();
        main_->mnuViewPicture->trigger();
        QApplication::processEvents();
        frmViewPicture* w = forms::existing<frmViewPicture>();
        if (!w) return nullptr;
        user_->answerOpen(path);
        main_->mnuFileOpen->trigger();
        return w;
    }
};

TEST_P(RealMetafileTest, ShowsAsItsWriterDrawsIt) {
    const RealMetafile& c = GetParam();
    frmViewPicture* w = openInWindow(metafile(c.file));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messages().isEmpty())
        << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
    const QImage reference(metafile(c.reference));
    ASSERT_FALSE(reference.isNull());
    const QImage& shown = w->Picture();
    ASSERT_FALSE(shown.isNull());
    // Its own size is the reference's, give or take the rounding of the frame.
    EXPECT_LE(std::abs(shown.width() - reference.width()), 1);
    EXPECT_LE(std::abs(shown.height() - reference.height()), 2);

    // Drawn where the window would, at the reference's size.
    QImage ours(reference.size(), QImage::Format_RGB32);
    ours.fill(Qt::white);
    {
        QPainter p(&ours);
        views::RenderUnitPicture(p, QRectF(ours.rect()), shown,
                                 views::LoadUnitPicture(views::OpenJobType()).drawing());
    }
    const double share = wrongShare(ours, reference);
    EXPECT_LE(share, kWrongShare) << "wrong pixels: " << share * 100 << " %";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RealMetafileTest,
    ::testing::Values(RealMetafile{"OfficeWmf", "draw.wmf", "draw.png"},
                      RealMetafile{"OfficeEmf", "draw.emf", "draw.png"},
                      RealMetafile{"EditorWmf", "ink.wmf", "ink-wmf.png"},
                      RealMetafile{"EditorEmf", "ink.emf", "ink-emf.png"},
                      // A picture with half-transparent parts over a
                      // filled shape, Cyrillic text with «ы».
                      RealMetafile{"OfficeTransparentWmf", "transparent.wmf", "transparent.png"},
                      RealMetafile{"OfficeTransparentEmf", "transparent.emf", "transparent.png"},
                      RealMetafile{"EditorTransparentWmf", "ink-transparent.wmf",
                                   "ink-transparent-wmf.png"}),
    [](const auto& i) { return std::string(i.param.name); });

class LargeMetafileTest : public RealMetafileTest {};

TEST_P(LargeMetafileTest, StaysSharpAndInProportionInALargeWindow) {
    const RealMetafile& c = GetParam();
    frmViewPicture* w = openInWindow(metafile(c.file));
    ASSERT_NE(w, nullptr);
    const QImage reference(metafile("draw-3x.png"));
    ASSERT_EQ(reference.size(), QSize(960, 720));
    // Taller than the drawing: it keeps its proportions, centred, the rest left blank.
    w->OLE1->resize(960, 900);
    const QImage drawn = w->OLE1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), QSize(960, 900));
    const QColor blank = w->OLE1->palette().color(QPalette::Base);
    for (int y : {0, 80, 820, 899}) EXPECT_EQ(drawn.pixelColor(480, y), blank) << "row " << y;
    const QImage box = drawn.copy(0, 90, 960, 720);
    const double share = wrongShare(box, reference);
    EXPECT_LE(share, kWrongShare) << "wrong pixels: " << share * 100 << " %";

    // The picture at its own size, only enlarged, is too blurred for the same test: the
    // window draws the metafile anew, as vectors.
    const QImage enlarged =
        w->Picture().scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(wrongShare(enlarged, reference), 2 * share);
}

INSTANTIATE_TEST_SUITE_P(Writers, LargeMetafileTest,
                         ::testing::Values(RealMetafile{"OfficeWmf", "draw.wmf", "draw-3x.png"},
                                           RealMetafile{"OfficeEmf", "draw.emf", "draw-3x.png"}),
                         [](const auto& i) { return std::string(i.param.name); });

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
    EXPECT_EQ(views::DecodeUnitPicture(QByteArray("GIF89a")).kind,
              views::UnitPicture::Kind::Embedded);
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
