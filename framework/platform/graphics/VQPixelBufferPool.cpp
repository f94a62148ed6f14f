/*
 * Pools large malloc'd pixel blocks for QImages. createImage() takes an idle block of exactly the
 * needed byte count, or fresh memory, and lends it to a QImage whose cleanup hook is giveBack().
 * giveBack() files the block as idle while the total stays under kMaximumIdleBytes, and frees it
 * otherwise. All shared state sits behind one mutex.
 */
#include "graphics/VQPixelBufferPool.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct Buffer {
    void *data;
    size_t bytes;
};

struct Pool {
    std::mutex lock;           // guards everything below
    std::vector<Buffer> idle;  // most recently returned last
    size_t idleBytes = 0;
};

// Never destroyed: images that outlive static destruction still give their memory back.
Pool &pool()
{
    static Pool *instance = new Pool;
    return *instance;
}

void giveBack(void *info)
{
    auto *buffer = static_cast<Buffer *>(info);
    Pool &p = pool();
    {
        std::lock_guard guard(p.lock);
        // A block that would push the idle total past the cap stays in buffer->data and is freed
        // below. Nulling data after keeping it makes that free do nothing.
        if (p.idleBytes + buffer->bytes <= size_t(VQPixelBufferPool::kMaximumIdleBytes)) {
            p.idle.push_back(*buffer);
            p.idleBytes += buffer->bytes;
            buffer->data = nullptr;
        }
    }
    std::free(buffer->data);
    delete buffer;
}

void *take(size_t bytes)
{
    Pool &p = pool();
    {
        std::lock_guard guard(p.lock);
        // Only an exact size match is reused. The search runs from the most recently returned
        // block.
        for (auto it = p.idle.rbegin(); it != p.idle.rend(); ++it) {
            if (it->bytes == bytes) {
                void *data = it->data;
                p.idleBytes -= bytes;
                // std::next(it).base() is the forward iterator to the same element *it.
                p.idle.erase(std::next(it).base());
                return data;
            }
        }
    }
    // No match, or the pool is empty: fresh memory, allocated outside the lock.
    return std::malloc(bytes);
}

} // namespace

QImage VQPixelBufferPool::createImage(QSize size, QImage::Format format)
{
    if (size.width() <= 0 || size.height() <= 0 || format == QImage::Format_Invalid)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to 32 bits, so 3 pixels at 24 bits take (72 + 31) / 32 × 4 = 12 bytes.
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    // Small images, paletted formats and depths below a byte are plain QImages and never touch the
    // pool.
    if (bytes < kMinimumBytes || depth < 8 || format == QImage::Format_Indexed8 || bytesPerLine > INT_MAX)
        return QImage(size, format);
    void *data = take(size_t(bytes));
    if (!data)
        return QImage();
    auto *buffer = new Buffer{data, size_t(bytes)};
    QImage image(static_cast<uchar *>(data), size.width(), size.height(), qsizetype(bytesPerLine), format, giveBack,
                 buffer);
    if (image.isNull()) {
        // No QImage owns the block, so it is handed back by hand.
        giveBack(buffer);
        return QImage();
    }
    return image;
}

qsizetype VQPixelBufferPool::idleBytes()
{
    Pool &p = pool();
    std::lock_guard guard(p.lock);
    return qsizetype(p.idleBytes);
}
