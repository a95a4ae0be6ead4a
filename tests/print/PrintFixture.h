#pragma once

// The program on a job of its own with the print and view commands installed, printing
// into a PDF file; the printer is in portrait again afterwards.

#include "forms/Printer.h"
#include "frame/JobListSupport.h"
#include "print/PrintDispatch.h"
#include "tables/TablesFixture.h"
#include "views/ViewCommands.h"

class PrintFixture : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        print::RegisterCommands();
        views::RegisterCommands();
        allowModalLoops();
    }
    void TearDown() override {
        forms::setPrinterOrientation(forms::vbPRORPortrait);
        shell::Procedures().BuildPrintForm.Clear();
        TablesFixture::TearDown();
    }
};
