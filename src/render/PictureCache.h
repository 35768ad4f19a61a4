#pragma once
// Decoded pictures of payload cells, kept between labels within a budget of bytes.
//
// A print run draws the same pictures on every label, and a camera's photo of 6000 x 4000
// pixels takes 96 MB and about half a second to decode: each picture must be decoded once
// per run, whatever its size, even when the pictures of one label together need more than
// the budget. So nothing is given up while a label is drawn, and when it ends the pictures
// it drew are kept for the next label; everything else goes least recently used first once
// the cache holds more than its budget. The memory held between labels is therefore the
// budget, or what one label draws when that is more.
//
// The preview shows a picture at no more than ten pixels per point of its drawn size, so it
// asks for a copy reduced to that size: repaints draw from the small copy, and the picture
// as decoded is kept only while the budget allows (it spares a new decode when the picture's
// drawn size changes).

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <list>

class PictureCache {
public:
    // What is kept between labels: 256 MB, as much as Qt decodes for one picture at most, so
    // that any picture it can decode can be kept.
    static constexpr qint64 DefaultBudget = 256LL * 1024 * 1024;
    // Pictures kept between labels at most, whatever their size: the picture editor may try
    // many small pictures before one is kept.
    static constexpr int MaxKept = 64;
    // Pixels of a reduced copy at most (as many as the preview's largest off-screen picture).
    static constexpr qint64 MaxCopyPixels = 8'000'000;

    explicit PictureCache(qint64 budget = DefaultBudget) : m_budget(budget) {}
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    // The picture of a payload cell (PNG bytes), as decoded when `atMost` is empty, otherwise
    // reduced to at most `atMost` pixels on each side (never enlarged). A null image when the
    // cell holds no picture. `id` receives what `held` finds it again by.
    QImage image(const QString &payloadCell, QSize atMost, quint64 *id = nullptr);
    // Whether the cache still holds the image that `image` gave with `id` for this very text
    // of `payloadCell` (the same buffer, as an unchanged row hands back), and that image: found
    // without reading the payload's bytes again, which for a photo are megabytes.
    bool held(quint64 id, const QString &payloadCell, QImage *image);

    // Around the drawing of one label: nothing is given up in between, and endLabel keeps
    // the pictures drawn and trims the rest to the budget. Outside a label, every new
    // picture trims the cache at once.
    void beginLabel();
    void endLabel();

    void clear();
    int decodes() const { return m_decodes; }
    qint64 bytes() const { return m_bytes; }
    int size() const { return int(m_entries.size()); }
    qint64 budget() const { return m_budget; }

private:
    struct Entry {
        quint64 id = 0;
        QString payload;     // held: no other text can be given its buffer meanwhile
        QSize request;       // what was asked for: empty for the picture as decoded
        QImage image;        // null when the payload holds no picture
        qint64 bytes = 0;
        quint64 drawnIn = 0; // the label that last drew it
    };
    using Entries = std::list<Entry>;  // most recently used first

    Entries::iterator find(const QString &payload, QSize request);
    Entries::iterator insert(const QString &payload, QSize request, const QImage &image);
    void touch(Entries::iterator it, bool drawn);
    // Gives up the least recently used pictures until the budget holds, sparing those the
    // label being drawn has drawn.
    void trim();
    void remove(Entries::iterator it);

    qint64 m_budget;
    qint64 m_bytes = 0;
    int m_decodes = 0;
    quint64 m_nextId = 1;
    quint64 m_label = 0;
    bool m_inLabel = false;
    Entries m_entries;
    QHash<quint64, Entries::iterator> m_byId;
    QHash<QString, QVector<quint64>> m_byPayload;  // the entries of each payload text
};
