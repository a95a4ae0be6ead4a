#pragma once

// The balancing forecast: what the runs of the open job (current direction) would
// have looked like with other weights. Each step from one run row to the next gets a
// response coefficient per point, the measured change per 1000 g of the step's
// weight (a step without a weight of its own gets a pseudo weight of 1000 g at 0°).
// The runs are then rebuilt from the first one, step by step, with the weights as
// edited. Everything works on scratch rows under key 0 in Vectors, Gruz and Chuv
// while gKey is 0, so every window shows the forecast; ending it deletes them and
// brings the job back. The job's own rows are never changed.

#include <QString>
#include <QVariant>
#include <vector>

namespace calc {

inline const QString kStatusWeight = QStringLiteral("Груз");
inline const QString kStatusRegime = QStringLiteral("Режим");

// One of the job's weights as the forecast window edits it: copied to a scratch row
// of its own, in the order of the job's weights recordset.
struct PrognozWeight {
    QVariant plane;  // P as stored
    int n = 0;       // the run it was set on
    int mass = 0;    // grams, whole
    int angle = 0;   // degrees, whole
};

// Deletes every scratch row (key 0) of Chuv, Gruz and Vectors, in one transaction.
void ClearPrognoz();

// Reopens rsVectors, rsGruz and rsChuv on gKey and gDirection.
void ReopenRecordsets();

// Starts the forecast on the open job (gKey) in the current direction: scratch
// weights, coefficients and start run in one transaction, then gSavedKey = gKey,
// gKey = 0, the recordsets reopened, the runs predicted and every open window
// re-initialised. Needs a weight and two runs; does nothing otherwise.
void InitPrognoz();

// True from a completed InitPrognoz until EndPrognoz.
bool PrognozRunning();

// The job's weights of the running forecast with their scratch values, in order.
const std::vector<PrognozWeight>& PrognozWeights();

// Writes each weight (same order and count as PrognozWeights) into its scratch row,
// predicts the runs again and refreshes the open windows that show them, all in one
// transaction. False, with nothing written, when a scratch weight row is gone.
bool SetPrognozWeights(const std::vector<PrognozWeight>& weights);

// Predicts the runs again from the start run, the coefficients and the scratch
// weights as they are now, and refreshes the open windows that show them (one
// transaction).
void AccountPrognozVectors();

// Ends the forecast: deletes the scratch rows, restores the job key (also when the
// deletion fails; not when another job was opened meanwhile), reopens the recordsets
// and re-initialises every open window.
void EndPrognoz();

}  // namespace calc
