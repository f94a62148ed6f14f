#include "VQNoWindowPresetChooser.h"

std::optional<qsizetype> VQNoWindowPresetChooser::choosePreset(const std::shared_ptr<VQImageSource> &,
                                                               const QList<VQPresetPtr> &, qsizetype preselected)
{
    return preselected;
}
