// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_TILE_H
#define EASEL_GALLERY_TILE_H

#include <QGraphicsItem>
#include <QString>

QT_BEGIN_NAMESPACE
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
QT_END_NAMESPACE

// A labelled card in the gallery: a title above, a short explanation and an optional live
// readout below, and in between a content area that holds the sample items as children and,
// where the tile measures something, a figure area under it that shows the measurements.
class Tile : public QGraphicsItem
{
public:
    // What a tile demonstrates, which decides how the gallery's test compares it with the same
    // tile with its service off.
    enum class Kind
    {
        Effect,
        Cache,
        DeepZoom,
        Geometry,
        Guard
    };

    static constexpr qreal ColumnWidth = 196;
    static constexpr qreal Height = 240;
    static constexpr qreal Gap = 12;

    // The title reads as two lines, a small \a kicker (the family: a class or a subsystem) over
    // the bold \a title, so that long class names fit a narrow card. The card spans \a columns
    // of the gallery's grid and is \a height tall.
    Tile(const QString &name, Kind kind, const QString &kicker, const QString &title,
        const QString &caption, int columns = 1, qreal height = Height,
        QGraphicsItem *parent = nullptr);
    ~Tile() override;

    QString name() const { return m_name; }
    Kind kind() const { return m_kind; }

    // Where the samples go, in the tile's coordinates.
    QRectF contentRect() const;
    // The parent for the samples, placed at the content area's top-left corner. With clipping on,
    // samples that grow (a frame being resized) stay inside the card.
    QGraphicsItem *content() const;
    void setClipsContent(bool clips);

    // Gives the bottom \a height of the content area to a figure of measurements, so that what
    // the tile demonstrates and what it measures of it lie apart: the gallery's test compares
    // the samples with and without the service, and the figures with each other.
    void reserveFigure(qreal height);
    // The figure area in the tile's coordinates; empty unless reserved.
    QRectF figureRect() const;
    // The parent for the figure's items, placed at its top-left corner; null unless reserved.
    QGraphicsItem *figure() const;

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
    qreal m_figureHeight = 0;
    QGraphicsRectItem *m_content;
    QGraphicsRectItem *m_figure = nullptr;
    QGraphicsSimpleTextItem *m_readout;
};

#endif // EASEL_GALLERY_TILE_H
