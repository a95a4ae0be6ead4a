#pragma once

// Opening a job: its recordsets, header and display configuration.

namespace frame {

// Opens the eight job recordsets for gKey and gDirection.
void OpenJobTables();
// Reopens the five direction-dependent recordsets for gKey and gDirection.
void OpenDirectionTables();
// OpenJobTables, then the header and the display configuration of job gKey.
void LoadJob();
// Header and display configuration from rsConfig's current row.
void ReadJobHeader();
// Another job or direction is shown: the windows follow the announcement
// frame::Cause::JobShown (state/Follow.h).

}  // namespace frame
