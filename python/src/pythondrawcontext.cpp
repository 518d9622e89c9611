// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// Python.h comes first, as Python requires.
#include <Python.h>

#include "pythondrawcontext.h"

namespace {

// Keeps a record alive together with the rectangle and transform it refers to. The constructor
// passes this->rect and this->transform because its parameters hide the members: the plain names
// would tie the record to the caller's arguments, which may die right after the call.
template<typename Record> struct OwnedRecord
{
    template<typename... Extra>
    OwnedRecord(
        QPainter *painter, const QRectF &rect, const QTransform &transform, const Extra &...extra)
        : rect(rect), transform(transform), record(painter, this->rect, this->transform, extra...)
    { }

    // Declared before the record, which refers to them.
    const QRectF rect;
    const QTransform transform;
    Record record;
};

// Only sets the Python error and returns, so each caller still has to hand back a value of its
// own. Needs the GIL.
void raiseExpired()
{
    PyErr_SetString(
        PyExc_RuntimeError, "the draw context was valid only during the call of the draw function");
}

} // namespace

// The empty Owning tag is there to carry Record, since template arguments of a constructor can
// only be deduced, never written out at the call.
template<typename Record, typename... Extra>
PythonDrawContext::PythonDrawContext(Owning<Record>, QPainter *painter, const QRectF &rect,
    const QTransform &transform, const Extra &...extra)
{
    auto storage = std::make_shared<OwnedRecord<Record>>(painter, rect, transform, extra...);
    // Taken while the type is still known, so that the compiler converts Record to its DrawContext
    // base; m_storage, a pointer to void, could not do that later.
    m_record = &storage->record;
    // The shared_ptr<void> remembers how to destroy the OwnedRecord<Record> it was made from, so
    // the right destructor runs without the class naming Record.
    m_storage = std::move(storage);
}

PythonDrawContext::PythonDrawContext(
    QPainter *painter, const QRectF &rect, const QTransform &transform)
    : PythonDrawContext(Owning<DrawContext>(), painter, rect, transform)
{ }

// Leaves m_storage empty: nothing here keeps the record alive, so whoever lends it must call
// expire() before it goes.
PythonDrawContext::PythonDrawContext(Borrowed, DrawContext *record) : m_record(record) { }

PythonDrawContext::~PythonDrawContext() = default;

DrawContext *PythonDrawContext::record() const
{
    if (!m_record)
        raiseExpired();
    return m_record;
}

std::unique_ptr<PythonDrawContext> PythonDrawContext::borrow(DrawContext *record) const
{
    return borrowPlain(record);
}

std::unique_ptr<PythonDrawContext> PythonDrawContext::borrowPlain(DrawContext *record)
{
    return std::unique_ptr<PythonDrawContext>(new PythonDrawContext(Borrowed(), record));
}

void PythonDrawContext::expire()
{
    // Ends both kinds of context: an owned record may be freed by the reset, a borrowed one is
    // just forgotten. A second call changes nothing.
    m_record = nullptr;
    m_storage.reset();
}

QPainter *PythonDrawContext::painter() const
{
    DrawContext *context = record();
    return context ? context->painter : nullptr;
}

// Writes to the record itself, so through a borrowed context the change reaches the paint in
// progress.
void PythonDrawContext::setPainter(QPainter *painter)
{
    if (DrawContext *context = record())
        context->painter = painter;
}

QRectF PythonDrawContext::rect() const
{
    DrawContext *context = record();
    return context ? context->rect : QRectF();
}

QTransform PythonDrawContext::transform() const
{
    DrawContext *context = record();
    return context ? context->transform : QTransform();
}

QSize PythonDrawContext::boundSize() const
{
    DrawContext *context = record();
    return context ? context->boundSize() : QSize();
}

QSize PythonDrawContext::cacheSize() const
{
    DrawContext *context = record();
    return context ? context->cacheSize() : QSize();
}

QTransform PythonDrawContext::painterTransform() const
{
    DrawContext *context = record();
    return context ? context->painterTransform() : QTransform();
}

PythonDrawContextSVG::PythonDrawContextSVG(
    QPainter *painter, const QRectF &rect, const QTransform &transform, int userValue)
    : PythonDrawContext(Owning<DrawContextSVG>(), painter, rect, transform, userValue)
{ }

PythonDrawContextSVG::PythonDrawContextSVG(Borrowed, DrawContext *record)
    : PythonDrawContext(Borrowed(), record)
{ }

// Keeps the SVG kind, from which sipTypeOf() later picks the Python type. The record must be a
// DrawContextSVG, which contextFor() ensures by asking refersTo() first.
std::unique_ptr<PythonDrawContext> PythonDrawContextSVG::borrow(DrawContext *record) const
{
    return std::unique_ptr<PythonDrawContext>(new PythonDrawContextSVG(Borrowed(), record));
}

// Only ever built on a DrawContextSVG: owned ones build it, borrowed ones are made by borrow()
// of an owned one for its own record.
DrawContextSVG *PythonDrawContextSVG::svg() const
{
    // A null from an expired context stays null through the cast, with the error already set.
    return static_cast<DrawContextSVG *>(record());
}

// Returns 0 once expired, which is also a valid user value, so only the Python error tells the two
// apart.
int PythonDrawContextSVG::userValue() const
{
    DrawContextSVG *context = svg();
    return context ? context->userValue : 0;
}

void PythonDrawContextSVG::setUserValue(int userValue)
{
    if (DrawContextSVG *context = svg())
        context->userValue = userValue;
}

PythonDrawContextText::PythonDrawContextText(QPainter *painter, const QRectF &rect,
    const QTransform &transform, const QStyleOptionGraphicsItem *option, QWidget *widget)
    : PythonDrawContext(Owning<DrawContextText>(), painter, rect, transform, option, widget)
    , m_widget(widget)
{ }

PythonDrawContextText::PythonDrawContextText(Borrowed, DrawContext *record, QWidget *widget)
    : PythonDrawContext(Borrowed(), record), m_widget(widget)
{ }

std::unique_ptr<PythonDrawContext> PythonDrawContextText::borrow(DrawContext *record) const
{
    // Hands on the tracked pointer, which is null if the widget has been deleted since this
    // context was built.
    return std::unique_ptr<PythonDrawContext>(
        new PythonDrawContextText(Borrowed(), record, m_widget.data()));
}

std::unique_ptr<PythonDrawContext> PythonDrawContextText::borrowItem(DrawContextText *record)
{
    return std::unique_ptr<PythonDrawContext>(
        new PythonDrawContextText(Borrowed(), record, record->widget));
}

DrawContextText *PythonDrawContextText::text() const
{
    return static_cast<DrawContextText *>(record());
}

const QStyleOptionGraphicsItem *PythonDrawContextText::option() const
{
    DrawContextText *context = text();
    return context ? context->option : nullptr;
}

QWidget *PythonDrawContextText::widget() const
{
    // text() is called only to check for expiry and set the error; the widget itself comes from
    // the tracked pointer.
    return text() ? m_widget.data() : nullptr;
}
