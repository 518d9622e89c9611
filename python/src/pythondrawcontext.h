// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_PYTHON_PYTHONDRAWCONTEXT_H
#define EASEL_PYTHON_PYTHONDRAWCONTEXT_H

#include <easel/cacheddrawer.h>

#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QWidget>

#include <memory>

/*
 * The draw contexts as Python sees them (DrawContext, DrawContextSVG, DrawContextText).
 *
 * A context that Python builds owns its record together with copies of the rectangle and the
 * transform, since the record only refers to them and Python's temporaries die at once. A
 * context that a draw function receives borrows the record of the paint in progress and expires
 * when the draw function returns: from then on every use raises RuntimeError, so a context kept
 * beyond its call can never reach a record that no longer exists.
 *
 * The accessors run with the GIL held; when the context has expired they set RuntimeError and
 * return a default value, which the bindings turn into the Python exception.
 */
class PythonDrawContext
{
public:
    PythonDrawContext(QPainter *painter, const QRectF &rect, const QTransform &transform);
    virtual ~PythonDrawContext();

    PythonDrawContext(const PythonDrawContext &) = delete;
    PythonDrawContext &operator=(const PythonDrawContext &) = delete;

    // The record to hand to the library, or null with RuntimeError set once expired.
    DrawContext *record() const;

    // Whether this context hands record to the library (false once expired).
    bool refersTo(const DrawContext *record) const { return m_record && m_record == record; }

    // A context of the same kind that borrows record, for a draw function.
    virtual std::unique_ptr<PythonDrawContext> borrow(DrawContext *record) const;
    static std::unique_ptr<PythonDrawContext> borrowPlain(DrawContext *record);
    void expire();

    QPainter *painter() const;
    void setPainter(QPainter *painter);
    QRectF rect() const;
    QTransform transform() const;
    QSize boundSize() const;
    QSize cacheSize() const;
    QTransform painterTransform() const;

protected:
    struct Borrowed
    {
    };
    PythonDrawContext(Borrowed, DrawContext *record);

    // Builds a Record that this context owns, together with the rectangle and transform it
    // refers to.
    template<typename Record> struct Owning
    {
    };
    template<typename Record, typename... Extra>
    PythonDrawContext(Owning<Record>, QPainter *painter, const QRectF &rect,
        const QTransform &transform, const Extra &...extra);

private:
    std::shared_ptr<void> m_storage;
    DrawContext *m_record;
};

class PythonDrawContextSVG : public PythonDrawContext
{
public:
    PythonDrawContextSVG(
        QPainter *painter, const QRectF &rect, const QTransform &transform, int userValue);

    std::unique_ptr<PythonDrawContext> borrow(DrawContext *record) const override;

    int userValue() const;
    void setUserValue(int userValue);

private:
    PythonDrawContextSVG(Borrowed, DrawContext *record);
    DrawContextSVG *svg() const;
};

class PythonDrawContextText : public PythonDrawContext
{
public:
    PythonDrawContextText(QPainter *painter, const QRectF &rect, const QTransform &transform,
        const QStyleOptionGraphicsItem *option, QWidget *widget);

    std::unique_ptr<PythonDrawContext> borrow(DrawContext *record) const override;
    // For the record that CachedDrawer::paintItem() builds, which is always a DrawContextText.
    static std::unique_ptr<PythonDrawContext> borrowItem(DrawContextText *record);

    const QStyleOptionGraphicsItem *option() const;
    QWidget *widget() const;

private:
    PythonDrawContextText(Borrowed, DrawContext *record, QWidget *widget);
    DrawContextText *text() const;

    // The record keeps a plain pointer; this one learns when the widget is deleted, so that a
    // context outliving its widget reports None instead of a dangling object.
    QPointer<QWidget> m_widget;
};

#endif // EASEL_PYTHON_PYTHONDRAWCONTEXT_H
