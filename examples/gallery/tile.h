// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_TILE_H
#define EASEL_GALLERY_TILE_H

#include <QGraphicsItem>
#include <QString>

QT_BEGIN_NAMESPACE
class QGraphicsSimpleTextItem;
QT_END_NAMESPACE

// A labelled card in the gallery: a title above, a short explanation and an optional live
// readout below, and a content area in between that holds the sample items as children.
class Tile : public QGraphicsItem
{
public:
    // What a tile demonstrates, which decides how the gallery's test compares it with the same
    // tile with its service off.
    enum class Kind
    {
        Effect,
        Cache,
        Geometry,
        Guard
    };

    static constexpr qreal ColumnWidth = 196;
    static constexpr qreal Height = 240;
    static constexpr qreal Gap = 12;

    // The title reads as two lines, a small \a kicker (the family: a class or a subsystem) over
    // the bold \a title, so that long class names fit a narrow card.
    Tile(const QString &name, Kind kind, const QString &kicker, const QString &title,
        const QString &caption, int columns = 1, QGraphicsItem *parent = nullptr);
    ~Tile() override;

    QString name() const { return m_name; }
    Kind kind() const { return m_kind; }

    // Where the samples go, in the tile's coordinates.
    QRectF contentRect() const;
    // The parent for the samples, placed at the content area's top-left corner. With clipping on,
    // samples that grow (a frame being resized) stay inside the card.
    QGraphicsItem *content() const;
    void setClipsContent(bool clips);

    // Replaces the readout line; it is a child item of its own so that changing it repaints only
    // the line, never the samples above it.
    void setReadout(const QString &text);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static QColor cardColor();

private:
    QRectF captionRect() const;

    QString m_name;
    Kind m_kind;
    QString m_kicker;
    QString m_title;
    QString m_caption;
    QSizeF m_size;
    QGraphicsItem *m_content;
    QGraphicsSimpleTextItem *m_readout;
};

#endif // EASEL_GALLERY_TILE_H
