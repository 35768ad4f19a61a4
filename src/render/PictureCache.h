#pragma once
// Decoded pictures of payload cells, kept between labels within a budget of bytes.
//
// What is kept of a picture is what a label can show of it: the picture reduced to the size
// its item is drawn at, in the pixels of the device drawn on (never enlarged: a picture smaller
// than that is kept as it is). A flat 8000 x 8000 picture drawn an inch wide takes 256 MB as
// decoded, 4.6 MB at a printer's 1200 dots per inch and 1.7 MB at the preview's ten pixels per
// point. Pictures are decoded one at a time, straight to that size where the PNG allows it
// (PictureBytes::decodeReduced), so opening or printing a design of many large pictures holds
// at most one of them as decoded, for as long as it takes to reduce it.
//
// A print run draws the same pictures on every label: each picture must be decoded once per
// run, and drawn from one image (so a PDF embeds it once), even when the pictures of one label
// together need more than the budget. So nothing is given up while a label is drawn, and when
// it ends the cache keeps the pictures it drew for the next label, whatever their size, and
// other copies as far as the budget allows, least recently used going first. Everything else
// the label did not use goes.
//
// A picture whose drawn size is being changed step by step (a size nudged in its editor) would
// be decoded again at every step: once its size changes, the picture as decoded is kept and each
// new size reduced from it, the only picture so kept. It goes once a label no longer reduces it.
//
// The caches of one thread share what they hold: a cache about to decode a payload first
// looks in the others for a picture of that very text (the same buffer, which an unchanged
// row hands to everyone who reads it) at the size it needs, or as decoded. So the preview's
// side drawings (where a row drew before it changed, found with a cache of their own) decode
// nothing that the design's cache holds: a keystroke beside a photo does not decode the photo.

#include "platform/PictureBytes.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <list>

class PictureCache {
public:
    // What is kept between labels besides the pictures the last label drew: as much as one
    // decoded picture may take (256 MB), so any picture that can be decoded can be kept.
    static constexpr qint64 DefaultBudget = PictureBytes::MaxDecodedBytes;
    // Pictures kept between labels at most, whatever their size: the picture editor may try
    // many small pictures before one is kept.
    static constexpr int MaxKept = 64;
    // Pixels of a copy the preview asks for at most (as many as its largest off-screen picture).
    static constexpr qint64 MaxCopyPixels = 8'000'000;

    // A cache is used on the thread that made it.
    explicit PictureCache(qint64 budget = DefaultBudget);
    ~PictureCache();
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    // The picture of a payload cell (PNG bytes), as decoded when `atMost` is empty, otherwise
    // reduced to at most `atMost` pixels on each side (never enlarged). A null image when the
    // cell holds no picture. `id` receives what `held` finds it again by. `resizing` tells that
    // the picture was drawn at another size just before (see above): it is then decoded whole
    // and kept to reduce the next sizes from.
    QImage image(const QString &payloadCell, QSize atMost, quint64 *id = nullptr, bool resizing = false);
    // Whether the cache still holds the image that `image` gave with `id` for this very text
    // of `payloadCell` (the same buffer, as an unchanged row hands back), and that image: found
    // without reading the payload's bytes again, which for a photo are megabytes.
    bool held(quint64 id, const QString &payloadCell, QImage *image);
    // The same question, leaving the cache as it is.
    bool holds(quint64 id, const QString &payloadCell) const;

    // Around the drawing of one label: nothing is given up in between; endLabel keeps the
    // pictures drawn, and those reduced within the budget. Outside a label, every new
    // picture trims the cache to its budget at once.
    void beginLabel();
    void endLabel();

    void clear();
    int decodes() const { return m_decodes; }
    qint64 bytes() const { return m_bytes; }
    int size() const { return int(m_entries.size()); }
    // The pixel sizes of the pictures held, most recently used first.
    QVector<QSize> sizes() const;
    qint64 budget() const { return m_budget; }

private:
    struct Entry {
        quint64 id = 0;
        QString payload;  // held: no other text can be given its buffer meanwhile
        QSize request;    // what was asked for: empty for the picture as decoded
        QImage image;     // null when the payload holds no picture
        qint64 bytes = 0;
        quint64 usedIn = 0;   // the label that last asked for it, to draw or to reduce
        quint64 drawnIn = 0;  // the label that last drew it
        bool source = false;  // a picture as decoded kept only to reduce from while it is resized
    };
    using Entries = std::list<Entry>;  // most recently used first

    Entries::iterator find(const QString &payload, QSize request);
    // The image another cache of this thread holds for this very payload text (the same
    // buffer) and `request` (empty: as decoded); false when none does.
    bool heldElsewhere(const QString &payload, QSize request, QImage *image) const;
    Entries::iterator insert(const QString &payload, QSize request, const QImage &image);
    // A new entry for `request`: shared from another cache, reduced from the picture as
    // decoded, or decoded.
    Entries::iterator make(const QString &payload, QSize request, bool resizing);
    void touch(Entries::iterator it, bool drawn);
    // Gives up the least recently used pictures until the budget holds, sparing those the
    // label being drawn has drawn.
    void trim();
    void remove(Entries::iterator it);
    // The picture of `payload` as decoded, kept to reduce from, in place of any other so kept.
    Entries::iterator insertSource(const QString &payload, const QImage &image);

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
