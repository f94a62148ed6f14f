#include "VQShellTestSupport.h"

#include "VQSheet.h"
#include "VQUserDefaults.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Settings go to a folder of the run's own, never into the person's configuration, and
// sheets appear without sliding.
class ShellEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        VQSheet::setAnimationsEnabled(false);
    }

private:
    QTemporaryDir m_dir;
};

[[maybe_unused]] ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

} // namespace

void VQTestClearSettings()
{
    VQUserDefaults::settings().clear();
}
