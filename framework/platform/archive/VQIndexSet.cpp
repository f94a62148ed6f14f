/*
 * Codes a sorted, duplicate-free set of row indexes as an NSIndexSet holding at most one range.
 * The registration lets VQKeyedUnarchiver rebuild a set from NSRangeCount, NSLocation and
 * NSLength. archivedData() and unarchived() run a whole set through the archiver and unarchiver,
 * and a root that is not an index set reads back as an empty set.
 */
#include "archive/VQIndexSet.h"

#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"

#include <QVariant>

#include <algorithm>

namespace {

// Runs during static initialisation of this file and registers the NSIndexSet factory once.
[[maybe_unused]] const bool registered = [] {
    VQKeyedUnarchiver::registerClass(QStringLiteral("NSIndexSet"), [](VQKeyedUnarchiver &coder) {
        QList<qint64> indexes;
        const qint64 ranges = coder.decodeInteger(QStringLiteral("NSRangeCount"));
        // A single range is written inline; the rows here are always one range or empty.
        if (ranges == 1) {
            const qint64 location = coder.decodeInteger(QStringLiteral("NSLocation"));
            // The length is capped at 2^20 so a damaged count cannot build a huge list; a negative
            // length or location, or a range count other than 1, gives an empty set.
            const qint64 length = std::clamp<qint64>(coder.decodeInteger(QStringLiteral("NSLength")), 0, 1 << 20);
            for (qint64 i = 0; i < length && location >= 0; ++i)
                indexes << location + i;
        }
        return std::static_pointer_cast<VQCoding>(std::make_shared<VQIndexSet>(indexes));
    });
    return true;
}();

} // namespace

VQIndexSet::VQIndexSet(const QList<qint64> &indexes) : m_indexes(indexes)
{
    // Sorting and removing duplicates lets encodeWithCoder treat the first and last rows as the
    // set's bounds.
    std::sort(m_indexes.begin(), m_indexes.end());
    m_indexes.erase(std::unique(m_indexes.begin(), m_indexes.end()), m_indexes.end());
}

QString VQIndexSet::archiveClassName() const { return QStringLiteral("NSIndexSet"); }

QStringList VQIndexSet::archiveClassHierarchy() const
{
    return {QStringLiteral("NSIndexSet"), QStringLiteral("NSObject")};
}

void VQIndexSet::encodeWithCoder(VQKeyedArchiver &coder) const
{
    // Only a run of consecutive rows is one range; anything else keeps its first row.
    const bool run = !m_indexes.isEmpty() && m_indexes.last() - m_indexes.first() + 1 == m_indexes.size();
    if (m_indexes.isEmpty()) {
        coder.encodeInteger(QStringLiteral("NSRangeCount"), 0);
        return;
    }
    coder.encodeInteger(QStringLiteral("NSRangeCount"), 1);
    coder.encodeInteger(QStringLiteral("NSLocation"), m_indexes.first());
    coder.encodeInteger(QStringLiteral("NSLength"), run ? m_indexes.size() : 1);
}

QByteArray VQIndexSet::archivedData() const
{
    return VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(std::static_pointer_cast<VQCoding>(std::make_shared<VQIndexSet>(*this))));
}

VQIndexSet VQIndexSet::unarchived(const QByteArray &data)
{
    // The allowed classes are {NSIndexSet}; a root that does not cast to VQIndexSet gives an empty
    // set.
    const QVariant root = VQKeyedUnarchiver::unarchivedObject(data, {QStringLiteral("NSIndexSet")});
    if (auto set = std::dynamic_pointer_cast<VQIndexSet>(root.value<VQCodingPtr>()))
        return *set;
    return VQIndexSet();
}
