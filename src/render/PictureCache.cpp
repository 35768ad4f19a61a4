#include "render/PictureCache.h"

#include "platform/PictureBytes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// The size of a copy of an `original` picture for at most `atMost` pixels on each side and
// PictureCache::MaxCopyPixels in all; the original's own size when it needs no reducing.
QSize copySize(QSize original, QSize atMost) {
    double w = std::min(original.width(), atMost.width());
    double h = std::min(original.height(), atMost.height());
    if (w * h > double(PictureCache::MaxCopyPixels)) {
        const double k = std::sqrt(double(PictureCache::MaxCopyPixels) / (w * h));
        w = std::max(1.0, std::floor(w * k));
        h = std::max(1.0, std::floor(h * k));
    }
    return QSize(int(w), int(h));
}

qint64 textBytes(const QString &text) { return qint64(text.size()) * qint64(sizeof(QChar)); }

bool sameBuffer(const QString &a, const QString &b) { return a.constData() == b.constData() && a.size() == b.size(); }

// Every cache of the process, with the thread that made it.
struct LiveCache {
    const PictureCache *cache;
    Qt::HANDLE thread;
};
QMutex liveMutex;
std::vector<LiveCache> &liveCaches() {
    static std::vector<LiveCache> caches;
    return caches;
}

}  // namespace

PictureCache::PictureCache(qint64 budget) : m_budget(budget) {
    const QMutexLocker lock(&liveMutex);
    liveCaches().push_back({this, QThread::currentThreadId()});
}

PictureCache::~PictureCache() {
    const QMutexLocker lock(&liveMutex);
    auto &caches = liveCaches();
    caches.erase(std::remove_if(caches.begin(), caches.end(), [this](const LiveCache &c) { return c.cache == this; }),
                 caches.end());
}

bool PictureCache::heldElsewhere(const QString &payload, QSize request, QImage *image) const {
    const QMutexLocker lock(&liveMutex);
    const Qt::HANDLE thread = QThread::currentThreadId();
    for (const LiveCache &live : liveCaches()) {
        // Another thread's cache may be changing its entries meanwhile.
        if (live.cache == this || live.thread != thread)
            continue;
        // The entry holds its text, so no other text can have been given its buffer.
        for (const Entry &e : live.cache->m_entries)
            if (e.request == request && sameBuffer(e.payload, payload)) {
                *image = e.image;
                return true;
            }
    }
    return false;
}

PictureCache::Entries::iterator PictureCache::find(const QString &payload, QSize request) {
    const auto ids = m_byPayload.constFind(payload);
    if (ids == m_byPayload.constEnd())
        return m_entries.end();
    for (quint64 id : *ids) {
        const Entries::iterator it = m_byId.value(id);
        const QImage &image = it->image;
        if (it->request == request)
            return it;
        // The picture as decoded serves every request it fits, and so does a payload that
        // holds no picture.
        if (!it->request.isValid() && request.isValid() &&
            (image.isNull() || copySize(image.size(), request) == image.size()))
            return it;
    }
    return m_entries.end();
}

PictureCache::Entries::iterator PictureCache::insert(const QString &payload, QSize request, const QImage &image) {
    Entry e;
    e.id = m_nextId++;
    e.payload = payload;
    e.request = request;
    e.image = image;
    e.bytes = image.sizeInBytes();
    m_entries.push_front(e);
    const Entries::iterator it = m_entries.begin();
    m_byId.insert(e.id, it);
    auto ids = m_byPayload.find(payload);
    if (ids == m_byPayload.end()) {
        ids = m_byPayload.insert(payload, {});
        m_bytes += textBytes(payload);
    }
    ids->append(e.id);
    m_bytes += e.bytes;
    touch(it, false);
    return it;
}

void PictureCache::touch(Entries::iterator it, bool drawn) {
    it->usedIn = m_label;
    if (drawn)
        it->drawnIn = m_label;
    m_entries.splice(m_entries.begin(), m_entries, it);
}

