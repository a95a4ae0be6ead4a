#pragma once

// The File menu's last five jobs, newest first, kept in the settings section
// "RecentFile" under RecentFile0 … RecentFile4 (0 = an empty place).

#include <QString>
#include <array>

namespace frame {

std::array<int, 5> RecentJobKeys();

// Moves gKey to the top of the list; rebuilds the menu while the main window is open.
void SaveRecentFile();

// The caption of the item at `position` for a job's text (" date station …"):
// "&" position+1, a blank and the text, cut to 71 characters and " ..." when longer;
// an "&" of the text is doubled, so that the menu shows it.
QString RecentJobCaption(int position, const QString& jobText);

// The captions of the five items; empty for an item that stays hidden (no key, or
// its job is gone).
std::array<QString, 5> RecentJobCaptions();

// Opens the job at `position` (the item's click). A job deleted since the menu was
// built is told and the job list offered.
void OpenRecentJob(int position);

}  // namespace frame
