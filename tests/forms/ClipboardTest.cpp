/*
 * Checks that a scoped in-memory clipboard replaces the one forms::clipboard() returns, holds
 * either text or a picture, nests, and hands back its predecessor when its scope ends.
 */
#include <gtest/gtest.h>

#include "forms/Clipboard.h"

namespace {

TEST(ClipboardSeam, ATestsClipboardHoldsOneThingAndIsPutBackAfterwards) {
    forms::Clipboard* before = &forms::clipboard();
    {
        forms::ScopedMemoryClipboard clip;
        EXPECT_EQ(&forms::clipboard(), &*clip);
        EXPECT_FALSE(forms::clipboard().GetText().has_value()) << "starts empty";
        forms::clipboard().SetText("");
        EXPECT_EQ(forms::clipboard().GetText(), QString()) << "empty text is still text";
        forms::clipboard().SetImage(QImage(2, 2, QImage::Format_RGB32));
        EXPECT_FALSE(forms::clipboard().GetText().has_value()) << "a picture replaces the text";
        EXPECT_FALSE(forms::clipboard().GetImage().isNull());
        // The tab and CRLF must come back unchanged from the read after the inner scope, so
        // converting line endings would fail there.
        forms::clipboard().SetText("a\tb\r\n");
        EXPECT_TRUE(forms::clipboard().GetImage().isNull()) << "text replaces the picture";
        {
            // Starts empty although the outer one holds text, and its end must uncover that text
            // intact.
            forms::ScopedMemoryClipboard inner;
            EXPECT_FALSE(forms::clipboard().GetText().has_value());
        }
        EXPECT_EQ(forms::clipboard().GetText(), "a\tb\r\n");
        forms::clipboard().Clear();
        EXPECT_FALSE(forms::clipboard().GetText().has_value());
    }
    EXPECT_EQ(&forms::clipboard(), before);
}

}  // namespace