void PictureCache::remove(Entries::iterator it) {
    m_bytes -= it->bytes;
    m_byId.remove(it->id);
    const auto ids = m_byPayload.find(it->payload);
    if (ids != m_byPayload.end()) {
        ids->removeOne(it->id);
        if (ids->isEmpty()) {
            m_bytes -= textBytes(it->payload);
            m_byPayload.erase(ids);
        }
    }
    m_entries.erase(it);
}

void PictureCache::trim() {
    const auto over = [this] { return m_bytes > m_budget || int(m_entries.size()) > MaxKept; };
    auto next = m_entries.end();  // everything from here on is kept
    while (next != m_entries.begin() && over()) {
        const auto victim = std::prev(next);
        if (m_inLabel && victim->drawnIn == m_label)
            next = victim;
        else
            remove(victim);
    }
}

QImage PictureCache::image(const QString &payloadCell, QSize atMost, quint64 *id) {
    if (id)
        *id = 0;
    if (payloadCell.isEmpty())
        return QImage();
    const QSize request = atMost.isEmpty() ? QSize() : atMost;
    Entries::iterator it = find(payloadCell, request);
    bool added = false;
    if (it == m_entries.end()) {
        Entries::iterator decoded = request.isValid() ? find(payloadCell, QSize()) : m_entries.end();
        QImage shared;
        if (decoded == m_entries.end() && request.isValid() && heldElsewhere(payloadCell, request, &shared)) {
            it = insert(payloadCell, request, shared);
            added = true;
        } else {
            if (decoded == m_entries.end()) {
                if (!heldElsewhere(payloadCell, QSize(), &shared)) {
                    ++m_decodes;
                    shared = PictureBytes::decode(PictureBytes::fromCell(payloadCell));
                }
                decoded = insert(payloadCell, QSize(), shared);
                added = true;
            } else {
                touch(decoded, false);
            }
            const QImage &source = decoded->image;
            if (!request.isValid() || source.isNull() || copySize(source.size(), request) == source.size()) {
                it = decoded;
            } else {
                const QImage copy =
                    source.scaled(copySize(source.size(), request), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                it = insert(payloadCell, request, copy);
                added = true;
            }
        }
    }
    touch(it, true);
    if (id)
        *id = it->id;
    const QImage result = it->image;
    // While a label is drawn nothing is given up: its later items may need what an earlier
    // one did not. The label's end trims the cache.
    if (added && !m_inLabel)
        trim();
    return result;
}

bool PictureCache::held(quint64 id, const QString &payloadCell, QImage *image) {
    const auto found = m_byId.constFind(id);
    if (found == m_byId.constEnd())
        return false;
    const Entries::iterator it = found.value();
    // The entry holds its text, so no other text can have been given its buffer meanwhile.
    if (!sameBuffer(it->payload, payloadCell))
        return false;
    touch(it, true);
    *image = it->image;
    return true;
}

void PictureCache::beginLabel() {
    ++m_label;
    m_inLabel = true;
}

void PictureCache::endLabel() {
    // What the label did not use is of no further use when it is a picture as decoded (a
    // picture replaced since, or one kept only to make copies from) or a copy of a picture the
    // label drew at another size. A copy of a picture the label did not draw at all stays,
    // within the budget: a preview that redraws only part of its label still shows it.
    const auto payloadUsed = [this](const QString &payload) {
        for (quint64 id : m_byPayload.value(payload))
            if (m_byId.value(id)->usedIn == m_label)
                return true;
        return false;
    };
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const auto next = std::next(it);
        if (it->usedIn != m_label && (!it->request.isValid() || payloadUsed(it->payload)))
            remove(it);
        it = next;
    }
    trim();
    m_inLabel = false;
}

void PictureCache::clear() {
    m_entries.clear();
    m_byId.clear();
    m_byPayload.clear();
    m_bytes = 0;
}
