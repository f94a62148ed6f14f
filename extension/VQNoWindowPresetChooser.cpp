#include "VQNoWindowPresetChooser.h"

std::optional<qsizetype> VQNoWindowPresetChooser::choosePreset(const std::shared_ptr<VQImageSource> &,
                                                               const QList<VQPresetPtr> &, qsizetype preselected,
                                                               const QStringList &, const Deliver &deliver)
{
    if (!deliver(preselected).isEmpty())
        return std::nullopt;
    return preselected;
}
