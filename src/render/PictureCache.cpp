#include "render/PictureCache.h"

#include "platform/PictureBytes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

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
            (image.isNull() || PictureBytes::reducedSize(image.size(), request) == image.size()))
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

QImage PictureCache::image(const QString &payloadCell, QSize atMost, quint64 *id, bool resizing) {
    if (id)
        *id = 0;
    if (payloadCell.isEmpty())
        return QImage();
    const QSize request = atMost.isEmpty() ? QSize() : atMost;
    Entries::iterator it = find(payloadCell, request);
    const bool added = it == m_entries.end();
    if (added)
        it = make(payloadCell, request, resizing);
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

PictureCache::Entries::iterator PictureCache::make(const QString &payload, QSize request, bool resizing) {
    QImage image;
    if (request.isValid() && heldElsewhere(payload, request, &image))
        return insert(payload, request, image);
    // A copy made for a request at least as large on both sides holds every pixel this one
    // needs: the same picture drawn again, smaller.
    if (request.isValid())
        for (quint64 other : m_byPayload.value(payload)) {
            const Entries::iterator larger = m_byId.value(other);
            const QSize made = larger->request;
            if (made.isValid() && made.width() >= request.width() && made.height() >= request.height()) {
                touch(larger, false);
                const QSize size = PictureBytes::reducedSize(larger->image.size(), request);
                return insert(payload, request,
                              larger->image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
        }
    // The picture as decoded: held already, asked for as such, or decoded whole to reduce the
    // sizes of a picture being resized from.
    Entries::iterator whole = find(payload, QSize());
    if (whole == m_entries.end()) {
        if (heldElsewhere(payload, QSize(), &image) || !request.isValid() || resizing) {
            if (image.isNull()) {
                ++m_decodes;
                image = PictureBytes::decode(PictureBytes::fromCell(payload));
            }
            whole = request.isValid() ? insertSource(payload, image) : insert(payload, QSize(), image);
        }
    }
    if (whole != m_entries.end()) {
        touch(whole, false);
        const QImage &source = whole->image;
        if (!request.isValid() || source.isNull() ||
            PictureBytes::reducedSize(source.size(), request) == source.size()) {
            whole->source = false;  // drawn as it is
            return whole;
        }
        return insert(payload, request,
                      source.scaled(PictureBytes::reducedSize(source.size(), request), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation));
    }
    // Straight to the size asked for.
    ++m_decodes;
    QSize original;
    image = PictureBytes::decodeReduced(PictureBytes::fromCell(payload), request, &original);
    // A picture no larger than asked for is the picture as decoded, and serves every request it
    // fits; so does a payload that holds no picture.
    return insert(payload, image.isNull() || image.size() == original ? QSize() : request, image);
}

PictureCache::Entries::iterator PictureCache::insertSource(const QString &payload, const QImage &image) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const auto next = std::next(it);
        if (it->source)
            remove(it);
        it = next;
    }
    const Entries::iterator it = insert(payload, QSize(), image);
    it->source = true;
    return it;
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

bool PictureCache::holds(quint64 id, const QString &payloadCell) const {
    const auto found = m_byId.constFind(id);
    return found != m_byId.constEnd() && sameBuffer(found.value()->payload, payloadCell);
}

QVector<QSize> PictureCache::sizes() const {
    QVector<QSize> result;
    for (const Entry &e : m_entries)
        result << e.image.size();
    return result;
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
