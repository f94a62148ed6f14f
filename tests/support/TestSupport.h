#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

// Runs the main thread's event loop until the predicate holds or the timeout passes;
// answers the predicate's last value. Work queued on the main queue runs meanwhile.
bool VQTestSpinUntil(const std::function<bool()> &predicate, int timeoutMs = 2000);

// Runs the main thread's event loop for a while.
void VQTestSpin(int ms);

// The folder of shared test photographs, or an empty string when it is absent.
QString VQTestFixturesDir();

// A container folder of its own (VQContainer's override) for the life of the object; the
// override is cleared again however the test ends.
class VQTestContainer
{
public:
    VQTestContainer();
    ~VQTestContainer();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

class QImage;

// Writes a small synthetic picture (a colour ramp) in the given Qt format ("JPEG", "PNG",
// "TIFF", "WEBP", "BMP", "GIF"); answers whether it was written.
bool VQTestWriteImage(const QString &path, const char *format, int width = 64, int height = 48);

// A tmpfs of the given size mounted on a fresh folder for the life of the object, to
// test full and read-only file systems. isMounted() is false where mounting is not
// allowed (not root, or no mount rights), and such tests skip.
class VQTestSmallFileSystem
{
public:
    explicit VQTestSmallFileSystem(int kilobytes, bool readOnly = false);
    ~VQTestSmallFileSystem();
    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }
    // Mounts it again read-only or writable, keeping what it holds; answers whether it did.
    bool setReadOnly(bool readOnly);

private:
    QString m_path;
    bool m_mounted = false;
};
