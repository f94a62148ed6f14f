/*
 * Answers before returning: finish gets the preselected index when deliver reports no error, and
 * nothing when it reports one.
 */
#include "VQNoWindowPresetChooser.h"

void VQNoWindowPresetChooser::choosePreset(const std::shared_ptr<VQImageSource> &, const QList<VQPresetPtr> &,
                                           qsizetype preselected, const QStringList &, const Deliver &deliver,
                                           const Finish &finish)
{
    if (!deliver(preselected).isEmpty())
        finish(std::nullopt);
    else
        finish(preselected);
}
