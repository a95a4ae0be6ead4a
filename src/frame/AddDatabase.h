#pragma once

#include <QString>

class frmList;

namespace frame {

// The job list's merge: run by the wait window with the file chosen under "Добавить".
// Closes the wait window, tells the user what came of it and rebuilds the list; the open
// job is left exactly as it was.
void AddDatabase(frmList& list, const QString& path);

// Puts the merge behind the job list's "Добавить", once at start-up.
void InstallMerge();

}  // namespace frame
