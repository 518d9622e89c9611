// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "tile.h"

#include <QFont>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPainter>

namespace {

// Lays out a card from fixed bands: kicker and title at the top, caption and optional readout at
// the bottom, and the content area in what remains. contentRect(), figureRect() and captionRect()
// derive these areas from the tile's size, the reserved figure height and the readout, so the
// child items and paint() agree on them. paint() draws the card and its fixed texts, while the
// content, figure and readout are child items that paint themselves.
constexpr qreal kPadding = 8;
constexpr qreal kKickerHeight = 18;
// Measured from the top of the card, so it includes the kicker's band: the title itself gets 18 to
// 38 and the content starts at 40.
constexpr qreal kTitleHeight = 40;
constexpr qreal kCaptionHeight = 70;
constexpr qreal kReadoutHeight = 16;
constexpr qreal kFigureGap = 4;

QFont titleFont()
{
    QFont font;
    font.setPointSizeF(9.5);
    font.setBold(true);
    return font;
}

QFont captionFont()
{
    QFont font;
    font.setPointSizeF(8);
    return font;
}

} // namespace

Tile::Tile(const QString &name, Kind kind, const QString &kicker, const QString &title,
    const QString &caption, int columns, qreal height, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_name(name)
    , m_kind(kind)
    , m_kicker(kicker)
    , m_title(title)
    , m_caption(caption)
    , m_size(columns * ColumnWidth + (columns - 1) * Gap, height)
{
    // A rectangle item without pen or brush: invisible, but its shape is the content area, which
    // is what clipping the children needs.
    m_content = new QGraphicsRectItem(QRectF(QPointF(0, 0), contentRect().size()), this);
    m_content->setPen(Qt::NoPen);
    m_content->setPos(contentRect().topLeft());

    m_readout = new QGraphicsSimpleTextItem(this);
    QFont readoutFont(QStringLiteral("DejaVu Sans Mono"));
    // Where the named font is missing, the hint makes Qt look for another fixed-width one.
    readoutFont.setStyleHint(QFont::Monospace);
    readoutFont.setPointSizeF(8);
    m_readout->setFont(readoutFont);
    m_readout->setBrush(QColor(0x1f, 0x5f, 0xa8));
    m_readout->setPos(kPadding, m_size.height() - kPadding - kReadoutHeight + 2);
}

Tile::~Tile() = default;

QRectF Tile::contentRect() const
{
    const qreal figure = m_figureHeight > 0 ? m_figureHeight + kFigureGap : 0;
    return QRectF(kPadding, kTitleHeight, m_size.width() - 2 * kPadding,
        m_size.height() - kTitleHeight - kCaptionHeight - figure);
}

void Tile::reserveFigure(qreal height)
{
    // Set first, because contentRect() and figureRect() both read it. A height of 30 takes 34 from
    // the bottom of the content, gap included, and the figure then ends where the caption band
    // begins. Zero or less gives the whole space back to the content.
    m_figureHeight = qMax<qreal>(height, 0);
    m_content->setRect(QRectF(QPointF(0, 0), contentRect().size()));
    // The item is made once and resized by later calls, so children already placed on it stay.
    if (!m_figure)
        m_figure = new QGraphicsRectItem(QRectF(QPointF(0, 0), figureRect().size()), this);
    m_figure->setRect(QRectF(QPointF(0, 0), figureRect().size()));
    m_figure->setPen(Qt::NoPen);
    m_figure->setPos(figureRect().topLeft());
}

QRectF Tile::figureRect() const
{
    if (m_figureHeight <= 0)
        return QRectF();
    return QRectF(kPadding, contentRect().bottom() + kFigureGap, m_size.width() - 2 * kPadding,
        m_figureHeight);
}

QGraphicsItem *Tile::content() const
{
    return m_content;
}

QGraphicsItem *Tile::figure() const
{
    return m_figure;
}

void Tile::setClipsContent(bool clips)
{
    m_content->setFlag(QGraphicsItem::ItemClipsChildrenToShape, clips);
}

void Tile::setReadout(const QString &text)
{
    if (m_readout->text() == text)
        return;
    // The readout item repaints itself when its text changes, but the caption is drawn by the
    // tile, and its height changes only when the readout turns empty or stops being so.
    if (m_readout->text().isEmpty() != text.isEmpty())
        update(); // the caption gains or loses a line
    m_readout->setText(text);
}

QRectF Tile::boundingRect() const
{
    // The border pen is one unit wide and centred on the card's edge.
    return QRectF(QPointF(0, 0), m_size).adjusted(-1, -1, 1, 1);
}

QColor Tile::cardColor()
{
    return QColor(Qt::white);
}

QRectF Tile::captionRect() const
{
    // Tiles without a readout give its line to the caption.
    const qreal top = m_size.height() - kCaptionHeight + 6;
    // The caption is 56 high without a readout and 40 with one, which ends it 2 units above the
    // readout's top.
    const qreal readout = m_readout->text().isEmpty() ? 0 : kReadoutHeight;
    return QRectF(
        kPadding, top, m_size.width() - 2 * kPadding, m_size.height() - top - kPadding - readout);
}

void Tile::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0xcc, 0xd1, 0xdb), 1));
    painter->setBrush(cardColor());
    painter->drawRoundedRect(QRectF(QPointF(0, 0), m_size).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const qreal textWidth = m_size.width() - 2 * kPadding;
    painter->setPen(QColor(0x7a, 0x80, 0x8c));
    painter->setFont(captionFont());
    painter->drawText(QRectF(kPadding, 4, textWidth, kKickerHeight - 2),
        Qt::AlignLeft | Qt::AlignBottom, m_kicker);
    painter->setPen(QColor(0x20, 0x24, 0x2c));
    painter->setFont(titleFont());
    painter->drawText(QRectF(kPadding, kKickerHeight, textWidth, kTitleHeight - kKickerHeight - 2),
        Qt::AlignLeft | Qt::AlignVCenter, m_title);

    painter->setPen(QColor(0x5a, 0x60, 0x6b));
    painter->setFont(captionFont());
    painter->drawText(captionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_caption);
    painter->restore();
}
