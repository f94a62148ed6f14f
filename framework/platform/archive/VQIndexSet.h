#pragma once

// A set of list positions that can be written into a keyed archive as Foundation writes
// an index set ("NSIndexSet": the number of ranges, and the location and length of a
// single range). The watermark list drags the rows it moves as such an archive.
//
// Threads: a value type.

#include "archive/VQCoding.h"
#include "base/VQExport.h"

#include <QByteArray>
#include <QList>

class QUILLCORE_EXPORT VQIndexSet : public VQCoding
{
public:
    VQIndexSet() = default;
    explicit VQIndexSet(const QList<qint64> &indexes);

    QList<qint64> indexes() const { return m_indexes; }
    qint64 firstIndex() const { return m_indexes.isEmpty() ? -1 : m_indexes.first(); }

    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;
    void encodeWithCoder(VQKeyedArchiver &coder) const override;

    // The archive of a set, and the set an archive holds (empty when it holds none).
    QByteArray archivedData() const;
    static VQIndexSet unarchived(const QByteArray &data);

private:
    QList<qint64> m_indexes; // ascending, unique
};
